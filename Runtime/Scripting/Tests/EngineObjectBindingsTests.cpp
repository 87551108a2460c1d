#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ICallString.h"
#include "Runtime/Scripting/Marshalling/CoreMirrors.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/Tests/ScriptCallerTestSupport.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"
#include "Runtime/Scripting/ThreadAndSerializationSafeCheck.h"
#include "Runtime/Serialize/IManagedObjectHost.h"
#include "Runtime/Transform/Transform.h"

// A component that hosts a managed instance the test sets, as a script behaviour does.
class BindingTestScriptHost : public Oxlen::Component, public IManagedObjectHost
{
    OXLEN_DECLARE_OBJECT(BindingTestScriptHost, Oxlen::Component)
public:
    BindingTestScriptHost(MemLabelId label, ObjectCreationMode mode) : Oxlen::Component(label, mode) {}
    static const ConstVariantRef* RegisterAttributes(size_t& count);

    ScriptingObjectPtr GetManagedInstance() const override { return instance; }
    bool GeneratedTypeTreeIsCachable() const override { return true; }

    ScriptingObjectPtr instance;
};

OXLEN_IMPLEMENT_OBJECT(BindingTestScriptHost, 91122);

const ConstVariantRef* BindingTestScriptHost::RegisterAttributes(size_t& count)
{
    static const ManagedObjectHostAttribute host = {[](Object* object) -> void* {
        return static_cast<IManagedObjectHost*>(static_cast<BindingTestScriptHost*>(object));
    }};
    static const ConstVariantRef attributes[] = {ConstVariantRef::Of(host)};
    count = 1;
    return attributes;
}

namespace
{
using GetNameCall = ScriptingBackendNativeStringPtrOpaque*(ScriptingBackendNativeObjectPtrOpaque*);
using SetNameCall = void(ScriptingBackendNativeObjectPtrOpaque*, ScriptingBackendNativeStringPtrOpaque*);
using DestroyCall = void(ScriptingBackendNativeObjectPtrOpaque*, float);
using FindCall = ScriptingBackendNativeArrayPtrOpaque*(ScriptingBackendNativeObjectPtrOpaque*, unsigned char);
using CompareTagCall = unsigned char(ScriptingBackendNativeObjectPtrOpaque*, ScriptingBackendNativeStringPtrOpaque*);
using FindWithTagCall = ScriptingBackendNativeObjectPtrOpaque*(ScriptingBackendNativeStringPtrOpaque*);
using GetPositionCall = void(ScriptingBackendNativeObjectPtrOpaque*, Vector3__&);
using SetPositionCall = void(ScriptingBackendNativeObjectPtrOpaque*, const Vector3__&);

class EngineObjectBindingsTest : public ScriptingManagerTest
{
protected:
    void SetUp() override
    {
        ScriptingManagerTest::SetUp();
        ThreadAndSerializationSafeCheck::InitFromMainThread();
        ScriptCaller::Method();
    }
    void TearDown() override
    {
        ThreadAndSerializationSafeCheck::InitFromMainThread();
        ThreadAndSerializationSafeCheck::SetObjectConstructorBeingCalled(nullptr);
        ScriptingManagerTest::TearDown();
    }
    void RegisterTestClasses() override { RegisterOxlenClass<BindingTestScriptHost>("Test"); }

    // A game object with a transform, as scenes have them.
    Transform* MakePlaced(const char* name)
    {
        GameObject* gameObject = MakeGameObject(name, true);
        Transform* transform = Make<Transform>();
        gameObject->AddComponentInternal(transform);
        return transform;
    }
    static NatrunObject* WrapperOf(Object* object)
    {
        return Scripting::ScriptingWrapperFor(object).GetBackendPointer();
    }
};

TEST_F(EngineObjectBindingsTest, AnEngineObjectAndItsWrapperPointAtEachOther)
{
    Transform* transform = MakePlaced("Hero");
    ScriptingObjectPtr wrapper = Scripting::ScriptingWrapperFor(transform);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(scripting_object_get_class(wrapper), CoreClass("Transform"));
    EXPECT_EQ(Scripting::GetCachedPtrFromScriptingWrapper(wrapper), transform);
    EXPECT_EQ(Scripting::ScriptingWrapperFor(transform), wrapper) << "one wrapper per object";
    EXPECT_EQ(transform->GetCachedScriptingObject(), wrapper);
    EXPECT_EQ(Scripting::GetInstanceIDFor(wrapper), transform->GetInstanceID());
    EXPECT_EQ(Scripting::GetScriptingWrapperForInstanceID(transform->GetInstanceID()), wrapper);
    EXPECT_EQ(Scripting::GetScriptingWrapperForInstanceID(0), nullptr);
    EXPECT_EQ(Scripting::GetCachedPtrFromScriptingWrapper(ScriptingObjectPtr()), nullptr);
    EXPECT_EQ(Scripting::GetTypeFromScriptingClass(CoreClass("Transform")), TypeOf<Transform>());
    EXPECT_EQ(Scripting::GetTypeFromScriptingClass(GameClass("Probe")), nullptr) << "not an engine object";
}

TEST_F(EngineObjectBindingsTest, ASecondWrapperIsLeftUnconnected)
{
    Transform* transform = MakePlaced("Hero");
    ScriptingObjectPtr first = Scripting::ScriptingWrapperFor(transform);
    ScriptingObjectPtr second = Scripting::InstantiateScriptingWrapperForNativeType(TypeOf<Transform>());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Scripting::ConnectScriptingWrapperToObject(second, transform), first);
    EXPECT_EQ(Scripting::GetCachedPtrFromScriptingWrapper(second), nullptr);
}

TEST_F(EngineObjectBindingsTest, DestroyingTheObjectClearsItsWrappersPointer)
{
    Transform* transform = MakePlaced("Hero");
    GameObject* gameObject = transform->GetGameObjectPtr();
    ScriptingObjectPtr wrapper = Scripting::ScriptingWrapperFor(gameObject);
    ASSERT_EQ(Scripting::GetCachedPtrFromScriptingWrapper(wrapper), gameObject);
    DestroyObjectHighLevel(gameObject);
    EXPECT_EQ(Scripting::GetCachedPtrFromScriptingWrapper(wrapper), nullptr);
    EXPECT_EQ(Scripting::GetInstanceIDFor(wrapper), 0);
}

constexpr int kCollectedWrapperCount = 400;

// Made in a frame of their own, so that no reference stays in the caller's frame.
__attribute__((noinline)) void WrapAndTrack(const std::vector<Object*>& objects, std::vector<uint64_t>& weak)
{
    for (Object* object : objects)
        weak.push_back(scripting_gchandle_new_weakref(Scripting::ScriptingWrapperFor(object), false));
}

TEST_F(EngineObjectBindingsTest, TheCollectorFreesTheWrapperOfADestroyedObjectAndKeepsALiveOnes)
{
    std::vector<Object*> objects;
    for (int i = 0; i < kCollectedWrapperCount; ++i)
        objects.push_back(MakeGameObject("Temporary", false));
    std::vector<uint64_t> weak;
    WrapAndTrack(objects, weak);
    // Every other object goes; the live ones hold their wrappers.
    for (int i = 0; i < kCollectedWrapperCount; i += 2)
        DestroyObjectHighLevel(objects[static_cast<size_t>(i)]);
    scripting_gc_collect_unsafe(0);
    scripting_gc_collect_unsafe(0);
    int freed = 0;
    int kept = 0;
    for (int i = 0; i < kCollectedWrapperCount; ++i)
    {
        NatrunObject* target = NatrunBinding::natrun_gchandle_get_target(static_cast<uint32_t>(weak[size_t(i)]));
        if (i % 2 == 0)
            freed += target == nullptr;
        else
            kept += target != nullptr && target == objects[size_t(i)]->GetCachedScriptingObject().GetBackendPointer();
    }
    EXPECT_EQ(kept, kCollectedWrapperCount / 2);
    // The collector scans conservatively: a stale word may keep one alive.
    EXPECT_GE(freed, kCollectedWrapperCount / 2 * 9 / 10);
    for (uint64_t handle : weak)
        scripting_gchandle_free(handle);
}

TEST_F(EngineObjectBindingsTest, ScriptsReachTheEngineObjectThroughItsWrapper)
{
    Transform* transform = MakePlaced("Hero");
    NatrunObject* wrapper = WrapperOf(transform);
    NatrunObject* gameObject = WrapperOf(transform->GetGameObjectPtr());
    std::string name;
    Vector3__ position{};
    NatrunException* exception = ScriptCaller::Run(
        [&]
        {
            InternalCall<SetPositionCall>("OxlenEngine.Transform::set_position_Injected")(wrapper, {1, 2, 3});
            InternalCall<GetPositionCall>("OxlenEngine.Transform::get_position_Injected")(wrapper, position);
            InternalCall<SetNameCall>("OxlenEngine.Object::SetName")(gameObject, ManagedString("Villain"));
            ICallString text{};
            text.str = ScriptingStringPtr(InternalCall<GetNameCall>("OxlenEngine.Object::GetName")(gameObject));
            name = text.ToUTF8().c_str();
        });
    EXPECT_EQ(exception, nullptr) << DescribeManagedException(exception);
    EXPECT_EQ(transform->GetPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(position.x, 1.0F);
    EXPECT_EQ(position.z, 3.0F);
    EXPECT_EQ(name, "Villain");
    EXPECT_STREQ(transform->GetGameObjectPtr()->GetName(), "Villain");
}

TEST_F(EngineObjectBindingsTest, ANullOrDestroyedInstanceRaisesANullReferenceWithoutMessage)
{
    Transform* transform = MakePlaced("Hero");
    NatrunObject* wrapper = WrapperOf(transform);
    NatrunObject* gameObject = WrapperOf(transform->GetGameObjectPtr());
    DestroyObjectHighLevel(transform->GetGameObjectPtr());
    const Vector3__ value{4, 5, 6};
    EXPECT_EQ(
        DescribeManagedException(ScriptCaller::Run(
            [&] { InternalCall<SetPositionCall>("OxlenEngine.Transform::set_position_Injected")(wrapper, value); })),
        "System.NullReferenceException: ");
    EXPECT_EQ(
        DescribeManagedException(ScriptCaller::Run(
            [&] { InternalCall<SetPositionCall>("OxlenEngine.Transform::set_position_Injected")(nullptr, value); })),
        "System.NullReferenceException: ");
    // The instance is checked before the argument string is read: no tag lookup complains.
    EXPECT_EQ(DescribeManagedException(ScriptCaller::Run(
                  [&] {
                      InternalCall<CompareTagCall>("OxlenEngine.GameObject::CompareTag")(gameObject,
                                                                                         ManagedString("Nowhere"));
                  })),
              "System.NullReferenceException: ");
}

TEST_F(EngineObjectBindingsTest, ANullNameIsRefusedWithAnArgumentNullForItsParameter)
{
    Transform* transform = MakePlaced("Hero");
    NatrunObject* gameObject = WrapperOf(transform->GetGameObjectPtr());
    EXPECT_EQ(DescribeManagedException(ScriptCaller::Run(
                  [&] { InternalCall<SetNameCall>("OxlenEngine.Object::SetName")(nullptr, ManagedString("x")); })),
              "System.NullReferenceException: ");
    NatrunException* exception =
        ScriptCaller::Run([&] { InternalCall<SetNameCall>("OxlenEngine.Object::SetName")(gameObject, nullptr); });
    EXPECT_EQ(DescribeManagedException(exception).rfind("System.ArgumentNullException: ", 0), 0u);
    EXPECT_NE(DescribeManagedException(exception).find("Parameter name: name"), std::string::npos);
    EXPECT_STREQ(transform->GetGameObjectPtr()->GetName(), "Hero") << "the call never happened";
}

TEST_F(EngineObjectBindingsTest, AnExceptionRaisedAfterTheCallReleasesTheTemporariesOnce)
{
    // Long enough that its UTF-8 copy lives on the heap.
    const std::string tag(200, 't');
    NatrunString* managedTag = ManagedString(tag.c_str());
    MemoryManager* memory = GetMemoryManagerPtr();
    const size_t before = memory->GetAllocCount(kMemTempAlloc);
    NatrunException* exception = ScriptCaller::Run(
        [&] { InternalCall<FindWithTagCall>("OxlenEngine.GameObject::FindGameObjectWithTag")(managedTag); });
    EXPECT_EQ(DescribeManagedException(exception), "OxlenEngine.OxlenException: Tag: " + tag + " is not defined.");
    EXPECT_EQ(memory->GetAllocCount(kMemTempAlloc), before) << "every temporary went, once";
}

TEST_F(EngineObjectBindingsTest, ScriptsFindAndDestroyObjectsByType)
{
    Transform* hero = MakePlaced("Hero");
    Transform* hidden = MakePlaced("Hidden");
    hidden->GetGameObjectPtr()->Deactivate(kDeactivateNormal);
    NatrunObject* type =
        NatrunBinding::natrun_type_get_object(NatrunBinding::natrun_class_get_type(CoreClass("Transform")));
    std::vector<NatrunObject*> active;
    std::vector<NatrunObject*> all;
    NatrunException* exception = ScriptCaller::Run(
        [&]
        {
            for (unsigned char inactive : {0, 1})
            {
                ScriptingArrayPtr found(
                    InternalCall<FindCall>("OxlenEngine.Object::FindObjectsOfType")(type, inactive));
                for (uint32_t i = 0; i < scripting_array_length_safe(found); ++i)
                    (inactive ? all : active)
                        .push_back(
                            Scripting::GetScriptingArrayObjectElementNoRefImpl(found, int(i)).GetBackendPointer());
            }
        });
    EXPECT_EQ(exception, nullptr) << DescribeManagedException(exception);
    EXPECT_EQ(active, std::vector<NatrunObject*>{WrapperOf(hero)});
    EXPECT_EQ(all.size(), 2u);
}

TEST_F(EngineObjectBindingsTest, FindingByATypeThatIsNoEngineObjectLogsAndGivesNull)
{
    NatrunObject* type =
        NatrunBinding::natrun_type_get_object(NatrunBinding::natrun_class_get_type(GameClass("Probe")));
    LogCapture log;
    log.Expect(LogType_Error,
               "FindAllObjectsOfType: The type has to be derived from OxlenEngine.Object. Type is Probe.");
    log.Expect(LogType_Error, "FindAllObjectsOfType: Invalid Type");
    EXPECT_EQ(Scripting::FindObjectsOfType(type, Scripting::kFindActiveSceneObjects, Scripting::kExcludeInactive,
                                           Scripting::kFindSortedByInstanceID),
              nullptr);
    EXPECT_EQ(Scripting::FindObjectsOfType(nullptr, Scripting::kFindAssets, Scripting::kExcludeInactive,
                                           Scripting::kFindUnsorted),
              nullptr);
    EXPECT_EQ(log.Count(LogType_Error), 2u);
}

// The guard.
std::string SetPositionRefusal(NatrunObject* wrapper)
{
    return DescribeManagedException(ScriptCaller::Run(
        [&] {
            InternalCall<SetPositionCall>("OxlenEngine.Transform::set_position_Injected")(wrapper, {7, 7, 7});
        }));
}

TEST_F(EngineObjectBindingsTest, AGuardedCallFromAnotherThreadIsRefused)
{
    Transform* transform = MakePlaced("Hero");
    NatrunObject* wrapper = WrapperOf(transform);
    std::string refusal;
    std::thread(
        [&]
        {
            ScriptingThreadPtr thread = scripting_thread_attach(scripting_domain_get());
            refusal = SetPositionRefusal(wrapper);
            scripting_thread_detach(thread);
        })
        .join();
    EXPECT_EQ(refusal.rfind("OxlenEngine.OxlenException: set_position can only be called from the main thread.\n", 0),
              0u)
        << refusal;
    EXPECT_NE(refusal.find("Don't use this function in the constructor or field initializers"), std::string::npos);
    EXPECT_EQ(transform->GetPosition(), Vector3f(0, 0, 0)) << "the call never happened";
}

TEST_F(EngineObjectBindingsTest, AGuardedCallDuringSerializationOrTerminationIsRefused)
{
    Transform* transform = MakePlaced("Hero");
    NatrunObject* wrapper = WrapperOf(transform);
    ThreadAndSerializationSafeCheck::SetSerializationInProgress(true);
    EXPECT_EQ(
        SetPositionRefusal(wrapper),
        "OxlenEngine.OxlenException: set_position is not allowed to be called during serialization, call it "
        "from Awake or Start instead.\nSee \"Script Serialization\" page in the Oxlen Manual for further details.");
    ThreadAndSerializationSafeCheck::SetSerializationInProgress(false);
    ThreadAndSerializationSafeCheck::SetTerminating(true);
    EXPECT_EQ(SetPositionRefusal(wrapper),
              "OxlenEngine.OxlenException: set_position can not be called while the application is terminating.");
    ThreadAndSerializationSafeCheck::SetTerminating(false);
    EXPECT_EQ(SetPositionRefusal(wrapper), "");
    EXPECT_EQ(transform->GetPosition(), Vector3f(7, 7, 7));
}

TEST_F(EngineObjectBindingsTest, AGuardedCallFromAScriptConstructorNamesTheScript)
{
    Transform* transform = MakePlaced("Hero");
    NatrunObject* wrapper = WrapperOf(transform);
    BindingTestScriptHost* host = Make<BindingTestScriptHost>();
    host->instance = scripting_object_new(GameClass("Player"));
    transform->GetGameObjectPtr()->AddComponentInternal(host);
    const std::string note = ".\nSee \"Script Serialization\" page in the Oxlen Manual for further details.";

    ThreadAndSerializationSafeCheck::SetObjectConstructorBeingCalled(host);
    EXPECT_EQ(SetPositionRefusal(wrapper),
              "OxlenEngine.OxlenException: set_position is not allowed to be called from a DuviZaderadir constructor "
              "(or instance field initializer), call it in Awake or Start instead. Called from DuviZaderadir 'Player' "
              "on game object 'Hero'" +
                  note);
    transform->GetGameObjectPtr()->SetName("");
    EXPECT_EQ(SetPositionRefusal(wrapper),
              "OxlenEngine.OxlenException: set_position is not allowed to be called from a DuviZaderadir constructor "
              "(or instance field initializer), call it in Awake or Start instead. Called from DuviZaderadir 'Player'" +
                  note);

    // A scriptable object, and a host of no script kind.
    NatrunClass* settings = natrunbuild_class_new(TestImage(), "Game", "Settings", CoreClass("ScriptableObject"),
                                                  kNatrunTypeAttributePublic);
    host->instance = scripting_object_new(settings);
    EXPECT_EQ(SetPositionRefusal(wrapper),
              "OxlenEngine.OxlenException: set_position is not allowed to be called from a ScriptableObject "
              "constructor (or instance field initializer), call it in OnEnable instead. Called from "
              "ScriptableObject 'Settings'" +
                  note);
    host->instance = scripting_object_new(GameClass("Probe"));
    EXPECT_EQ(SetPositionRefusal(wrapper),
              "OxlenEngine.OxlenException: set_position is not allowed to be called from a script constructor (or "
              "instance field initializer). Called from 'Probe'" +
                  note);
    ThreadAndSerializationSafeCheck::SetObjectConstructorBeingCalled(nullptr);
    EXPECT_EQ(ThreadAndSerializationSafeCheck::GetFlags(), uint32_t(ThreadAndSerializationSafeCheck::kMainThread));
    EXPECT_EQ(SetPositionRefusal(wrapper), "");
}

TEST_F(EngineObjectBindingsTest, ARefusalLongerThanItsBufferIsCut)
{
    Transform* transform = MakePlaced("Hero");
    NatrunObject* wrapper = WrapperOf(transform);
    BindingTestScriptHost* host = Make<BindingTestScriptHost>();
    const std::string longName(1500, 'L');
    NatrunClass* klass =
        natrunbuild_class_new(TestImage(), "Game", longName.c_str(), nullptr, kNatrunTypeAttributePublic);
    host->instance = scripting_object_new(klass);
    ThreadAndSerializationSafeCheck::SetObjectConstructorBeingCalled(host);
    const std::string refusal = SetPositionRefusal(wrapper);
    ThreadAndSerializationSafeCheck::SetObjectConstructorBeingCalled(nullptr);
    const std::string prefix = "OxlenEngine.OxlenException: ";
    ASSERT_EQ(refusal.rfind(prefix, 0), 0u);
    EXPECT_EQ(refusal.size() - prefix.size(), 1023u);
    EXPECT_EQ(IManagedObjectHost::ReinterpretCast(nullptr), nullptr);
}

TEST_F(EngineObjectBindingsTest, DestroyFromAScriptOutsidePlayModeIsAnError)
{
    Transform* transform = MakePlaced("Hero");
    NatrunObject* gameObject = WrapperOf(transform->GetGameObjectPtr());
    LogCapture log;
    log.Expect(LogType_Error, "Destroy may not be called from edit mode! Use DestroyImmediate instead.\n"
                              "Destroying an object in edit mode destroys it permanently.");
    SetIsWorldPlaying(false);
    NatrunException* exception =
        ScriptCaller::Run([&] { InternalCall<DestroyCall>("OxlenEngine.Object::Destroy")(gameObject, 0.0F); });
    SetIsWorldPlaying(true);
    EXPECT_EQ(exception, nullptr) << DescribeManagedException(exception);
    EXPECT_NE(Scripting::GetCachedPtrFromScriptingWrapper(ScriptingObjectPtr(gameObject)), nullptr);
}

TEST_F(EngineObjectBindingsTest, UnloadingFromScriptsTakesOnlyAssets)
{
    Transform* transform = MakePlaced("Hero");
    LogCapture log;
    log.Expect(LogType_Error, "UnloadAsset can only be used on assets;");
    log.Expect(LogType_Error, "UnloadAsset may only be used on individual assets and can not be used on GameObject's "
                              "/ Components / AssetBundles or GameManagers");
    Scripting::UnloadAssetFromScripting(nullptr);
    Scripting::UnloadAssetFromScripting(transform);
    transform->SetIsPersistent(true);
    Scripting::UnloadAssetFromScripting(transform);
    transform->SetIsPersistent(false);
    EXPECT_EQ(log.Count(LogType_Error), 2u);
}
} // namespace
