#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/Tests/ExportTestSupport.h"
#include "Runtime/Misc/GameObjectUtility.h"

namespace
{
using ComponentSelf = ScriptingBackendNativeObjectPtrOpaque*;
using ComponentText = ScriptingBackendNativeStringPtrOpaque*;
using ComponentBoolGet = unsigned char(ComponentSelf);
using ComponentBoolSet = void(ComponentSelf, unsigned char);
using ComponentObjectGet = ComponentSelf(ComponentSelf);
using ComponentByName = ComponentSelf(ComponentSelf, ComponentText);
using ComponentMessage = void(ComponentSelf, ComponentText, ComponentSelf, int);

template <typename Call>
Call* ComponentCall(const char* managedName)
{
    return InternalCall<Call>(managedName);
}

// Every call of the family on the wrapper.
std::vector<std::pair<std::string, std::function<void(ComponentSelf)>>> ComponentFamily()
{
    std::vector<std::pair<std::string, std::function<void(ComponentSelf)>>> calls;
    for (const char* name : {"OxlenEngine.Behaviour::get_enabled", "OxlenEngine.Behaviour::get_isActiveAndEnabled"})
        calls.emplace_back(name, [name](ComponentSelf s) { ComponentCall<ComponentBoolGet>(name)(s); });
    calls.emplace_back("OxlenEngine.Behaviour::set_enabled", [](ComponentSelf s)
                       { ComponentCall<ComponentBoolSet>("OxlenEngine.Behaviour::set_enabled")(s, 1); });
    for (const char* name : {"OxlenEngine.Component::get_transform", "OxlenEngine.Component::get_gameObject"})
        calls.emplace_back(name, [name](ComponentSelf s) { ComponentCall<ComponentObjectGet>(name)(s); });
    calls.emplace_back(
        "OxlenEngine.Component::GetComponent", [](ComponentSelf s)
        { ComponentCall<ComponentByName>("OxlenEngine.Component::GetComponent")(s, ManagedString("Transform")); });
    for (const char* name : {"OxlenEngine.Component::SendMessageUpwards", "OxlenEngine.Component::SendMessage",
                             "OxlenEngine.Component::BroadcastMessage"})
        calls.emplace_back(name, [name](ComponentSelf s)
                           { ComponentCall<ComponentMessage>(name)(s, ManagedString("Update"), nullptr, 0); });
    return calls;
}

using ComponentBindingsTest = ExportBindingsTest;

TEST_F(ComponentBindingsTest, ADestroyedComponentIsRefusedByEveryCall)
{
    GameObject* gameObject = MakePlaced("Holder")->GetGameObjectPtr();
    TestScriptBehaviour* script = AddScript(*gameObject, nullptr);
    ComponentSelf wrapper = WrapperOf(script);
    DestroyObjectHighLevel(gameObject);
    for (const auto& [name, call] : ComponentFamily())
    {
        EXPECT_EQ(RunScript([&] { call(wrapper); }), "System.NullReferenceException: ") << name;
        EXPECT_EQ(RunScript([&] { call(nullptr); }), "System.NullReferenceException: ") << name;
    }
}

TEST_F(ComponentBindingsTest, AComponentWithoutGameObjectHasNoTransformAndSendsNothing)
{
    TestScriptBehaviour* loose = Make<TestScriptBehaviour>();
    ComponentSelf wrapper = WrapperOf(loose);
    for (const auto& [name, call] : ComponentFamily())
    {
        const std::string raised = RunScript([&] { call(wrapper); });
        if (name == "OxlenEngine.Component::get_transform")
            EXPECT_EQ(raised, "OxlenEngine.OxlenException: The component is not attached to any game object!");
        else if (name.find("Message") != std::string::npos || name == "OxlenEngine.Component::GetComponent")
            EXPECT_EQ(raised, "System.NullReferenceException: ") << name;
        else
            EXPECT_EQ(raised, "") << name;
    }
}

TEST_F(ComponentBindingsTest, ComponentsReachTheirGameObjectTransformAndSiblings)
{
    Transform* transform = MakePlaced("Holder");
    GameObject* gameObject = transform->GetGameObjectPtr();
    TestScriptBehaviour* script = AddScript(*gameObject, GameClass("Player"));
    ComponentSelf self = WrapperOf(script);
    ComponentSelf foundTransform = nullptr;
    ComponentSelf foundGameObject = nullptr;
    ComponentSelf byEngineName = nullptr;
    ComponentSelf byWrongCase = reinterpret_cast<ComponentSelf>(1);
    ComponentSelf byScriptName = nullptr;
    auto byName = ComponentCall<ComponentByName>("OxlenEngine.Component::GetComponent");
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      foundTransform = ComponentCall<ComponentObjectGet>("OxlenEngine.Component::get_transform")(self);
                      foundGameObject =
                          ComponentCall<ComponentObjectGet>("OxlenEngine.Component::get_gameObject")(self);
                      byEngineName = byName(self, ManagedString("Transform"));
                      byWrongCase = byName(self, ManagedString("transform"));
                      byScriptName = byName(self, ManagedString("Player"));
                      ComponentCall<ComponentMessage>("OxlenEngine.Component::SendMessage")(
                          self, ManagedString("NoSuchMethod"), nullptr, 1);
                  }),
              "");
    EXPECT_EQ(foundTransform, WrapperOf(transform));
    EXPECT_EQ(foundGameObject, WrapperOf(gameObject));
    EXPECT_EQ(byEngineName, WrapperOf(transform));
    EXPECT_EQ(byWrongCase, nullptr) << "engine type names are case-sensitive";
    EXPECT_EQ(byScriptName, self);
}

TEST_F(ComponentBindingsTest, ABehaviourIsActiveAndEnabledOnlyWhileRegistered)
{
    GameObject* gameObject = MakePlaced("Holder", nullptr, false)->GetGameObjectPtr();
    TestScriptBehaviour* script = AddScript(*gameObject, nullptr);
    ComponentSelf self = WrapperOf(script);
    auto enabled = ComponentCall<ComponentBoolGet>("OxlenEngine.Behaviour::get_enabled");
    auto activeAndEnabled = ComponentCall<ComponentBoolGet>("OxlenEngine.Behaviour::get_isActiveAndEnabled");
    unsigned char isEnabled = 0;
    unsigned char whileInactive = 1;
    unsigned char afterActivation = 0;
    unsigned char afterDisabling = 1;
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      isEnabled = enabled(self);
                      whileInactive = activeAndEnabled(self);
                  }),
              "");
    gameObject->Activate();
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      afterActivation = activeAndEnabled(self);
                      ComponentCall<ComponentBoolSet>("OxlenEngine.Behaviour::set_enabled")(self, 0);
                      afterDisabling = activeAndEnabled(self);
                  }),
              "");
    EXPECT_EQ(isEnabled, 1);
    EXPECT_EQ(whileInactive, 0);
    EXPECT_EQ(afterActivation, 1) << "activation alone registers it";
    EXPECT_EQ(afterDisabling, 0);
    EXPECT_FALSE(script->GetEnabled());
}
} // namespace
