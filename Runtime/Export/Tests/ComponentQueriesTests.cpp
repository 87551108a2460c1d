#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/Tests/ExportTestSupport.h"
#include "Runtime/Mono/DuviZaderadir.h"
#include "Runtime/Scripting/ScriptingGetComponent.h"

namespace
{
using GetComponentCall = ScriptingBackendNativeObjectPtrOpaque*(ScriptingBackendNativeObjectPtrOpaque*,
                                                                ScriptingBackendNativeObjectPtrOpaque*);
using GetComponentInCall = ScriptingBackendNativeObjectPtrOpaque*(ScriptingBackendNativeObjectPtrOpaque*,
                                                                  ScriptingBackendNativeObjectPtrOpaque*,
                                                                  unsigned char);
using GetComponentsCall = ScriptingBackendNativeArrayPtrOpaque*(ScriptingBackendNativeObjectPtrOpaque*,
                                                                ScriptingBackendNativeObjectPtrOpaque*, unsigned char,
                                                                unsigned char, unsigned char, unsigned char,
                                                                ScriptingBackendNativeObjectPtrOpaque*);
using FastPathCall = void(ScriptingBackendNativeObjectPtrOpaque*, ScriptingBackendNativeObjectPtrOpaque*, void*);
using ComponentsForListCall = void(ScriptingBackendNativeObjectPtrOpaque*, ScriptingBackendNativeObjectPtrOpaque*,
                                   ScriptingBackendNativeObjectPtrOpaque*);

class ComponentQueriesTest : public ExportBindingsTest
{
protected:
    static NatrunObject* TypeOfClass(ScriptingClassPtr klass) { return TypeObjectOf(klass); }

    // The elements of a managed array of objects.
    static std::vector<NatrunObject*> Elements(ScriptingArrayPtr array)
    {
        std::vector<NatrunObject*> elements;
        for (uint32_t i = 0; i < scripting_array_length_safe(array); ++i)
            elements.push_back(Scripting::GetScriptingArrayObjectElementNoRefImpl(array, int(i)).GetBackendPointer());
        return elements;
    }

    // A List<Component> whose item array holds `capacity` entries, all set, of which `size` count.
    static ScriptingObjectPtr MakeList(uint32_t capacity, int32_t size, NatrunObject* filler)
    {
        ScriptingClassPtr component = CoreClass("Component");
        NatrunClass* listClass =
            natrunbuild_class_inflate(CorlibClass("System.Collections.Generic", "List`1"), 1, &component);
        ScriptingObjectPtr list = scripting_object_new(listClass);
        ScriptingArrayPtr items = scripting_array_new(component, sizeof(void*), capacity);
        for (uint32_t i = 0; i < capacity; ++i)
            Scripting::SetScriptingArrayObjectElementImpl(items, int(i), ScriptingObjectPtr(filler));
        Layout(list).items = items.GetBackendPointer();
        Layout(list).size = size;
        return list;
    }
    struct ListLayout
    {
        NatrunObject* items;
        int32_t size;
        int32_t version;
    };
    static ListLayout& Layout(ScriptingObjectPtr list)
    {
        return *reinterpret_cast<ListLayout*>(reinterpret_cast<char*>(list.GetBackendPointer()) +
                                              scripting_object_header_size());
    }
};

TEST_F(ComponentQueriesTest, AMissingEngineComponentIsNullAndMakesNoWrapper)
{
    Transform* hero = MakePlaced("Hero");
    TestComponent* other = AddTestComponent(hero->GetGameObject(), "other");
    NatrunObject* gameObject = WrapperOf(hero->GetGameObjectPtr());
    NatrunObject* found = reinterpret_cast<NatrunObject*>(1);
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      InternalCall<FastPathCall>("OxlenEngine.GameObject::GetComponentFastPath")(
                          gameObject, TypeOfClass(CoreClass("Behaviour")), &found + 1);
                  }),
              "");
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(other->GetCachedScriptingObject(), nullptr);
    EXPECT_EQ(hero->GetCachedScriptingObject(), nullptr);
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      found = InternalCall<GetComponentCall>("OxlenEngine.GameObject::GetComponent")(
                          gameObject, TypeOfClass(CoreClass("Transform")));
                  }),
              "");
    EXPECT_EQ(found, WrapperOf(hero));
}

TEST_F(ComponentQueriesTest, ANullTypeIsAnArgumentError)
{
    NatrunObject* gameObject = WrapperOf(MakePlaced("Hero")->GetGameObjectPtr());
    EXPECT_EQ(
        RunScript([&] { InternalCall<GetComponentCall>("OxlenEngine.GameObject::GetComponent")(gameObject, nullptr); }),
        "System.ArgumentException: Type cannot be null.");
    EXPECT_EQ(
        RunScript([&] { InternalCall<GetComponentCall>("OxlenEngine.GameObject::GetComponent")(nullptr, nullptr); }),
        "System.NullReferenceException: ")
        << "the instance is checked first";
}

TEST_F(ComponentQueriesTest, SearchingChildrenOfAnInactiveGameObjectStillSearchesItself)
{
    Transform* root = MakePlaced("Root", nullptr, false);
    Transform* child = MakePlaced("Child", root, false);
    TestScriptBehaviour* own = AddScript(root->GetGameObject(), GameClass("Player"));
    AddScript(child->GetGameObject(), GameClass("Player"));
    NatrunObject* rootObject = WrapperOf(root->GetGameObjectPtr());
    NatrunObject* player = TypeOfClass(GameClass("Player"));
    NatrunObject* found = nullptr;
    ScriptingArrayPtr all;
    ScriptingArrayPtr allInactive;
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      found = InternalCall<GetComponentInCall>("OxlenEngine.GameObject::GetComponentInChildren")(
                          rootObject, player, 0);
                      all = ScriptingArrayPtr(InternalCall<GetComponentsCall>(
                          "OxlenEngine.GameObject::GetComponentsInternal")(rootObject, player, 1, 1, 0, 0, nullptr));
                      allInactive = ScriptingArrayPtr(InternalCall<GetComponentsCall>(
                          "OxlenEngine.GameObject::GetComponentsInternal")(rootObject, player, 1, 1, 1, 0, nullptr));
                  }),
              "");
    EXPECT_EQ(found, WrapperOf(own));
    EXPECT_EQ(Elements(all).size(), 1u) << "the inactive child is skipped";
    EXPECT_EQ(Elements(allInactive).size(), 2u);
    EXPECT_EQ(scripting_object_get_class(ScriptingObjectPtr(all.GetBackendPointer())),
              scripting_array_class_get(GameClass("Player"), 1))
        << "typed by the query";
}

TEST_F(ComponentQueriesTest, SearchingParentsSkipsInactiveAncestorsAndGoesOn)
{
    Transform* top = MakePlaced("Top");
    Transform* middle = MakePlaced("Middle", top);
    Transform* bottom = MakePlaced("Bottom", middle);
    middle->GetGameObject().Deactivate(kDeactivateNormal);
    for (Transform* level : {top, middle, bottom})
        AddTestComponent(level->GetGameObject(), level->GetGameObject().GetName());
    NatrunObject* bottomObject = WrapperOf(bottom->GetGameObjectPtr());
    NatrunObject* transformType = TypeOfClass(CoreClass("Transform"));
    ScriptingArrayPtr found;
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      found = ScriptingArrayPtr(
                          InternalCall<GetComponentsCall>("OxlenEngine.GameObject::GetComponentsInternal")(
                              bottomObject, transformType, 0, 1, 0, 1, nullptr));
                  }),
              "");
    // Bottom's own game object is inactive through its parent, so only the top counts.
    EXPECT_EQ(Elements(found), (std::vector<NatrunObject*>{WrapperOf(top)}));
    EXPECT_EQ(scripting_object_get_class(ScriptingObjectPtr(found.GetBackendPointer())),
              scripting_array_class_get(CoreClass("Component"), 1));
    middle->GetGameObject().Activate();
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      found = ScriptingArrayPtr(
                          InternalCall<GetComponentsCall>("OxlenEngine.GameObject::GetComponentsInternal")(
                              bottomObject, transformType, 0, 1, 0, 1, nullptr));
                  }),
              "");
    EXPECT_EQ(Elements(found), (std::vector<NatrunObject*>{WrapperOf(bottom), WrapperOf(middle), WrapperOf(top)}));
}

TEST_F(ComponentQueriesTest, AListIsReusedWhenItsItemsFitAndReplacedOtherwise)
{
    Transform* root = MakePlaced("Root");
    for (int i = 0; i < 19; ++i)
        MakePlaced("Child", root);
    NatrunObject* rootObject = WrapperOf(root->GetGameObjectPtr());
    NatrunObject* component = WrapperOf(root);
    NatrunObject* transformType = TypeOfClass(CoreClass("Transform"));
    NatrunObject* filler = WrapperOf(MakePlaced("Filler"));

    ScriptingObjectPtr small = MakeList(8, 6, filler);
    NatrunObject* smallItems = Layout(small).items;
    ScriptingObjectPtr large = MakeList(8, 0, filler);
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      InternalCall<ComponentsForListCall>("OxlenEngine.Component::GetComponentsForListInternal")(
                          component, transformType, small.GetBackendPointer());
                      InternalCall<GetComponentsCall>("OxlenEngine.GameObject::GetComponentsInternal")(
                          rootObject, transformType, 1, 1, 1, 0, large.GetBackendPointer());
                  }),
              "");
    // One result in a list of six: entries 1 to 5 are cleared, the rest of the array is left.
    EXPECT_EQ(Layout(small).items, smallItems);
    EXPECT_EQ(Layout(small).size, 1);
    EXPECT_EQ(Layout(small).version, 1);
    const std::vector<NatrunObject*> reused = Elements(ScriptingArrayPtr(smallItems));
    EXPECT_EQ(reused[0], component);
    for (size_t i = 1; i < 6; ++i)
        EXPECT_EQ(reused[i], nullptr) << i;
    EXPECT_EQ(reused[6], filler);
    // Twenty results do not fit in eight: a new array of exactly twenty.
    EXPECT_EQ(Layout(large).size, 20);
    EXPECT_EQ(scripting_array_length_safe(ScriptingArrayPtr(Layout(large).items)), 20u);
    EXPECT_EQ(Elements(ScriptingArrayPtr(Layout(large).items)).front(), component);
}

TEST_F(ComponentQueriesTest, AnInterfaceFindsScriptsAndEngineComponentsThatImplementIt)
{
    NatrunClass* damageable = natrunbuild_class_new(TestImage(), "Game", "IDamageable", nullptr,
                                                    kNatrunTypeAttributePublic | kNatrunTypeAttributeInterface |
                                                        kNatrunTypeAttributeAbstract);
    NatrunClass* crate =
        natrunbuild_class_new(TestImage(), "Game", "Crate", CoreClass("DuviZaderadir"), kNatrunTypeAttributePublic);
    natrunbuild_class_add_interface(crate, damageable);
    natrunbuild_class_add_interface(CoreClass("Transform"), damageable);
    Transform* hero = MakePlaced("Hero");
    AddScript(hero->GetGameObject(), GameClass("Player"));
    TestScriptBehaviour* script = AddScript(hero->GetGameObject(), crate);
    // A script whose instance is missing never matches.
    AddScript(hero->GetGameObject(), nullptr);
    // Asked for by the managed script base, the query finds the engine's script components only.
    DuviZaderadir* component = Make<DuviZaderadir>();
    hero->GetGameObject().AddComponentInternal(component);
    component->SetClass(GameClass("Player"), ScriptingObjectPtr());
    NatrunObject* gameObject = WrapperOf(hero->GetGameObjectPtr());
    ScriptingArrayPtr found;
    ScriptingArrayPtr behaviours;
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      found = ScriptingArrayPtr(
                          InternalCall<GetComponentsCall>("OxlenEngine.GameObject::GetComponentsInternal")(
                              gameObject, TypeObjectOf(damageable), 1, 0, 0, 0, nullptr));
                      behaviours = ScriptingArrayPtr(
                          InternalCall<GetComponentsCall>("OxlenEngine.GameObject::GetComponentsInternal")(
                              gameObject, TypeObjectOf(CoreClass("DuviZaderadir")), 0, 0, 0, 0, nullptr));
                  }),
              "");
    EXPECT_EQ(Elements(found), (std::vector<NatrunObject*>{WrapperOf(hero), WrapperOf(script)}));
    EXPECT_EQ(Elements(behaviours), std::vector<NatrunObject*>{WrapperOf(component)});
}

TEST_F(ComponentQueriesTest, ADirectionOtherThanChildrenOrParentsFindsNothing)
{
    Transform* hero = MakePlaced("Hero");
    ScriptingGetComponentsArgs args;
    args.gameObject = hero->GetGameObjectPtr();
    args.type = TypeOfClass(CoreClass("Transform"));
    args.direction = 2;
    ScriptingExceptionPtr exception;
    for (bool recursive : {false, true})
    {
        args.recursive = recursive;
        ScriptingArrayPtr found(ScriptingGetComponentsOfTypeFromGameObject(args, &exception).GetBackendPointer());
        EXPECT_EQ(scripting_array_length_safe(found), 0u);
        EXPECT_NE(found, nullptr) << "an empty array";
    }
    EXPECT_FALSE(exception.IsSet());
}
TEST_F(ComponentQueriesTest, TheFastPathsWriteTheSlotBeforeTheirPointer)
{
    Transform* hero = MakePlaced("Hero");
    TestScriptBehaviour* script = AddScript(hero->GetGameObject(), nullptr);
    TestScriptBehaviour* loose = Make<TestScriptBehaviour>();
    NatrunObject* transformType = TypeOfClass(CoreClass("Transform"));
    for (const char* name :
         {"OxlenEngine.GameObject::GetComponentFastPath", "OxlenEngine.GameObject::TryGetComponentFastPath",
          "OxlenEngine.Component::GetComponentFastPath"})
    {
        NatrunObject* self = std::string(name).find("Component::") != std::string::npos
                                 ? WrapperOf(script)
                                 : WrapperOf(hero->GetGameObjectPtr());
        NatrunObject* slots[2] = {nullptr, reinterpret_cast<NatrunObject*>(7)};
        EXPECT_EQ(RunScript([&] { InternalCall<FastPathCall>(name)(self, transformType, &slots[1]); }), "") << name;
        EXPECT_EQ(slots[0], WrapperOf(hero)) << name;
        EXPECT_EQ(slots[1], reinterpret_cast<NatrunObject*>(7)) << name << ": only the slot before is written";
    }
    NatrunObject* result = reinterpret_cast<NatrunObject*>(7);
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      InternalCall<FastPathCall>("OxlenEngine.Component::GetComponentFastPath")(
                          WrapperOf(loose), transformType, &result + 1);
                  }),
              "System.NullReferenceException: ");
    EXPECT_EQ(result, nullptr) << "cleared before the exception";
    const std::string refused = RunScript(
        [&]
        {
            InternalCall<FastPathCall>("OxlenEngine.GameObject::GetComponentFastPath")(
                WrapperOf(hero->GetGameObjectPtr()), transformType, nullptr);
        });
    EXPECT_EQ(refused.rfind("System.ArgumentNullException: ", 0), 0u) << refused;
}
} // namespace
