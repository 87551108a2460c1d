#pragma once
// Shared by the behaviour tests: a behaviour class that records what its managers do with it, and
// a fixture that starts the engine's classes (with the object tests' start-up) plus that class.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/Tests/BaseClassesTestSupport.h"
#include "Runtime/GameCode/BaseBehaviourManager.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Utilities/LinkedList.h"

// Records in g_BehaviourEvents each call of its managers ("<label> Update", "<label> FixedUpdate",
// "<label> LateUpdate") and each registration ("<label> add", "<label> remove"). It joins the
// managers of its `managers` mask under its `executionOrder`. The hook runs after Update is
// recorded and may destroy the behaviour.
class TestBehaviour : public Behaviour
{
    OXLEN_DECLARE_OBJECT(TestBehaviour, Behaviour)
public:
    enum : uint32_t
    {
        kJoinsUpdate = 1,
        kJoinsFixedUpdate = 2,
        kJoinsLateUpdate = 4,
        kJoinsAll = 7,
    };

    TestBehaviour(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}

    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;

    std::string label;
    int executionOrder = 0;
    uint32_t managers = kJoinsUpdate;
    std::function<void()> onUpdate;

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    ListNode<Behaviour> m_UpdateNode{this};
    ListNode<Behaviour> m_FixedUpdateNode{this};
    ListNode<Behaviour> m_LateUpdateNode{this};
};

inline std::vector<std::string> g_BehaviourEvents;

class GameCodeTest : public CoreClassesTest
{
protected:
    void SetUp() override;
    void RegisterTestClasses() override;

    // A test behaviour added to the game object; a disabled one is switched off before it is added.
    TestBehaviour* AddTestBehaviour(GameObject& gameObject, const char* label, int executionOrder = 0,
                                    uint32_t managers = TestBehaviour::kJoinsUpdate, bool enabled = true);
    // What one pass of the manager recorded.
    static std::vector<std::string> RunPass(BaseBehaviourManager& manager);
};
