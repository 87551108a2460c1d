#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Export/Tests/ExportTestSupport.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
using GoSelf = ScriptingBackendNativeObjectPtrOpaque*;
using GoText = ScriptingBackendNativeStringPtrOpaque*;
using GoObjectGet = GoSelf(GoSelf);
using GoIntGet = int(GoSelf);
using GoIntSet = void(GoSelf, int);
using GoBoolGet = unsigned char(GoSelf);
using GoBoolSet = void(GoSelf, unsigned char);
using GoTextGet = GoText(GoSelf);
using GoTextSet = void(GoSelf, GoText);
using GoCompareTag = unsigned char(GoSelf, GoText);
using GoFindByText = GoSelf(GoText);
using GoFindAllByText = ScriptingBackendNativeArrayPtrOpaque*(GoText);
using GoMessage = void(GoSelf, GoText, GoSelf, int);
using GoSceneGet = void(GoSelf, int32_t&);
using GoMaskGet = uint64_t(GoSelf);
using GoByName = GoSelf(GoSelf, GoText);
using GoPrimitive = GoSelf(int);
using LayerToNameCall = GoText(int);
using NameToLayerCall = int(GoText);
using SortingIDsCall = ScriptingBackendNativeArrayPtrOpaque*();
using SortingByIntCall = int(int);
using SortingByTextCall = int(GoText);
using SortingIDToNameCall = GoText(int);
using SortingIsValidCall = unsigned char(int);

template <typename Call>
Call* GameObjectCall(const char* member)
{
    return InternalCall<Call>((std::string("OxlenEngine.GameObject::") + member).c_str());
}

class GameObjectBindingsTest : public ExportBindingsTest
{
protected:
    void SetUp() override
    {
        ExportBindingsTest::SetUp();
        tags = Make<TagManager>();
        SetManagerPtrInContext(2, tags);
    }
    void TearDown() override
    {
        SetManagerPtrInContext(2, nullptr);
        ExportBindingsTest::TearDown();
    }

    // Every instance call of the family on the wrapper, with throwaway arguments.
    static CallFamily InstanceCalls()
    {
        CallFamily calls;
        for (const char* name : {"get_transform"})
            calls.emplace_back(name, [name](GoSelf s) { GameObjectCall<GoObjectGet>(name)(s); });
        calls.emplace_back("get_layer", [](GoSelf s) { GameObjectCall<GoIntGet>("get_layer")(s); });
        calls.emplace_back("set_layer", [](GoSelf s) { GameObjectCall<GoIntSet>("set_layer")(s, 1); });
        for (const char* name :
             {"get_active", "get_activeSelf", "get_activeInHierarchy", "get_isStatic", "get_isStaticBatchable"})
            calls.emplace_back(name, [name](GoSelf s) { GameObjectCall<GoBoolGet>(name)(s); });
        for (const char* name : {"set_active", "SetActive", "SetActiveRecursively", "set_isStatic"})
            calls.emplace_back(name, [name](GoSelf s) { GameObjectCall<GoBoolSet>(name)(s, 1); });
        calls.emplace_back("get_tag", [](GoSelf s) { GameObjectCall<GoTextGet>("get_tag")(s); });
        calls.emplace_back("set_tag",
                           [](GoSelf s) { GameObjectCall<GoTextSet>("set_tag")(s, ManagedString("Player")); });
        calls.emplace_back("CompareTag",
                           [](GoSelf s) { GameObjectCall<GoCompareTag>("CompareTag")(s, ManagedString("Player")); });
        for (const char* name : {"SendMessageUpwards", "SendMessage", "BroadcastMessage"})
            calls.emplace_back(name, [name](GoSelf s)
                               { GameObjectCall<GoMessage>(name)(s, ManagedString("Update"), nullptr, 0); });
        calls.emplace_back("get_scene",
                           [](GoSelf s)
                           {
                               int32_t handle = 0;
                               GameObjectCall<GoSceneGet>("get_scene_Injected")(s, handle);
                           });
        calls.emplace_back("get_sceneCullingMask",
                           [](GoSelf s) { GameObjectCall<GoMaskGet>("get_sceneCullingMask")(s); });
        calls.emplace_back("GetComponentByName", [](GoSelf s)
                           { GameObjectCall<GoByName>("GetComponentByName")(s, ManagedString("Transform")); });
        return calls;
    }

    TagManager* tags = nullptr;
};

TEST_F(GameObjectBindingsTest, InstanceCallsRefuseADestroyedGameObjectAndWorkerThreads)
{
    Transform* transform = MakePlaced("Hero");
    GameObject* gameObject = transform->GetGameObjectPtr();
    GoSelf live = WrapperOf(gameObject);
    const auto calls = InstanceCalls();
    ExpectEachRefusedOffTheMainThread(calls, live);
    EXPECT_EQ(gameObject->GetLayer(), 0) << "nothing changed";
    EXPECT_EQ(gameObject->GetTag(), 0u);

    DestroyObjectHighLevel(gameObject);
    ExpectEachRaisesNullReference(calls, live);
}

TEST_F(GameObjectBindingsTest, LayerActivityAndStaticFlagsFollowTheGameObject)
{
    Transform* parent = MakePlaced("Parent");
    Transform* child = MakePlaced("Child", parent);
    GoSelf self = WrapperOf(child->GetGameObjectPtr());
    int layer = -1;
    unsigned char activeSelf = 0;
    unsigned char inHierarchy = 1;
    unsigned char isStatic = 1;
    GoSelf transform = nullptr;
    LogCapture log;
    log.Expect(LogType_Error, "A game object can only be in one layer. The layer needs to be in the range [0...31]");
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      GameObjectCall<GoIntSet>("set_layer")(self, 5);
                      GameObjectCall<GoIntSet>("set_layer")(self, 32);
                      layer = GameObjectCall<GoIntGet>("get_layer")(self);
                      GameObjectCall<GoBoolSet>("SetActive")(WrapperOf(parent->GetGameObjectPtr()), 0);
                      activeSelf = GameObjectCall<GoBoolGet>("get_activeSelf")(self);
                      inHierarchy = GameObjectCall<GoBoolGet>("get_activeInHierarchy")(self);
                      GameObjectCall<GoBoolSet>("set_isStatic")(self, 1);
                      isStatic = GameObjectCall<GoBoolGet>("get_isStatic")(self);
                      transform = GameObjectCall<GoObjectGet>("get_transform")(self);
                  }),
              "");
    EXPECT_EQ(layer, 5) << "an out-of-range layer is ignored";
    EXPECT_EQ(activeSelf, 1);
    EXPECT_EQ(inHierarchy, 0) << "under an inactive parent";
    EXPECT_EQ(isStatic, 0);
    EXPECT_EQ(transform, WrapperOf(child));
    EXPECT_EQ(RunScript([&] { GameObjectCall<GoBoolSet>("set_active")(WrapperOf(parent->GetGameObjectPtr()), 1); }),
              "");
    EXPECT_TRUE(child->GetGameObjectPtr()->IsActive());
}

TEST_F(GameObjectBindingsTest, TagsAreComparedAndSetByNameAndSearchedWithExceptions)
{
    Transform* hero = MakePlaced("Hero");
    Transform* other = MakePlaced("Other");
    GoSelf self = WrapperOf(hero->GetGameObjectPtr());
    std::string before;
    std::string after;
    unsigned char matches = 0;
    unsigned char undefined = 1;
    GoSelf found = nullptr;
    std::vector<GoSelf> all;
    LogCapture log;
    log.Expect(LogType_Error, "Tag: Nowhere is not defined.");
    log.Expect(LogType_Error, "Tag: tag name is null or empty.");
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      before = TextOf(GameObjectCall<GoTextGet>("get_tag")(self));
                      GameObjectCall<GoTextSet>("set_tag")(self, ManagedString("Player"));
                      GameObjectCall<GoTextSet>("set_tag")(self, ManagedString(""));
                      GameObjectCall<GoTextSet>("set_tag")(WrapperOf(other->GetGameObjectPtr()),
                                                           ManagedString("Player"));
                      after = TextOf(GameObjectCall<GoTextGet>("get_tag")(self));
                      matches = GameObjectCall<GoCompareTag>("CompareTag")(self, ManagedString("Player"));
                      undefined = GameObjectCall<GoCompareTag>("CompareTag")(self, ManagedString("Nowhere"));
                      found = GameObjectCall<GoFindByText>("FindGameObjectWithTag")(ManagedString("Player"));
                      ScriptingArrayPtr players(
                          GameObjectCall<GoFindAllByText>("FindGameObjectsWithTag")(ManagedString("Player")));
                      for (uint32_t i = 0; i < scripting_array_length_safe(players); ++i)
                          all.push_back(
                              Scripting::GetScriptingArrayObjectElementNoRefImpl(players, int(i)).GetBackendPointer());
                  }),
              "");
    EXPECT_EQ(before, "Untagged");
    EXPECT_EQ(after, "Player") << "an empty name leaves the tag";
    EXPECT_EQ(matches, 1);
    EXPECT_EQ(undefined, 0);
    EXPECT_EQ(found, self);
    EXPECT_EQ(all, std::vector<GoSelf>({self, WrapperOf(other->GetGameObjectPtr())}));

    hero->GetGameObjectPtr()->SetTag(4);
    std::string unnamed;
    EXPECT_EQ(RunScript([&] { unnamed = TextOf(GameObjectCall<GoTextGet>("get_tag")(self)); }), "");
    EXPECT_EQ(unnamed, "Undefined");

    EXPECT_EQ(RunScript([&] { GameObjectCall<GoFindByText>("FindGameObjectWithTag")(ManagedString("Nowhere")); }),
              "OxlenEngine.OxlenException: Tag: Nowhere is not defined.");
    const std::string empty =
        RunScript([&] { GameObjectCall<GoFindAllByText>("FindGameObjectsWithTag")(ManagedString("")); });
    EXPECT_EQ(empty.rfind("System.ArgumentException: Tag: tag name is null or empty.", 0), 0u) << empty;
}

TEST_F(GameObjectBindingsTest, PathsScenesAndPrimitives)
{
    Transform* parent = MakePlaced("Parent");
    Transform* child = MakePlaced("Child", parent);
    GoSelf found = nullptr;
    GoSelf missing = reinterpret_cast<GoSelf>(1);
    GoSelf byName = nullptr;
    GoSelf outOfRange = reinterpret_cast<GoSelf>(1);
    int32_t scene = -1;
    uint64_t mask = 0;
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      found = GameObjectCall<GoFindByText>("Find")(ManagedString("Parent/Child"));
                      missing = GameObjectCall<GoFindByText>("Find")(ManagedString("Parent/Nobody"));
                      byName = GameObjectCall<GoByName>("GetComponentByName")(WrapperOf(child->GetGameObjectPtr()),
                                                                              ManagedString("Transform"));
                      GameObjectCall<GoSceneGet>("get_scene_Injected")(WrapperOf(child->GetGameObjectPtr()), scene);
                      mask = GameObjectCall<GoMaskGet>("get_sceneCullingMask")(WrapperOf(child->GetGameObjectPtr()));
                      outOfRange = GameObjectCall<GoPrimitive>("CreatePrimitive")(6);
                  }),
              "");
    EXPECT_EQ(found, WrapperOf(child->GetGameObjectPtr()));
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(byName, WrapperOf(child));
    EXPECT_EQ(scene, 0) << "no scene holds it";
    EXPECT_EQ(mask, ~uint64_t(0)) << "no scene at all";
    EXPECT_EQ(outOfRange, nullptr);
    EXPECT_EQ(RunScript([&] { GameObjectCall<GoPrimitive>("CreatePrimitive")(0); }),
              "System.InvalidOperationException: GameObject.CreatePrimitive is not available: its subsystem is not "
              "part of this runtime yet.");
}

TEST_F(GameObjectBindingsTest, LayerAndSortingLayerNamesComeFromTheTagManager)
{
    std::string water;
    std::string outOfRange = "x";
    int ui = -2;
    int none = 0;
    std::vector<int> ids;
    int value = -1;
    int id = -1;
    std::string name;
    unsigned char valid = 0;
    unsigned char invalid = 1;
    LogCapture log;
    log.Expect(LogType_Error, "Layer index out of bounds");
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      water = TextOf(InternalCall<LayerToNameCall>("OxlenEngine.LayerMask::LayerToName")(4));
                      outOfRange = TextOf(InternalCall<LayerToNameCall>("OxlenEngine.LayerMask::LayerToName")(32));
                      ui = InternalCall<NameToLayerCall>("OxlenEngine.LayerMask::NameToLayer")(ManagedString("UI"));
                      none = InternalCall<NameToLayerCall>("OxlenEngine.LayerMask::NameToLayer")(ManagedString("No"));
                      ScriptingArrayPtr all(
                          InternalCall<SortingIDsCall>("OxlenEngine.SortingLayer::GetSortingLayerIDsInternal")());
                      for (uint32_t i = 0; i < scripting_array_length_safe(all); ++i)
                          ids.push_back(*static_cast<int*>(scripting_array_element_ptr(all, i, sizeof(int))));
                      value = InternalCall<SortingByIntCall>("OxlenEngine.SortingLayer::GetLayerValueFromID")(0);
                      id = InternalCall<SortingByTextCall>("OxlenEngine.SortingLayer::NameToID")(
                          ManagedString("Default"));
                      name = TextOf(InternalCall<SortingIDToNameCall>("OxlenEngine.SortingLayer::IDToName")(0));
                      InternalCall<SortingByTextCall>("OxlenEngine.SortingLayer::GetLayerValueFromName")(
                          ManagedString("Default"));
                      valid = InternalCall<SortingIsValidCall>("OxlenEngine.SortingLayer::IsValid")(0);
                      invalid = InternalCall<SortingIsValidCall>("OxlenEngine.SortingLayer::IsValid")(8);
                  }),
              "");
    EXPECT_EQ(water, "Water");
    EXPECT_EQ(outOfRange, "");
    EXPECT_EQ(ui, 5);
    EXPECT_EQ(none, -1);
    EXPECT_EQ(ids, std::vector<int>({0}));
    EXPECT_EQ(value, 0);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(name, "Default");
    EXPECT_EQ(valid, 1);
    EXPECT_EQ(invalid, 0);

    const CallFamily statics = {
        {"IsValid", [](GoSelf) { InternalCall<SortingIsValidCall>("OxlenEngine.SortingLayer::IsValid")(0); }},
        {"NameToLayer",
         [](GoSelf) { InternalCall<NameToLayerCall>("OxlenEngine.LayerMask::NameToLayer")(ManagedString("UI")); }},
        {"FindGameObjectWithTag",
         [](GoSelf) { GameObjectCall<GoFindByText>("FindGameObjectWithTag")(ManagedString("Player")); }},
        {"CreatePrimitive", [](GoSelf) { GameObjectCall<GoPrimitive>("CreatePrimitive")(0); }},
    };
    ExpectEachRefusedOffTheMainThread(statics, nullptr);
}
} // namespace
