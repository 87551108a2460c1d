#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/ExecutionRestrictions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/ObjectDestruction.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/Tests/BaseClassesTestSupport.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
class ComponentTest : public CoreClassesTest
{
protected:
    static void SendTestMessage(GameObject& go)
    {
        MessageData data;
        go.SendMessageAny(kTestComponentMessage, data);
    }
};

TEST_F(ComponentTest, ADetachedComponentIsNamedAfterItsClassAndAnAttachedOneAfterItsGameObject)
{
    TestComponent* component = Make<TestComponent>();
    component->label = "a";
    EXPECT_EQ(component->GetGameObjectPtr(), nullptr);
    EXPECT_STREQ(component->GetName(), "TestComponent");
    component->SetName("Ignored");
    MessageData data;
    component->SendMessageAny(kTestComponentMessage, data);
    EXPECT_TRUE(g_ComponentEvents.empty());

    GameObject* go = MakeGameObject("Hero", true);
    go->AddComponentInternal(component);
    EXPECT_EQ(component->GetGameObjectPtr(), go);
    EXPECT_TRUE(component->GetGameObject().IsActive());
    EXPECT_STREQ(component->GetName(), "Hero");
    component->SetName("Villain");
    EXPECT_STREQ(go->GetName(), "Villain");
    component->SendMessageAny(kTestComponentMessage, data);
    EXPECT_EQ(g_ComponentEvents, (std::vector<std::string>{"a awake 8", "a TestComponentMessage"}));
}

TEST_F(ComponentTest, HideFlagsReachEveryComponent)
{
    GameObject* go = MakeGameObject("Hero", false);
    go->SetHideFlags(Object::kDontSaveInEditor);
    TestComponent* a = AddTestComponent(*go, "a");
    EXPECT_EQ(a->GetHideFlags(), Object::kDontSaveInEditor) << "an added component takes its game object's";
    TestComponent* b = AddTestComponent(*go, "b");
    go->SetHideFlags(Object::HideFlags(3));
    EXPECT_EQ(a->GetHideFlags(), 3u);
    EXPECT_EQ(b->GetHideFlags(), 3u);
}

TEST_F(ComponentTest, RemovingAComponentClosesTheGapAndTellsTheOthers)
{
    GameObject* go = MakeGameObject("Hero", true);
    TestComponent* a = AddTestComponent(*go, "a");
    TestComponent* b = AddTestComponent(*go, "b");
    TestComponent* c = AddTestComponent(*go, "c");
    g_ComponentEvents.clear();
    go->RemoveComponentAtIndex(1);
    go->RemoveComponentAtIndex(5);
    EXPECT_EQ(go->GetComponentCount(), 2);
    EXPECT_EQ(go->GetComponentIndex(c), 1);
    EXPECT_EQ(go->GetComponentIndex(b), -1);
    EXPECT_EQ(b->GetGameObjectPtr(), nullptr);
    EXPECT_EQ(g_ComponentEvents, (std::vector<std::string>{"a OnDidRemoveComponent b", "c OnDidRemoveComponent b"}));

    g_ComponentEvents.clear();
    GameObject::RemoveComponentFromGameObjectInternal(*a);
    GameObject::RemoveComponentFromGameObjectInternal(*b);
    EXPECT_EQ(a->GetGameObjectPtr(), nullptr);
    EXPECT_EQ(go->GetComponentPtrAtIndex(0), c);
    EXPECT_TRUE(g_ComponentEvents.empty()) << "the internal removal sends nothing";

    GameObject::AddComponentInternal(*go, *a);
    EXPECT_EQ(a->GetGameObjectPtr(), go);
    EXPECT_EQ(go->GetComponentIndex(a), 1);
    EXPECT_TRUE(g_ComponentEvents.empty()) << "the internal addition awakens nothing";
}

TEST_F(ComponentTest, QueriesFindTheFirstComponentOfADerivedOrExactClass)
{
    GameObject* go = MakeGameObject("Hero", false);
    TestComponent* plain = AddTestComponent(*go, "plain");
    TestOtherComponent* other = AddTestComponent<TestOtherComponent>(*go, "other");
    EXPECT_EQ(go->QueryComponentByType(TypeOf<Oxlen::Component>()), plain);
    EXPECT_EQ(go->QueryComponentByType(TypeOf<TestComponent>()), plain);
    EXPECT_EQ(go->QueryComponentByType(TypeOf<TestOtherComponent>()), other);
    EXPECT_EQ(go->QueryComponentByExactType(TypeOf<TestOtherComponent>()), other);
    EXPECT_EQ(go->QueryComponentByExactType(TypeOf<Oxlen::Component>()), nullptr);
    EXPECT_EQ(go->QueryComponentByType(TypeOf<TagManager>()), nullptr);

    go->SwapComponents(0, 1);
    go->SwapComponents(0, 2);
    EXPECT_EQ(go->QueryComponentByType(TypeOf<TestComponent>()), other);
    EXPECT_EQ(go->GetComponentIndex(plain), 1);
}

TEST_F(ComponentTest, TheMessageMaskCombinesEveryComponentsMask)
{
    GameObject* go = MakeGameObject("Hero", false);
    TestComponent* a = Make<TestComponent>();
    a->label = "a";
    a->supportedMessages = 1;
    go->AddComponentInternal(a);
    TestComponent* b = Make<TestComponent>();
    b->label = "b";
    b->supportedMessages = 4;
    go->AddComponentInternal(b);
    EXPECT_EQ(go->GetSupportedMessages(), 5u) << "an inactive game object's too";
    go->SetSupportedMessagesDirty();
    EXPECT_EQ(g_ComponentEvents,
              (std::vector<std::string>{"a messages 1", "a awake 0", "a messages 5", "b messages 5", "b awake 0"}))
        << "only a change is told";
}

TEST_F(ComponentTest, MessagesReachTheComponentsThatHandleThem)
{
    GameObject* go = MakeGameObject("Hero", true);
    AddTestComponent(*go, "a");
    AddTestComponent<TestOtherComponent>(*go, "b");
    EXPECT_TRUE(go->WillHandleMessage(kTestComponentMessage));
    EXPECT_FALSE(go->WillHandleMessage(kDidAddComponent));
    g_ComponentEvents.clear();
    SendTestMessage(*go);
    EXPECT_EQ(g_ComponentEvents, (std::vector<std::string>{"a TestComponentMessage", "b TestComponentMessage"}));

    g_ComponentEvents.clear();
    const ExecutionRestrictions previous = SetExecutionRestrictions(kRestrictSendMessage);
    {
        LogCapture log;
        SendTestMessage(*go);
        EXPECT_TRUE(log.Contains(LogType_Warning, "SendMessage cannot be called during Awake, CheckConsistency, or "
                                                  "OnValidate (Hero: TestComponentMessage)"));
    }
    SetExecutionRestrictions(previous);
    EXPECT_EQ(g_ComponentEvents.size(), 2u) << "delivered all the same";
}

TEST_F(ComponentTest, AHandlerThatDestroysTheGameObjectEndsTheDelivery)
{
    GameObject* go = MakeGameObject("Hero", true);
    TestComponent* a = AddTestComponent(*go, "a");
    AddTestComponent(*go, "b");
    a->onMessage = [go] { DestroySingleObject(go); };
    g_ComponentEvents.clear();
    SendTestMessage(*go);
    EXPECT_EQ(g_ComponentEvents, std::vector<std::string>{"a TestComponentMessage"});
}

TEST_F(ComponentTest, AClassWithoutEnabledStateWarnsWhenEnabled)
{
    TestComponent* component = Make<TestComponent>();
    EXPECT_FALSE(component->HasEnabled());
    EXPECT_TRUE(component->GetEnabled());
    LogCapture log;
    component->SetEnabled(false);
    EXPECT_EQ(log.Count(LogType_Warning), 1u);
    EXPECT_TRUE(log.Contains(LogType_Warning, "Component of class 'TestComponent' does not support SetEnabled "
                                              "calls. Do not call SetEnabled on this class."));
    EXPECT_TRUE(component->GetEnabled());
}

TEST_F(ComponentTest, AnImmediatePointerKeepsOnlyAnObjectOfItsClass)
{
    GameObject* go = MakeGameObject("Hero", false);
    TestComponent* component = Make<TestComponent>();
    ImmediatePtr<GameObject> pointer;
    pointer.SetInstanceID(go->GetInstanceID());
    EXPECT_EQ(pointer, go);
    pointer.SetInstanceID(component->GetInstanceID());
    EXPECT_EQ(pointer, nullptr);
    pointer.SetInstanceID(go->GetInstanceID());
    pointer.SetInstanceID(0);
    EXPECT_EQ(pointer, nullptr);
}
} // namespace
