#include <string>

#include "Runtime/BaseClasses/ObjectDestruction.h"
#include "Runtime/Misc/BatchDeleteObjects.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/Tests/GameObjectUtilityTestSupport.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Transform/Transform.h"

using GameObjectDestructionTest = GameObjectUtilityTest;

TEST_F(GameObjectDestructionTest, DestroyingAGameObjectTakesItsSubtreeAndLeavesTheParent)
{
    GameObject* root = MakeNode("Root");
    GameObject* child = MakeNode("Child", root);
    GameObject* grandChild = MakeNode("GrandChild", child);
    const int32_t ids[] = {child->GetInstanceID(), child->GetTransform()->GetInstanceID(), grandChild->GetInstanceID(),
                           grandChild->GetTransform()->GetInstanceID()};
    DestroyObjectHighLevel(child);
    for (int32_t id : ids)
        EXPECT_EQ(Object::IDToPointer(id), nullptr);
    EXPECT_EQ(root->GetTransform()->GetChildrenCount(), 0);
    EXPECT_EQ(std::string(GetSceneHierarchyPath(root).c_str()), "Root");
}

TEST_F(GameObjectDestructionTest, RefusalsAreLoggedAndTheObjectSurvives)
{
    GameObject* go = MakeNode("Go");
    {
        LogCapture log;
        log.Expect(LogType_Error,
                   "Can't destroy Transform component of 'Go'. If you want to destroy the game object, please call "
                   "'Destroy' on the game object instead. Destroying the Transform component is not allowed.");
        DestroyObjectHighLevel(go->GetTransform(), true);
    }
    EXPECT_NE(go->GetTransform(), nullptr);

    AddComponent(*go, TypeOf<TestJoint>(), nullptr);
    Oxlen::Component* body = go->QueryComponentByType(TypeOf<TestRigidbody>());
    {
        LogCapture log;
        log.Expect(LogType_Error, "Can't remove TestRigidbody because TestJoint depends on it");
        DestroyObjectHighLevel(body, false);
    }
    EXPECT_EQ(go->QueryComponentByType(TypeOf<TestRigidbody>()), body);
}

TEST_F(GameObjectDestructionTest, AGameObjectBeingDeactivatedIsNotDestroyed)
{
    GameObject* go = MakeBare("Go");
    auto* component = AddTestComponent(*go, "c");
    int attempts = 0;
    component->onDeactivate = [&]
    {
        LogCapture log;
        log.Expect(LogType_Error, "Cannot destroy GameObject while it is being activated or deactivated.");
        DestroyObjectHighLevel(go);
        ++attempts;
    };
    go->SetSelfActive(false);
    component->onDeactivate = nullptr;
    EXPECT_EQ(attempts, 1);
    EXPECT_EQ(Object::IDToPointer(go->GetInstanceID()), go);
}

// A component whose own callbacks destroy it must not be touched afterwards (run under asan).
TEST_F(GameObjectDestructionTest, AComponentThatDestroysItselfWhileSetUpIsNotTouchedAgain)
{
    GameObject* go = MakeBare("Go");
    dynamic_array<Oxlen::Component*> added(kMemTempAlloc);
    EXPECT_EQ(AddComponent(*go, TypeOf<TestSelfDestroying>(), nullptr, &added), nullptr);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0], nullptr);
    EXPECT_EQ(go->GetComponentCount(), 0);
}

TEST_F(GameObjectDestructionTest, AComponentThatDestroysItselfWhileDeactivatedIsNotTouchedAgain)
{
    GameObject* go = MakeBare("Go");
    auto* component = static_cast<TestComponent*>(AddComponent(*go, TypeOf<TestComponent>(), nullptr));
    ASSERT_NE(component, nullptr);
    const int32_t id = component->GetInstanceID();
    bool destroyed = false;
    component->onDeactivate = [&destroyed, component]
    {
        if (destroyed)
            return;
        destroyed = true;
        DestroyObjectHighLevel(component);
    };
    DestroyObjectHighLevel(component);
    EXPECT_EQ(Object::IDToPointer(id), nullptr);
    EXPECT_EQ(go->GetComponentCount(), 0);
}

TEST_F(GameObjectDestructionTest, SmartResetForbidsDestructionOnlyWhileItRuns)
{
    GameObject* go = MakeBare("Go");
    auto* component = AddTestComponent(*go, "c");
    bool allowedDuringReset = true;
    component->onAwake = [&] { allowedDuringReset = (component->GetHideFlags() & kHideFlagDontAllowDestruction) == 0; };
    {
        LogCapture log;
        log.Expect(LogType_Error, "Destroying object \"Go\" is not allowed at this time.");
        component->SetHideFlags(Object::HideFlags(kHideFlagDontAllowDestruction));
        EXPECT_FALSE(CheckAllowDestruction(component));
        component->SetHideFlags(Object::HideFlags(0));
    }
    SmartResetObject(*component);
    component->onAwake = nullptr;
    EXPECT_TRUE(allowedDuringReset) << "restored before AwakeFromLoad";
    EXPECT_TRUE(CheckAllowDestruction(component));
}
