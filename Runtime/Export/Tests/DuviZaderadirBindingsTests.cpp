#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Export/Scripting/DuviZaderadir.bindings.h"
#include "Runtime/Export/Tests/ExportTestSupport.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/DuviZaderadir.h"
#include "Runtime/Mono/DuviZaderadirScriptComponent.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/IScriptComponent.h"
#include "Runtime/Scripting/ManagedListLayout.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

namespace
{
using Opaque = ScriptingBackendNativeObjectPtrOpaque;
using SelfCall = void(Opaque*);
using SelfBoolCall = unsigned char(Opaque*);
using SelfStringCall = void(Opaque*, ScriptingBackendNativeStringPtrOpaque*);
using NamedBoolCall = unsigned char(Opaque*, ScriptingBackendNativeStringPtrOpaque*);
using SetBoolCall = void(Opaque*, unsigned char);
using InvokeCall = void(Opaque*, ScriptingBackendNativeStringPtrOpaque*, float, float);
using SelfObjectCall = void(Opaque*, Opaque*);
using StartCall = Opaque*(Opaque*, ScriptingBackendNativeStringPtrOpaque*, Opaque*);
using Start2Call = Opaque*(Opaque*, Opaque*);
using ClassNameCall = ScriptingBackendNativeStringPtrOpaque*(Opaque*);
using FromNameCall = Opaque*(ScriptingBackendNativeStringPtrOpaque*);
using FromTypeCall = Opaque*(Opaque*, unsigned char);
using ResizeCall = void(Opaque*, int);
using ExtractCall = ScriptingBackendNativeArrayPtrOpaque*(Opaque*);
using ReleaseCall = void(void*);
using AssembliesCall = ScriptingBackendNativeArrayPtrOpaque*();

const char* const kUnavailable = " is not available: its subsystem is not part of this runtime yet.";

// The clock the delayed calls of these tests run against.
double g_InvokeClock = 0.0;
double InvokeClockTime()
{
    return g_InvokeClock;
}
int64_t InvokeClockFrame()
{
    return 0;
}
const DelayedCallTimeSource kInvokeClockSource = {&InvokeClockTime, &InvokeClockTime, &InvokeClockTime,
                                                  &InvokeClockFrame};

// The calls of Game.Invoked's methods, by instance.
std::vector<NatrunObject*> g_Fired;

NatrunObject* FireBody(const NatrunMethod*, void* self, void**)
{
    g_Fired.push_back(static_cast<NatrunObject*>(self));
    return nullptr;
}

NatrunObject* BoomBody(const NatrunMethod*, void*, void**)
{
    scripting_raise_exception(Scripting::CreateUnavailableOperationException("Boom"));
    return nullptr;
}

// Game.Ticker, an enumerator: MoveNext is true on its first call only; Current is null.
int g_TickerSteps = 0;

NatrunObject* TickerMoveNext(const NatrunMethod*, void*, void**)
{
    bool moved = g_TickerSteps++ == 0;
    return scripting_value_box(GetCommonScriptingClasses().boolean, &moved).GetBackendPointer();
}

NatrunObject* TickerCurrent(const NatrunMethod*, void*, void**)
{
    return nullptr;
}

// The script component as the tests see it: every forwarded call is recorded.
class RecordingScriptComponent : public IScriptComponent
{
public:
    void CleanupCoroutineGC(void* coroutine) override { Record("CleanupCoroutineGC", coroutine); }
    void StopCoroutine(Behaviour& behaviour, const char* name) override
    {
        Record("StopCoroutine " + std::string(name != nullptr ? name : "(null)"), &behaviour);
    }
    void StopAllCoroutines(Behaviour& behaviour) override { Record("StopAllCoroutines", &behaviour); }
    bool GetUseGUILayout(Behaviour& behaviour) override
    {
        Record("GetUseGUILayout", &behaviour);
        return useGUILayout;
    }
    void SetUseGUILayout(Behaviour& behaviour, bool use) override
    {
        Record(use ? "SetUseGUILayout true" : "SetUseGUILayout false", &behaviour);
        useGUILayout = use;
    }
    ScriptingObjectPtr StartCoroutineManaged(Behaviour& behaviour, const char* name, ScriptingObjectPtr value) override
    {
        Record("StartCoroutineManaged " + std::string(name), value.GetBackendPointer());
        return coroutine;
    }
    ScriptingObjectPtr StartCoroutineManaged2(Behaviour& behaviour, ScriptingObjectPtr enumerator) override
    {
        Record("StartCoroutineManaged2", enumerator.GetBackendPointer());
        return coroutine;
    }
    void StopCoroutineManaged(Behaviour&, void* native) override { Record("StopCoroutineManaged", native); }
    void StopCoroutineFromEnumeratorManaged(Behaviour&, ScriptingObjectPtr enumerator) override
    {
        Record("StopCoroutineFromEnumeratorManaged", enumerator.GetBackendPointer());
    }
    core::string GetScriptClassName(Behaviour&) override { return scriptClassName; }
    void OnCancellationTokenCreated(Behaviour& behaviour) override { Record("OnCancellationTokenCreated", &behaviour); }
    void CreateEngineScriptableObject(ScriptingObjectPtr instance) override
    {
        Record("CreateEngineScriptableObject", instance.GetBackendPointer());
    }
    ScriptingObjectPtr CreateScriptableObject(const core::string& className) override
    {
        Record("CreateScriptableObject " + std::string(className.c_str()), nullptr);
        return coroutine;
    }
    ScriptingObjectPtr CreateScriptableObjectWithType(ScriptingSystemTypeObjectPtr type, bool applyDefaults,
                                                      ScriptingExceptionPtr* exception) override
    {
        Record(applyDefaults ? "CreateScriptableObjectWithType defaults" : "CreateScriptableObjectWithType", type);
        *exception = Scripting::CreateArgumentException("%s", "refused by type");
        return ScriptingObjectPtr();
    }
    void ResetAndApplyDefaultInstances(Object& object) override { Record("ResetAndApplyDefaultInstances", &object); }
    ScriptingClassPtr FindOldestAncestorExtendingANativeClass(ScriptingClassPtr) override { return nullptr; }
    void EnsureRuntimeScript(ScriptingClassPtr) override {}
    bool FindScriptOfClass(ScriptingClassPtr, ScriptOfClass&) override { return false; }
    Oxlen::Component* AddComponentWithClass(GameObject&, const Oxlen::Type*, ScriptingClassPtr, core::string*) override
    {
        return nullptr;
    }

    void Record(const std::string& call, const void* subject)
    {
        calls.push_back(call);
        subjects.push_back(subject);
    }

    std::vector<std::string> calls;
    std::vector<const void*> subjects;
    bool useGUILayout = true;
    core::string scriptClassName;
    ScriptingObjectPtr coroutine;
};

class DuviZaderadirBindingsTest : public ExportBindingsTest
{
protected:
    void SetUp() override
    {
        ExportBindingsTest::SetUp();
        delayedCalls = Make<DelayedCallManager>();
        SetManagerPtrInContext(8, delayedCalls);
        SetDelayedCallTimeSource(&kInvokeClockSource);
        g_InvokeClock = 0.0;
        g_Fired.clear();
        gameObject = MakePlaced("Scripted")->GetGameObjectPtr();
    }
    void TearDown() override
    {
        SetIScriptComponent(nullptr);
        if (delayedCalls != nullptr)
            delayedCalls->ClearAll();
        SetManagerPtrInContext(8, nullptr);
        SetDelayedCallTimeSource(nullptr);
        ExportBindingsTest::TearDown();
    }

    // Game.Invoked : DuviZaderadir with the methods Fire and Boom, made once per running runtime.
    static ScriptingClassPtr InvokedClass()
    {
        static NatrunDomain* domain = nullptr;
        static NatrunClass* klass = nullptr;
        if (domain != NatrunBinding::natrun_domain_get())
        {
            domain = NatrunBinding::natrun_domain_get();
            klass = natrunbuild_class_new(natrunbuild_image_new("InvokeScripts"), "Game", "Invoked",
                                          CoreClass("DuviZaderadir"), kNatrunTypeAttributePublic);
            natrunbuild_class_add_method(klass, "Fire", &FireBody, kNatrunMethodAttributePublic, nullptr, 0, nullptr,
                                         nullptr);
            natrunbuild_class_add_method(klass, "Boom", &BoomBody, kNatrunMethodAttributePublic, nullptr, 0, nullptr,
                                         nullptr);
        }
        return klass;
    }

    TestScriptBehaviour* AddInvoked() { return AddScript(*gameObject, InvokedClass()); }

    static ScriptingObjectPtr NewTicker()
    {
        static NatrunDomain* domain = nullptr;
        static NatrunClass* klass = nullptr;
        if (domain != NatrunBinding::natrun_domain_get())
        {
            domain = NatrunBinding::natrun_domain_get();
            klass = natrunbuild_class_new(natrunbuild_image_new("TickerScripts"), "Game", "Ticker", nullptr,
                                          kNatrunTypeAttributePublic);
            natrunbuild_class_add_interface(klass,
                                            NatrunBinding::natrun_class_from_name(NatrunBinding::natrun_get_corlib(),
                                                                                  "System.Collections", "IEnumerator"));
            const uint32_t virtualMethod = kNatrunMethodAttributePublic | kNatrunMethodAttributeVirtual;
            NatrunClass* boolean =
                NatrunBinding::natrun_class_from_name(NatrunBinding::natrun_get_corlib(), "System", "Boolean");
            NatrunClass* object =
                NatrunBinding::natrun_class_from_name(NatrunBinding::natrun_get_corlib(), "System", "Object");
            natrunbuild_class_add_method(klass, "MoveNext", &TickerMoveNext, virtualMethod,
                                         NatrunBinding::natrun_class_get_type(boolean), 0, nullptr, nullptr);
            natrunbuild_class_add_method(klass, "get_Current", &TickerCurrent, virtualMethod,
                                         NatrunBinding::natrun_class_get_type(object), 0, nullptr, nullptr);
        }
        g_TickerSteps = 0;
        return scripting_object_new(klass);
    }

    void RunFrameAt(double time)
    {
        g_InvokeClock = time;
        delayedCalls->Update(DelayedCallManager::kCallInFrame);
    }

    static std::string Call(const std::function<void()>& script) { return RunScript(script); }

    static std::string Unavailable(const char* operation)
    {
        return std::string("System.InvalidOperationException: ") + operation + kUnavailable;
    }

    DelayedCallManager* delayedCalls = nullptr;
    GameObject* gameObject = nullptr;
};

TEST_F(DuviZaderadirBindingsTest, TwoInvokesOfOneNameAreTwoEntriesCancelledTogetherAndOnlyInTheSameCase)
{
    TestScriptBehaviour* script = AddInvoked();
    NatrunObject* self = WrapperOf(script);
    auto invoke = InternalCall<InvokeCall>("OxlenEngine.DuviZaderadir::InvokeDelayed");
    auto isInvoking = InternalCall<NamedBoolCall>("OxlenEngine.DuviZaderadir::IsInvoking");
    auto cancel = InternalCall<SelfStringCall>("OxlenEngine.DuviZaderadir::CancelInvoke");
    bool pending = false;
    bool otherCase = true;
    EXPECT_EQ(Call(
                  [&]
                  {
                      invoke(self, ManagedString("Fire"), 1.0f, 0.0f);
                      invoke(self, ManagedString("Fire"), 2.0f, 0.0f);
                      cancel(self, ManagedString("fire"));
                      pending = isInvoking(self, ManagedString("Fire"));
                      otherCase = isInvoking(self, ManagedString("FIRE"));
                  }),
              "");
    EXPECT_TRUE(pending);
    EXPECT_FALSE(otherCase);
    RunFrameAt(1.5);
    EXPECT_EQ(g_Fired.size(), 1u) << "the first entry fired, the second is still pending";
    EXPECT_TRUE(IsInvoking(*script, "Fire"));

    invoke(self, ManagedString("Fire"), 3.0f, 0.0f);
    EXPECT_EQ(Call([&] { cancel(self, ManagedString("Fire")); }), "");
    EXPECT_FALSE(IsInvoking(*script, "Fire"));
    RunFrameAt(10.0);
    EXPECT_EQ(g_Fired.size(), 1u) << "cancelling by the name removed both";
}

TEST_F(DuviZaderadirBindingsTest, InvokingAllIsTrueWhileAnyInvokeOfTheBehaviourIsPending)
{
    TestScriptBehaviour* script = AddInvoked();
    TestScriptBehaviour* neighbour = AddInvoked();
    auto all = InternalCall<SelfBoolCall>("OxlenEngine.DuviZaderadir::Internal_IsInvokingAll");
    auto cancelAll = InternalCall<SelfCall>("OxlenEngine.DuviZaderadir::Internal_CancelInvokeAll");
    InvokeDelayed(*script, "Fire", 1.0f, 0.0f);
    InvokeDelayed(*script, "Boom", 1.0f, 0.0f);
    bool mine = false;
    bool theirs = true;
    EXPECT_EQ(Call(
                  [&]
                  {
                      mine = all(WrapperOf(script));
                      theirs = all(WrapperOf(neighbour));
                  }),
              "");
    EXPECT_TRUE(mine);
    EXPECT_FALSE(theirs) << "another behaviour of the same game object";
    InvokeDelayed(*neighbour, "Fire", 1.0f, 0.0f);
    EXPECT_EQ(Call([&] { cancelAll(WrapperOf(script)); }), "");
    EXPECT_FALSE(IsInvoking(*script));
    EXPECT_TRUE(IsInvoking(*neighbour));
    RunFrameAt(2.0);
    ASSERT_EQ(g_Fired.size(), 1u);
    EXPECT_EQ(g_Fired[0], WrapperOf(neighbour));
}

TEST_F(DuviZaderadirBindingsTest, ASingleInvokeRunsOnceAndARepeatingOneUntilCancelled)
{
    TestScriptBehaviour* script = AddInvoked();
    InvokeDelayed(*script, "Fire", 0.5f, 0.0f);
    RunFrameAt(0.5);
    EXPECT_EQ(g_Fired.size(), 1u);
    EXPECT_FALSE(IsInvoking(*script));
    RunFrameAt(5.0);
    EXPECT_EQ(g_Fired.size(), 1u);

    g_Fired.clear();
    InvokeDelayed(*script, "Fire", 1.0f, 1.0f);
    for (double time = 6.0; time <= 9.0; time += 1.0)
        RunFrameAt(time);
    EXPECT_EQ(g_Fired.size(), 4u);
    EXPECT_TRUE(IsInvoking(*script, "Fire"));
    CancelInvoke(*script, "Fire");
    RunFrameAt(12.0);
    EXPECT_EQ(g_Fired.size(), 4u);
}

TEST_F(DuviZaderadirBindingsTest, ARepeatingInvokeOfADestroyedBehaviourStopsWithoutCallingAgain)
{
    TestScriptBehaviour* script = AddInvoked();
    InvokeDelayed(*script, "Fire", 1.0f, 1.0f);
    RunFrameAt(1.0);
    ASSERT_EQ(g_Fired.size(), 1u);
    DestroyObjectHighLevel(gameObject);
    RunFrameAt(2.0);
    RunFrameAt(3.0);
    EXPECT_EQ(g_Fired.size(), 1u);
}

TEST_F(DuviZaderadirBindingsTest, AnInvokeOfABehaviourWithoutInstanceCountsUntilItFires)
{
    TestScriptBehaviour* script = AddScript(*gameObject, nullptr);
    InvokeDelayed(*script, "Fire", 1.0f, 0.0f);
    EXPECT_TRUE(IsInvoking(*script, "Fire"));
    RunFrameAt(1.0);
    EXPECT_FALSE(IsInvoking(*script, "Fire"));
    EXPECT_TRUE(g_Fired.empty());
}

TEST_F(DuviZaderadirBindingsTest, AnExceptionOfTheInvokedMethodIsLogged)
{
    TestScriptBehaviour* script = AddInvoked();
    InvokeDelayed(*script, "Boom", 0.0f, 0.0f);
    InvokeDelayed(*script, "Fire", 0.0f, 0.0f);
    LogCapture log;
    log.Expect(LogType_Error, "Boom is not available");
    RunFrameAt(0.0);
    EXPECT_EQ(g_Fired.size(), 1u) << "the next invoke still runs";
}

TEST_F(DuviZaderadirBindingsTest, ANullNameSchedulesCancelsAndMatchesNothing)
{
    TestScriptBehaviour* script = AddInvoked();
    NatrunObject* self = WrapperOf(script);
    InvokeDelayed(*script, "Fire", 1.0f, 0.0f);
    bool pending = true;
    EXPECT_EQ(Call(
                  [&]
                  {
                      InternalCall<InvokeCall>("OxlenEngine.DuviZaderadir::InvokeDelayed")(self, nullptr, 0.0f, 0.0f);
                      InternalCall<SelfStringCall>("OxlenEngine.DuviZaderadir::CancelInvoke")(self, nullptr);
                      pending = InternalCall<NamedBoolCall>("OxlenEngine.DuviZaderadir::IsInvoking")(self, nullptr);
                  }),
              "");
    EXPECT_FALSE(pending);
    EXPECT_TRUE(IsInvoking(*script, "Fire"));
    RunFrameAt(1.0);
    EXPECT_EQ(g_Fired.size(), 1u);
}

TEST_F(DuviZaderadirBindingsTest, WithoutADelayedCallManagerNothingIsScheduledOrKept)
{
    TestScriptBehaviour* script = AddInvoked();
    SetManagerPtrInContext(8, nullptr);
    // The name copy is not made: nothing would own it.
    InvokeDelayed(*script, "Fire", 1.0f, 1.0f);
    EXPECT_FALSE(IsInvoking(*script));
    EXPECT_FALSE(IsInvoking(*script, "Fire"));
    CancelInvoke(*script);
    CancelInvoke(*script, "Fire");
    SetManagerPtrInContext(8, delayedCalls);
    EXPECT_FALSE(IsInvoking(*script));
}

TEST_F(DuviZaderadirBindingsTest, ANullOrDestroyedBehaviourRaisesANullReference)
{
    TestScriptBehaviour* script = AddInvoked();
    NatrunObject* self = WrapperOf(script);
    DestroyObjectHighLevel(gameObject);
    EXPECT_EQ(Call([&] { InternalCall<SetBoolCall>("OxlenEngine.DuviZaderadir::set_useGUILayout")(self, 1); }),
              "System.NullReferenceException: ");
    EXPECT_EQ(Call([&] { InternalCall<SelfBoolCall>("OxlenEngine.DuviZaderadir::Internal_IsInvokingAll")(self); }),
              "System.NullReferenceException: ");
    EXPECT_EQ(Call(
                  [&] {
                      InternalCall<InvokeCall>("OxlenEngine.DuviZaderadir::InvokeDelayed")(
                          nullptr, ManagedString("Fire"), 0.0f, 0.0f);
                  }),
              "System.NullReferenceException: ");
    // The instance is checked before the script component is looked for.
    EXPECT_EQ(Call([&] { InternalCall<SelfCall>("OxlenEngine.DuviZaderadir::StopAllCoroutines")(nullptr); }),
              "System.NullReferenceException: ");
}

TEST_F(DuviZaderadirBindingsTest, ScriptComponentCallsRaiseAnUnavailableOperationUntilItIsInstalled)
{
    // The script component's own class initialisation installs it; a runtime without it has none.
    SetIScriptComponent(nullptr);
    NatrunObject* self = WrapperOf(AddInvoked());
    NatrunObject* object = WrapperOf(gameObject);
    EXPECT_EQ(Call([&] { InternalCall<SelfStringCall>("OxlenEngine.DuviZaderadir::StopCoroutine")(self, nullptr); }),
              Unavailable("DuviZaderadir.StopCoroutine"));
    EXPECT_EQ(Call([&] { InternalCall<SelfCall>("OxlenEngine.DuviZaderadir::StopAllCoroutines")(self); }),
              Unavailable("DuviZaderadir.StopAllCoroutines"));
    EXPECT_EQ(Call([&] { InternalCall<SelfBoolCall>("OxlenEngine.DuviZaderadir::get_useGUILayout")(self); }),
              Unavailable("DuviZaderadir.useGUILayout"));
    EXPECT_EQ(Call([&] { InternalCall<SetBoolCall>("OxlenEngine.DuviZaderadir::set_useGUILayout")(self, 0); }),
              Unavailable("DuviZaderadir.useGUILayout"));
    EXPECT_EQ(Call(
                  [&] {
                      InternalCall<StartCall>("OxlenEngine.DuviZaderadir::StartCoroutineManaged")(
                          self, ManagedString("Walk"), nullptr);
                  }),
              Unavailable("DuviZaderadir.StartCoroutine"));
    EXPECT_EQ(
        Call([&] { InternalCall<Start2Call>("OxlenEngine.DuviZaderadir::StartCoroutineManaged2")(self, object); }),
        Unavailable("DuviZaderadir.StartCoroutine"));
    EXPECT_EQ(
        Call([&] { InternalCall<SelfObjectCall>("OxlenEngine.DuviZaderadir::StopCoroutineManaged")(self, nullptr); }),
        Unavailable("DuviZaderadir.StopCoroutine"));
    EXPECT_EQ(Call(
                  [&] {
                      InternalCall<SelfObjectCall>("OxlenEngine.DuviZaderadir::StopCoroutineFromEnumeratorManaged")(
                          self, object);
                  }),
              Unavailable("DuviZaderadir.StopCoroutine"));
    EXPECT_EQ(Call([&] { InternalCall<ClassNameCall>("OxlenEngine.DuviZaderadir::GetScriptClassName")(self); }),
              Unavailable("DuviZaderadir.GetScriptClassName"));
    EXPECT_EQ(Call([&] { InternalCall<SelfCall>("OxlenEngine.DuviZaderadir::OnCancellationTokenCreated")(self); }),
              Unavailable("DuviZaderadir.destroyCancellationToken"));
    EXPECT_EQ(Call([&] { InternalCall<SelfCall>("OxlenEngine.ScriptableObject::CreateScriptableObject")(object); }),
              Unavailable("ScriptableObject.CreateInstance"));
    EXPECT_EQ(Call(
                  [&]
                  {
                      InternalCall<FromNameCall>(
                          "OxlenEngine.ScriptableObject::CreateScriptableObjectInstanceFromName")(
                          ManagedString("Settings"));
                  }),
              Unavailable("ScriptableObject.CreateInstance"));
    EXPECT_EQ(Call(
                  [&]
                  {
                      InternalCall<FromTypeCall>(
                          "OxlenEngine.ScriptableObject::CreateScriptableObjectInstanceFromType")(
                          TypeObjectOf(GameClass("Player")), 1);
                  }),
              Unavailable("ScriptableObject.CreateInstance"));
    EXPECT_EQ(
        Call([&] { InternalCall<SelfCall>("OxlenEngine.ScriptableObject::ResetAndApplyDefaultInstances")(object); }),
        Unavailable("ScriptableObject.ResetAndApplyDefaultInstances"));
    // A collected coroutine has nothing to release without the script component.
    EXPECT_EQ(Call([&] { InternalCall<ReleaseCall>("OxlenEngine.Coroutine::ReleaseCoroutine")(nullptr); }), "");
}

TEST_F(DuviZaderadirBindingsTest, ScriptComponentCallsReachTheInstalledScriptComponent)
{
    RecordingScriptComponent scripts;
    SetIScriptComponent(&scripts);
    TestScriptBehaviour* script = AddInvoked();
    NatrunObject* self = WrapperOf(script);
    NatrunObject* enumerator = WrapperOf(gameObject);
    scripts.coroutine = ScriptingObjectPtr(enumerator);
    const char kName[] = "Game.Odd\0Name";
    scripts.scriptClassName = core::string(kName, sizeof(kName) - 1);

    // A managed coroutine holding a native pointer in its first field.
    ScriptingObjectPtr coroutine = scripting_object_new(CoreClass("Coroutine"));
    void* native = &scripts;
    std::memcpy(reinterpret_cast<char*>(coroutine.GetBackendPointer()) + scripting_object_header_size(), &native,
                sizeof(native));

    bool useGUILayout = false;
    NatrunObject* started = nullptr;
    NatrunString* className = nullptr;
    EXPECT_EQ(Call(
                  [&]
                  {
                      InternalCall<SelfStringCall>("OxlenEngine.DuviZaderadir::StopCoroutine")(self, nullptr);
                      InternalCall<SelfStringCall>("OxlenEngine.DuviZaderadir::StopCoroutine")(self,
                                                                                               ManagedString("Walk"));
                      InternalCall<SelfCall>("OxlenEngine.DuviZaderadir::StopAllCoroutines")(self);
                      InternalCall<SetBoolCall>("OxlenEngine.DuviZaderadir::set_useGUILayout")(self, 0);
                      useGUILayout = InternalCall<SelfBoolCall>("OxlenEngine.DuviZaderadir::get_useGUILayout")(self);
                      started = InternalCall<StartCall>("OxlenEngine.DuviZaderadir::StartCoroutineManaged")(
                          self, ManagedString("Walk"), enumerator);
                      InternalCall<Start2Call>("OxlenEngine.DuviZaderadir::StartCoroutineManaged2")(self, enumerator);
                      InternalCall<SelfObjectCall>("OxlenEngine.DuviZaderadir::StopCoroutineManaged")(
                          self, coroutine.GetBackendPointer());
                      InternalCall<SelfObjectCall>("OxlenEngine.DuviZaderadir::StopCoroutineManaged")(self, nullptr);
                      InternalCall<SelfObjectCall>("OxlenEngine.DuviZaderadir::StopCoroutineFromEnumeratorManaged")(
                          self, enumerator);
                      className = InternalCall<ClassNameCall>("OxlenEngine.DuviZaderadir::GetScriptClassName")(self);
                      InternalCall<SelfCall>("OxlenEngine.DuviZaderadir::OnCancellationTokenCreated")(self);
                      InternalCall<ReleaseCall>("OxlenEngine.Coroutine::ReleaseCoroutine")(native);
                  }),
              "");
    EXPECT_FALSE(useGUILayout);
    EXPECT_EQ(started, enumerator);
    ASSERT_NE(className, nullptr);
    EXPECT_EQ(scripting_string_length(ScriptingStringPtr(className)), int(sizeof(kName) - 1))
        << "the whole name, zero byte included";
    const std::vector<std::string> expected = {"StopCoroutine (null)",
                                               "StopCoroutine Walk",
                                               "StopAllCoroutines",
                                               "SetUseGUILayout false",
                                               "GetUseGUILayout",
                                               "StartCoroutineManaged Walk",
                                               "StartCoroutineManaged2",
                                               "StopCoroutineManaged",
                                               "StopCoroutineManaged",
                                               "StopCoroutineFromEnumeratorManaged",
                                               "OnCancellationTokenCreated",
                                               "CleanupCoroutineGC"};
    EXPECT_EQ(scripts.calls, expected);
    ASSERT_EQ(scripts.subjects.size(), expected.size());
    EXPECT_EQ(scripts.subjects[0], script);
    EXPECT_EQ(scripts.subjects[5], enumerator);
    EXPECT_EQ(scripts.subjects[7], native) << "the coroutine's first field";
    EXPECT_EQ(scripts.subjects[8], nullptr) << "a null coroutine";
    EXPECT_EQ(scripts.subjects[11], native);
}

TEST_F(DuviZaderadirBindingsTest, CoroutineCallsReachTheScriptComponent)
{
    InstallDuviZaderadirScriptComponent();
    DuviZaderadir* behaviour = Make<DuviZaderadir>();
    gameObject->AddComponentInternal(behaviour);
    behaviour->SetClass(InvokedClass(), ScriptingObjectPtr());
    NatrunObject* self = behaviour->GetManagedInstance().GetBackendPointer();
    ASSERT_NE(self, nullptr);
    NatrunObject* started = nullptr;
    EXPECT_EQ(Call(
                  [&]
                  {
                      started = InternalCall<Start2Call>("OxlenEngine.DuviZaderadir::StartCoroutineManaged2")(
                          self, NewTicker().GetBackendPointer());
                  }),
              "");
    ASSERT_NE(started, nullptr);
    EXPECT_EQ(behaviour->GetActiveCoroutines().empty(), false);
    void* record = nullptr;
    std::memcpy(&record, reinterpret_cast<char*>(started) + scripting_object_header_size(), sizeof(record));
    EXPECT_EQ(Call(
                  [&]
                  {
                      InternalCall<SelfObjectCall>("OxlenEngine.DuviZaderadir::StopCoroutineManaged")(self, started);
                      InternalCall<ReleaseCall>("OxlenEngine.Coroutine::ReleaseCoroutine")(record);
                  }),
              "");
    EXPECT_TRUE(behaviour->GetActiveCoroutines().empty());
    EXPECT_EQ(Coroutine::GetLiveRecordCount(), 0);
}

TEST_F(DuviZaderadirBindingsTest, ScriptableObjectCallsReachTheInstalledScriptComponent)
{
    RecordingScriptComponent scripts;
    SetIScriptComponent(&scripts);
    NatrunObject* object = WrapperOf(gameObject);
    NatrunObject* type = TypeObjectOf(GameClass("Player"));
    NatrunObject* byName = nullptr;
    EXPECT_EQ(Call(
                  [&]
                  {
                      InternalCall<SelfCall>("OxlenEngine.ScriptableObject::CreateScriptableObject")(object);
                      byName = InternalCall<FromNameCall>(
                          "OxlenEngine.ScriptableObject::CreateScriptableObjectInstanceFromName")(
                          ManagedString("Settings"));
                      InternalCall<SelfCall>("OxlenEngine.ScriptableObject::ResetAndApplyDefaultInstances")(object);
                  }),
              "");
    EXPECT_EQ(Call(
                  [&] {
                      InternalCall<FromTypeCall>(
                          "OxlenEngine.ScriptableObject::CreateScriptableObjectInstanceFromType")(type, 1);
                  }),
              "System.ArgumentException: refused by type")
        << "the slot's exception is raised";
    EXPECT_EQ(
        Call([&] { InternalCall<SelfCall>("OxlenEngine.ScriptableObject::ResetAndApplyDefaultInstances")(nullptr); }),
        "System.NullReferenceException: ");
    const std::vector<std::string> expected = {"CreateEngineScriptableObject", "CreateScriptableObject Settings",
                                               "ResetAndApplyDefaultInstances",
                                               "CreateScriptableObjectWithType defaults"};
    EXPECT_EQ(scripts.calls, expected);
    EXPECT_EQ(scripts.subjects[0], object);
    EXPECT_EQ(scripts.subjects[2], gameObject);
    EXPECT_EQ(scripts.subjects[3], type);
    (void)byName;
}

TEST_F(DuviZaderadirBindingsTest, OnlyScriptComponentsAreDuviZaderadirObjects)
{
    auto isScript = InternalCall<SelfBoolCall>("OxlenEngine.DuviZaderadir::IsObjectDuviZaderadir");
    bool transform = true;
    EXPECT_EQ(Call([&] { transform = isScript(WrapperOf(gameObject->GetTransform())); }), "");
    EXPECT_FALSE(transform);
    EXPECT_FALSE(IsObjectDuviZaderadir(*AddInvoked())) << "a behaviour that is not a script component";
    EXPECT_EQ(Call([&] { isScript(nullptr); }), "System.NullReferenceException: ");
}

TEST_F(DuviZaderadirBindingsTest, TheListHelpersReachTheListsItemsAndSize)
{
    ScriptingClassPtr component = CoreClass("Component");
    NatrunClass* listClass =
        natrunbuild_class_inflate(CorlibClass("System.Collections.Generic", "List`1"), 1, &component);
    ScriptingObjectPtr list = scripting_object_new(listClass);
    ScriptingArrayPtr items = scripting_array_new(component, sizeof(void*), 4);
    ManagedListLayoutOf(list).items = ScriptingObjectPtr(items.GetBackendPointer());
    ScriptingBackendNativeArrayPtrOpaque* extracted = nullptr;
    ScriptingBackendNativeArrayPtrOpaque* ofNull = reinterpret_cast<ScriptingBackendNativeArrayPtrOpaque*>(1);
    EXPECT_EQ(Call(
                  [&]
                  {
                      InternalCall<ResizeCall>("OxlenEngine.NoAllocHelpers::Internal_ResizeList")(
                          list.GetBackendPointer(), 3);
                      extracted = InternalCall<ExtractCall>("OxlenEngine.NoAllocHelpers::ExtractArrayFromList")(
                          list.GetBackendPointer());
                      ofNull = InternalCall<ExtractCall>("OxlenEngine.NoAllocHelpers::ExtractArrayFromList")(nullptr);
                  }),
              "");
    EXPECT_EQ(ManagedListLayoutOf(list).size, 3);
    EXPECT_EQ(extracted, items.GetBackendPointer());
    EXPECT_EQ(ofNull, nullptr);
}

TEST_F(DuviZaderadirBindingsTest, SetDirtyDoesNothingForAnyArgumentOnAnyThread)
{
    auto setDirty = InternalCall<SelfCall>("OxlenEngine.ScriptableObject::SetDirty");
    NatrunObject* object = WrapperOf(gameObject);
    EXPECT_EQ(Call(
                  [&]
                  {
                      setDirty(nullptr);
                      setDirty(object);
                  }),
              "");
    std::string offThread = "not run";
    std::thread(
        [&]
        {
            ScriptingThreadPtr thread = scripting_thread_attach(scripting_domain_get());
            offThread = RunScript(
                [&]
                {
                    setDirty(object);
                    InternalCall<ReleaseCall>("OxlenEngine.Coroutine::ReleaseCoroutine")(nullptr);
                });
            scripting_thread_detach(thread);
        })
        .join();
    EXPECT_EQ(offThread, "") << "neither call has a guard";
}

TEST_F(DuviZaderadirBindingsTest, GuardedCallsAreRefusedOffTheMainThread)
{
    NatrunObject* self = WrapperOf(AddInvoked());
    std::string refusal;
    std::thread(
        [&]
        {
            ScriptingThreadPtr thread = scripting_thread_attach(scripting_domain_get());
            refusal = RunScript(
                [&] {
                    InternalCall<InvokeCall>("OxlenEngine.DuviZaderadir::InvokeDelayed")(self, ManagedString("Fire"),
                                                                                         0.0f, 0.0f);
                });
            scripting_thread_detach(thread);
        })
        .join();
    EXPECT_EQ(refusal.rfind("OxlenEngine.OxlenException: InvokeDelayed can only be called from the main thread.", 0),
              0u)
        << refusal;
}

TEST_F(DuviZaderadirBindingsTest, UserAssembliesAreTheLoadedAssembliesOfTheGamesCode)
{
    ScriptingBackendNativeArrayPtrOpaque* names = nullptr;
    EXPECT_EQ(
        Call([&] { names = InternalCall<AssembliesCall>("OxlenEngine.ScriptingRuntime::GetAllUserAssemblies")(); }),
        "");
    // The engine assemblies are of another kind; "Missing.dll" is of the game's kind but did not load.
    std::vector<std::string> found;
    for (uint32_t i = 0; i < scripting_array_length_safe(ScriptingArrayPtr(names)); ++i)
    {
        ScriptingStringPtr name(reinterpret_cast<NatrunString*>(
            Scripting::GetScriptingArrayObjectElementNoRefImpl(ScriptingArrayPtr(names), int(i)).GetBackendPointer()));
        found.push_back(scripting_cpp_string_for(name).c_str());
    }
    EXPECT_EQ(found, std::vector<std::string>{"Game.dll"});
}
} // namespace
