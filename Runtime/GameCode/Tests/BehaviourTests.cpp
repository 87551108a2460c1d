#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDestruction.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/Tests/GameCodeTestSupport.h"
#include "Runtime/Serialize/Tests/StreamTestSupport.h"

namespace
{
typedef std::vector<std::string> Events;

class BehaviourTest : public GameCodeTest
{
};

TEST_F(BehaviourTest, ItIsRegisteredExactlyWhileEnabledOnAnActiveGameObject)
{
    struct Case
    {
        const char* name;
        bool active;
        bool enabled;
        std::function<void(GameObject&, Behaviour&)> step;
        // From the behaviour's addition on.
        Events events;
        bool enabledAfter;
        bool registeredAfter;
    };
    const Case cases[] = {
        {"added enabled to an active game object", true, true, nullptr, {"b add"}, true, true},
        {"added enabled to an inactive game object", false, true, nullptr, {}, true, false},
        {"enabled on an inactive game object",
         false,
         false,
         [](GameObject&, Behaviour& b) { b.SetEnabled(true); },
         {},
         true,
         false},
        {"activation of its game object",
         false,
         true,
         [](GameObject& go, Behaviour&) { go.Activate(); },
         {"b add"},
         true,
         true},
        {"deactivation of its game object",
         true,
         true,
         [](GameObject& go, Behaviour&) { go.Deactivate(kDeactivateNormal); },
         {"b add", "b remove"},
         true,
         false},
        {"enabled on an active game object",
         true,
         false,
         [](GameObject&, Behaviour& b) { b.SetEnabled(true); },
         {"b add"},
         true,
         true},
        {"disabled",
         true,
         true,
         [](GameObject&, Behaviour& b) { b.SetEnabled(false); },
         {"b add", "b remove"},
         false,
         false},
        {"enabled while enabled",
         true,
         true,
         [](GameObject&, Behaviour& b) { b.SetEnabled(true); },
         {"b add"},
         true,
         true},
        {"disabled while disabled",
         true,
         false,
         [](GameObject&, Behaviour& b) { b.SetEnabled(false); },
         {},
         false,
         false},
        {"deactivated while registered",
         true,
         true,
         [](GameObject&, Behaviour& b) { b.Deactivate(kDeactivateComponentRemoval); },
         {"b add", "b remove"},
         true,
         false},
        {"deactivated while not registered",
         true,
         false,
         [](GameObject&, Behaviour& b) { b.Deactivate(kDeactivateNormal); },
         {},
         false,
         false},
    };
    for (const Case& row : cases)
    {
        g_BehaviourEvents.clear();
        GameObject* go = MakeGameObject(row.name, row.active);
        TestBehaviour* b = AddTestBehaviour(*go, "b", 0, TestBehaviour::kJoinsUpdate, row.enabled);
        if (row.step)
            row.step(*go, *b);
        EXPECT_EQ(g_BehaviourEvents, row.events) << row.name;
        EXPECT_EQ(b->GetEnabled(), row.enabledAfter) << row.name;
        EXPECT_EQ(b->IsAddedToManager(), row.registeredAfter) << row.name;
        EXPECT_EQ(RunPass(GetBehaviourManager()), row.registeredAfter ? Events{"b Update"} : Events{}) << row.name;
        go->Deactivate(kDeactivateNormal);
    }
}

TEST_F(BehaviourTest, SwappingComponentsReregistersTheEnabledBehavioursInTheirNewOrder)
{
    GameObject* go = MakeGameObject("Swapped", true);
    AddTestComponent(*go, "component");
    AddTestBehaviour(*go, "first");
    AddTestBehaviour(*go, "second");
    AddTestBehaviour(*go, "disabled", 0, TestBehaviour::kJoinsUpdate, false);
    g_BehaviourEvents.clear();
    go->SwapComponents(1, 2);
    EXPECT_EQ(g_BehaviourEvents, (Events{"second remove", "second add", "first remove", "first add"}));
    EXPECT_EQ(RunPass(GetBehaviourManager()), (Events{"second Update", "first Update"}));

    g_BehaviourEvents.clear();
    go->SwapComponents(0, 3);
    EXPECT_TRUE(g_BehaviourEvents.empty()) << "neither a plain component nor a disabled behaviour is touched";
}

TEST_F(BehaviourTest, ABehaviourDestroyedInTwoStepsLeavesItsManagersInTheFirst)
{
    GameObject* go = MakeGameObject("Doomed", true);
    AddTestBehaviour(*go, "kept", 0, TestBehaviour::kJoinsAll);
    TestBehaviour* doomed = AddTestBehaviour(*go, "doomed", 0, TestBehaviour::kJoinsAll);
    GameObject::RemoveComponentFromGameObjectInternal(*doomed);
    g_BehaviourEvents.clear();
    // The batch-deletion thread runs the second step later: the managers must be left by then.
    delete_object_internal_step1(doomed);
    EXPECT_EQ(g_BehaviourEvents, Events{"doomed remove"});
    EXPECT_FALSE(doomed->IsAddedToManager());
    for (BaseBehaviourManager* manager : std::initializer_list<BaseBehaviourManager*>{
             &GetBehaviourManager(), &GetFixedBehaviourManager(), &GetLateBehaviourManager()})
        EXPECT_EQ(RunPass(*manager).size(), 1u);
    delete_object_internal_step2(doomed);
}

TEST_F(BehaviourTest, ItsStreamIsTheComponentsThenTheEnabledByteAligned)
{
    GameObject* gameObject = MakeGameObject("Holder", false);
    TestBehaviour* behaviour = AddTestBehaviour(*gameObject, "behaviour", 0, TestBehaviour::kJoinsUpdate, false);
    const Bytes expected =
        StreamBytes().Int32(uint32_t(gameObject->GetInstanceID())).Int64(0).Int8(0).Zeros(3).Take();
    EXPECT_EQ(WriteObject(*behaviour), expected);

    TestBehaviour* copy = Make<TestBehaviour>();
    const Bytes enabled = StreamBytes().Int32(0).Int64(0).Int8(1).Zeros(3).Take();
    copy->SetEnabled(false);
    EXPECT_EQ(ReadObject(*copy, enabled).end, enabled.size());
    EXPECT_TRUE(copy->GetEnabled());
}
} // namespace
