#include "Runtime/GameCode/Tests/GameCodeTestSupport.h"

#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/GameCode/BehaviourManager.h"

OXLEN_IMPLEMENT_OBJECT(TestBehaviour, 90100);

void TestBehaviour::Update()
{
    g_BehaviourEvents.push_back(label + " Update");
    // The hook may destroy this behaviour, and with it the hook: it runs from a copy.
    const std::function<void()> hook = onUpdate;
    if (hook)
        hook();
}

void TestBehaviour::FixedUpdate()
{
    g_BehaviourEvents.push_back(label + " FixedUpdate");
}

void TestBehaviour::LateUpdate()
{
    g_BehaviourEvents.push_back(label + " LateUpdate");
}

void TestBehaviour::AddToManager()
{
    g_BehaviourEvents.push_back(label + " add");
    if (managers & kJoinsUpdate)
        GetBehaviourManager().AddBehaviour(m_UpdateNode, executionOrder);
    if (managers & kJoinsFixedUpdate)
        GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, executionOrder);
    if (managers & kJoinsLateUpdate)
        GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, executionOrder);
}

void TestBehaviour::RemoveFromManager()
{
    g_BehaviourEvents.push_back(label + " remove");
    GetBehaviourManager().RemoveBehaviour(m_UpdateNode);
    GetFixedBehaviourManager().RemoveBehaviour(m_FixedUpdateNode);
    GetLateBehaviourManager().RemoveBehaviour(m_LateUpdateNode);
}

void GameCodeTest::SetUp()
{
    CoreClassesTest::SetUp();
    g_BehaviourEvents.clear();
}

void GameCodeTest::RegisterTestClasses()
{
    RegisterOxlenClass<TestBehaviour>("Test");
}

TestBehaviour* GameCodeTest::AddTestBehaviour(GameObject& gameObject, const char* label, int executionOrder,
                                              uint32_t managers, bool enabled)
{
    TestBehaviour* behaviour = Make<TestBehaviour>();
    behaviour->label = label;
    behaviour->executionOrder = executionOrder;
    behaviour->managers = managers;
    behaviour->SetEnabled(enabled);
    gameObject.AddComponentInternal(behaviour);
    return behaviour;
}

std::vector<std::string> GameCodeTest::RunPass(BaseBehaviourManager& manager)
{
    g_BehaviourEvents.clear();
    manager.Update();
    return g_BehaviourEvents;
}
