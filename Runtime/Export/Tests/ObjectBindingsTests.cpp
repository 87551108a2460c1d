#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/Tests/ExportTestSupport.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/Marshalling/CoreMirrors.h"

namespace
{
using ObjectSelf = ScriptingBackendNativeObjectPtrOpaque*;
using ObjectText = ScriptingBackendNativeStringPtrOpaque*;
using ObjectIntGet = int(ObjectSelf);
using ObjectIntSet = void(ObjectSelf, int);
using ObjectTextGet = ObjectText(ObjectSelf);
using ObjectBoolGet = unsigned char(ObjectSelf);
using ObjectNoResult = void(ObjectSelf);
using ObjectStatic = int();
using ObjectStaticBool = unsigned char();
using ObjectById = ObjectSelf(int);
using ObjectExistsById = unsigned char(int);
using ObjectClone = ObjectSelf(ObjectSelf);
using ObjectCloneWithParent = ObjectSelf(ObjectSelf, ObjectSelf, unsigned char);
using ObjectInstantiate = ObjectSelf(ObjectSelf, const Vector3__&, const Quaternion__&);
using ObjectInstantiateWithParent = ObjectSelf(ObjectSelf, ObjectSelf, const Vector3__&, const Quaternion__&);
using ObjectDestroyImmediate = void(ObjectSelf, unsigned char);
using ObjectFindByType = ScriptingBackendNativeArrayPtrOpaque*(ObjectSelf, int, int);

template <typename Call>
Call* ObjectCall(const char* member)
{
    return InternalCall<Call>((std::string("OxlenEngine.Object::") + member).c_str());
}

using ObjectBindingsTest = ExportBindingsTest;

TEST_F(ObjectBindingsTest, NullCheckedCallsRefuseADestroyedObjectAndToStringDoesNot)
{
    Transform* transform = MakePlaced("Gone");
    ObjectSelf gone = WrapperOf(transform->GetGameObjectPtr());
    ObjectSelf parent = WrapperOf(MakePlaced("Parent"));
    DestroyObjectHighLevel(transform->GetGameObjectPtr());
    const Vector3__ position{};
    const Quaternion__ rotation{0, 0, 0, 1};
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"get_hideFlags", [&] { ObjectCall<ObjectIntGet>("get_hideFlags")(gone); }},
        {"set_hideFlags", [&] { ObjectCall<ObjectIntSet>("set_hideFlags")(gone, 1); }},
        {"GetName", [&] { ObjectCall<ObjectTextGet>("GetName")(gone); }},
        {"SetName", [&] { ObjectCall<void(ObjectSelf, ObjectText)>("SetName")(gone, ManagedString("x")); }},
        {"IsPersistent", [&] { ObjectCall<ObjectBoolGet>("IsPersistent")(gone); }},
        {"DontDestroyOnLoad", [&] { ObjectCall<ObjectNoResult>("DontDestroyOnLoad")(gone); }},
        {"Internal_CloneSingle", [&] { ObjectCall<ObjectClone>("Internal_CloneSingle")(gone); }},
        {"Internal_CloneSingleWithParent",
         [&] { ObjectCall<ObjectCloneWithParent>("Internal_CloneSingleWithParent")(gone, parent, 1); }},
        {"Internal_InstantiateSingle",
         [&] { ObjectCall<ObjectInstantiate>("Internal_InstantiateSingle_Injected")(gone, position, rotation); }},
        {"Internal_InstantiateSingleWithParent",
         [&]
         {
             ObjectCall<ObjectInstantiateWithParent>("Internal_InstantiateSingleWithParent_Injected")(
                 gone, parent, position, rotation);
         }},
    };
    for (const auto& [name, call] : calls)
        EXPECT_EQ(RunScript(call), "System.NullReferenceException: ") << name;
    std::string text;
    EXPECT_EQ(RunScript([&] { text = TextOf(ObjectCall<ObjectTextGet>("ToString")(gone)); }), "");
    EXPECT_EQ(text, "null");
}

TEST_F(ObjectBindingsTest, NamesFlagsAndLookupsByInstanceID)
{
    Transform* transform = MakePlaced("Hero");
    GameObject* gameObject = transform->GetGameObjectPtr();
    ObjectSelf self = WrapperOf(gameObject);
    const int id = gameObject->GetInstanceID();
    int flags = -1;
    unsigned char persistent = 1;
    std::string name;
    ObjectSelf found = nullptr;
    ObjectSelf forced = nullptr;
    ObjectSelf none = reinterpret_cast<ObjectSelf>(1);
    unsigned char exists = 0;
    unsigned char zeroExists = 1;
    unsigned char unknownExists = 1;
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      ObjectCall<ObjectIntSet>("set_hideFlags")(self, 2);
                      flags = ObjectCall<ObjectIntGet>("get_hideFlags")(self);
                      persistent = ObjectCall<ObjectBoolGet>("IsPersistent")(self);
                      ObjectCall<void(ObjectSelf, ObjectText)>("SetName")(self, ManagedString("Villain"));
                      name = TextOf(ObjectCall<ObjectTextGet>("GetName")(self));
                      found = ObjectCall<ObjectById>("FindObjectFromInstanceID")(id);
                      forced = ObjectCall<ObjectById>("ForceLoadFromInstanceID")(id);
                      none = ObjectCall<ObjectById>("ForceLoadFromInstanceID")(0);
                      exists = ObjectCall<ObjectExistsById>("DoesObjectWithInstanceIDExist")(id);
                      zeroExists = ObjectCall<ObjectExistsById>("DoesObjectWithInstanceIDExist")(0);
                      unknownExists = ObjectCall<ObjectExistsById>("DoesObjectWithInstanceIDExist")(-999998);
                  }),
              "");
    EXPECT_EQ(flags, 2);
    EXPECT_EQ(persistent, 0);
    EXPECT_EQ(name, "Villain");
    EXPECT_EQ(found, self);
    EXPECT_EQ(forced, self);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(exists, 1);
    EXPECT_EQ(zeroExists, 0);
    EXPECT_EQ(unknownExists, 0);
}

TEST_F(ObjectBindingsTest, TheUnguardedCallsAnswerOnAnyThread)
{
    const int id = MakePlaced("Hero")->GetGameObjectPtr()->GetInstanceID();
    int offset = 0;
    unsigned char onMain = 1;
    unsigned char exists = 0;
    std::string guarded;
    std::thread(
        [&]
        {
            ScriptingThreadPtr thread = scripting_thread_attach(scripting_domain_get());
            EXPECT_EQ(RunScript(
                          [&]
                          {
                              offset = ObjectCall<ObjectStatic>("GetOffsetOfInstanceIDInCPlusPlusObject")();
                              onMain = ObjectCall<ObjectStaticBool>("CurrentThreadIsMainThread")();
                              exists = ObjectCall<ObjectExistsById>("DoesObjectWithInstanceIDExist")(id);
                          }),
                      "");
            guarded = RunScript([&] { ObjectCall<ObjectById>("FindObjectFromInstanceID")(id); });
            scripting_thread_detach(thread);
        })
        .join();
    EXPECT_EQ(offset, 8);
    EXPECT_EQ(onMain, 0);
    EXPECT_EQ(exists, 1);
    EXPECT_EQ(guarded.rfind("OxlenEngine.OxlenException: FindObjectFromInstanceID can only be called from the main "
                            "thread.",
                            0),
              0u)
        << guarded;
}

TEST_F(ObjectBindingsTest, ClonesAndInstancesAreNewWrappedObjects)
{
    Transform* source = MakePlaced("Source");
    Transform* parent = MakePlaced("Parent");
    ObjectSelf clone = nullptr;
    ObjectSelf placed = nullptr;
    ObjectSelf underParent = nullptr;
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      clone = ObjectCall<ObjectClone>("Internal_CloneSingle")(WrapperOf(source->GetGameObjectPtr()));
                      placed = ObjectCall<ObjectInstantiate>("Internal_InstantiateSingle_Injected")(
                          WrapperOf(source->GetGameObjectPtr()), {1, 2, 3}, {0, 0, 0, 1});
                      underParent = ObjectCall<ObjectCloneWithParent>("Internal_CloneSingleWithParent")(
                          WrapperOf(source), WrapperOf(parent), 0);
                  }),
              "");
    auto* cloned = static_cast<GameObject*>(Scripting::GetCachedPtrFromScriptingWrapper(ScriptingObjectPtr(clone)));
    ASSERT_NE(cloned, nullptr);
    EXPECT_NE(cloned, source->GetGameObjectPtr());
    EXPECT_STREQ(cloned->GetName(), "Source(Clone)");
    auto* instance = static_cast<GameObject*>(Scripting::GetCachedPtrFromScriptingWrapper(ScriptingObjectPtr(placed)));
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->GetTransform()->GetPosition(), Vector3f(1, 2, 3));
    auto* child = static_cast<Transform*>(Scripting::GetCachedPtrFromScriptingWrapper(ScriptingObjectPtr(underParent)));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->GetParent(), parent);

    Transform* gone = MakePlaced("Gone");
    ObjectSelf goneWrapper = WrapperOf(gone);
    DestroyObjectHighLevel(gone->GetGameObjectPtr());
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      ObjectCall<ObjectCloneWithParent>("Internal_CloneSingleWithParent")(
                          WrapperOf(source->GetGameObjectPtr()), goneWrapper, 1);
                  }),
              "System.NullReferenceException: ")
        << "the parent is checked too";
}

TEST_F(ObjectBindingsTest, ScriptsFindByTypeAndDestroyImmediately)
{
    Transform* hero = MakePlaced("Hero");
    const int32_t heroID = hero->GetGameObjectPtr()->GetInstanceID();
    MakePlaced("Hidden", nullptr, false);
    NatrunObject* type = TypeObjectOf(CoreClass("Transform"));
    uint32_t active = 0;
    uint32_t all = 0;
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      active = scripting_array_length_safe(
                          ScriptingArrayPtr(ObjectCall<ObjectFindByType>("FindObjectsByType")(type, 0, 1)));
                      all = scripting_array_length_safe(
                          ScriptingArrayPtr(ObjectCall<ObjectFindByType>("FindObjectsByType")(type, 1, 0)));
                      ObjectCall<ObjectDestroyImmediate>("DestroyImmediate")(WrapperOf(hero->GetGameObjectPtr()), 0);
                  }),
              "");
    EXPECT_EQ(active, 1u);
    EXPECT_EQ(all, 2u);
    EXPECT_EQ(Object::IDToPointer(heroID), nullptr) << "destroyed at once";
}
} // namespace
