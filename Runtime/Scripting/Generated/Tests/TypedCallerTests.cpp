#include <functional>
#include <string>

#include "Runtime/Mono/Tests/ScriptTestsSupport.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/IMGUIScriptingClasses.h"
#include "Runtime/Scripting/InputScriptingClasses.h"
#include "Runtime/Scripting/OxlenAnalyticsScriptingClasses.h"
#include "Runtime/Scripting/Proxies/Oxlen/CoreModuleProxies.h"
#include "Runtime/Scripting/Proxies/OxlenEngine/CoreModuleProxies.h"
#include "Runtime/Scripting/Proxies/OxlenEngine/IMGUIModuleProxies.h"
#include "Runtime/Scripting/Proxies/OxlenEngine/OxlenAnalyticsModuleProxies.h"
#include "Runtime/Scripting/Proxies/OxlenEngine/UIElementsModuleProxies.h"
#include "Runtime/Scripting/Proxies/OxlenEngine/XRModuleProxies.h"
#include "Runtime/Scripting/Proxies/OxlenEngineInternal/InputModuleProxies.h"
#include "Runtime/Scripting/UIElementsScriptingClasses.h"
#include "Runtime/Scripting/XRScriptingClasses.h"

namespace
{
using TypedCallerTest = ScriptTestsTest;
namespace Engine = Scripting::OxlenEngine;

// Points a row of a class table at another method for the scope.
class RowSwap
{
public:
    RowSwap(ScriptingMethodPtr& row, ScriptingMethodPtr method) : m_Row(row), m_Saved(row) { m_Row = method; }
    ~RowSwap() { m_Row = m_Saved; }
    RowSwap(const RowSwap&) = delete;
    RowSwap& operator=(const RowSwap&) = delete;

private:
    ScriptingMethodPtr& m_Row;
    ScriptingMethodPtr m_Saved;
};

std::string TextOf(ScriptingObjectPtr string)
{
    return scripting_cpp_string_for(ScriptingStringPtr(reinterpret_cast<NatrunString*>(string.GetBackendPointer())))
        .c_str();
}

struct CallerCase
{
    const char* kinds;
    ScriptingMethodPtr& (*row)();
    const char* probe;
    // Calls the caller and checks its result and written arguments; the object is a ScriptTests.Target.
    std::function<void(ScriptingObjectPtr target, ScriptingExceptionPtr* exception)> call;
    const char* record;
};

struct Pair
{
    int first;
    int second;
};

const CallerCase kCallerCases[] = {
    {"bool", []() -> ScriptingMethodPtr& { return GetCoreScriptingClassesPtr()->applicationInvokeFocusChanged; },
     "Bool",
     [](ScriptingObjectPtr, ScriptingExceptionPtr* exception)
     { Engine::ApplicationProxy::InvokeFocusChanged(true, exception); },
     "bool 1"},
    {"enum int64 int64 bool",
     []() -> ScriptingMethodPtr&
     { return GetOxlenAnalyticsScriptingClasses().analyticsSessionInfoCallSessionStateChanged; },
     "Session",
     [](ScriptingObjectPtr, ScriptingExceptionPtr* exception)
     { Engine::Analytics::AnalyticsSessionInfoProxy::CallSessionStateChanged(2, -5, 9000000000LL, true, exception); },
     "enum 2 int64 -5 int64 9000000000 bool 1"},
    {"uint64 enum", []() -> ScriptingMethodPtr& { return GetXRScriptingClasses().inputDevicesInvokeConnectionEvent; },
     "Connection",
     [](ScriptingObjectPtr, ScriptingExceptionPtr* exception)
     { Engine::XR::InputDevicesProxy::InvokeConnectionEvent(18446744073709551615ULL, 3, exception); },
     "uint64 18446744073709551615 enum 3"},
    {"object float float pointer",
     []() -> ScriptingMethodPtr& { return GetUIElementsScriptingClassesPtr()->nativeYGNodeBaselineInvoke; }, "Baseline",
     [](ScriptingObjectPtr target, ScriptingExceptionPtr* exception) {
         Engine::Yoga::NativeProxy::YgNodeBaselineInvoke(target, 1.5f, -2.0f, reinterpret_cast<void*>(0x1234),
                                                         exception);
     },
     "object Target float 1.5 float -2 pointer 0x1234"},
    {"object struct struct pointer",
     []() -> ScriptingMethodPtr& { return GetCoreScriptingClassesPtr()->batchRendererGroupInvokeOnPerformCulling; },
     "Culling",
     [](ScriptingObjectPtr, ScriptingExceptionPtr* exception)
     {
         const Pair first = {1, 2};
         const Pair second = {3, 4};
         Engine::Rendering::BatchRendererGroupProxy::InvokeOnPerformCulling(ScriptingObjectPtr(), &first, &second,
                                                                            reinterpret_cast<void*>(0x10), exception);
     },
     "object null struct 1,2 struct 3,4 pointer 0x10"},
    {"string", []() -> ScriptingMethodPtr& { return GetCoreScriptingClassesPtr()->applicationInvokeDeepLinkActivated; },
     "String",
     [](ScriptingObjectPtr, ScriptingExceptionPtr* exception)
     { Engine::ApplicationProxy::InvokeDeepLinkActivated(core::string("oxlen://here"), exception); },
     "string oxlen://here"},
    {"array pointer int",
     []() -> ScriptingMethodPtr& { return GetCoreScriptingClassesPtr()->lightmappingRequestLights; }, "Array",
     [](ScriptingObjectPtr, ScriptingExceptionPtr* exception)
     {
         ScriptingArrayPtr empty(Engine::Vector3Proxy::s_EmptyArray.Resolve().GetBackendPointer());
         Engine::Experimental::GlobalIllumination::LightmappingProxy::RequestLights(
             empty, reinterpret_cast<void*>(0x20), 5, exception);
     },
     "array 0 pointer 0x20 int 5"},
    {"object outobject outobject outobject -> bool",
     []() -> ScriptingMethodPtr&
     { return GetCoreScriptingClassesPtr()->apiUpdaterRuntimeHelpersGetObsoleteTypeRedirection; },
     "Out",
     [](ScriptingObjectPtr target, ScriptingExceptionPtr* exception)
     {
         ScriptingObjectPtr outs[3];
         EXPECT_TRUE(Engine::_Scripting::APIUpdating::APIUpdaterRuntimeHelpersProxy::GetObsoleteTypeRedirection(
             target, &outs[0], &outs[1], &outs[2], exception));
         EXPECT_EQ(TextOf(outs[0]), "first");
         EXPECT_EQ(TextOf(outs[1]), "second");
         EXPECT_EQ(TextOf(outs[2]), "third");
     },
     "object Target"},
    {"enum refbool",
     []() -> ScriptingMethodPtr& { return GetInputScriptingClassesPtr()->nativeInputSystemShouldRunUpdate; }, "RefBool",
     [](ScriptingObjectPtr, ScriptingExceptionPtr* exception)
     {
         bool run = false;
         Scripting::OxlenEngineInternal::Input::NativeInputSystemProxy::ShouldRunUpdate(1, &run, exception);
         EXPECT_TRUE(run);
     },
     "enum 1 refbool 0"},
    {"object object:Object -> bool",
     []() -> ScriptingMethodPtr& { return GetCoreScriptingClassesPtr()->debugCallOverridenDebugHandler; }, "Handler",
     [](ScriptingObjectPtr target, ScriptingExceptionPtr* exception)
     { EXPECT_TRUE(Engine::DebugProxy::CallOverridenDebugHandler(target, Engine::ObjectProxy(target), exception)); },
     "handler Target Target"},
    {"object string -> int",
     []() -> ScriptingMethodPtr& { return GetIMGUIScriptingClassesPtr()->guiTargetAttributeGetGUITargetAttrValue; },
     "IntResult",
     [](ScriptingObjectPtr target, ScriptingExceptionPtr* exception) {
         EXPECT_EQ(Engine::GUITargetAttributeProxy::GetGUITargetAttrValue(target, core::string("name"), exception), 42);
     },
     "object Target string name"},
    {"bool -> object",
     []() -> ScriptingMethodPtr& { return GetCoreScriptingClassesPtr()->sceneManagerLoadFirstScene_Internal; },
     "ObjectResult",
     [](ScriptingObjectPtr, ScriptingExceptionPtr* exception) {
         EXPECT_EQ(TextOf(Engine::SceneManagement::SceneManagerProxy::LoadFirstScene_Internal(false, exception)),
                   "scene");
     },
     "bool 0"},
    {"-> array", []() -> ScriptingMethodPtr& { return GetCoreScriptingClassesPtr()->memoryProfilerPrepareMetadata; },
     "ArrayResult",
     [](ScriptingObjectPtr, ScriptingExceptionPtr* exception)
     {
         EXPECT_EQ(scripting_array_length(
                       Scripting::Oxlen::Profiling::Memory::MemoryProfilerProxy::PrepareMetadata(exception)),
                   3u);
     },
     "no arguments"},
};

TEST_F(TypedCallerTest, EveryArgumentKindAndResultReachesTheManagedMethod)
{
    ScriptingObjectPtr target = scripting_object_new(TestClass("Target"));
    ASSERT_NE(target, nullptr);
    for (const CallerCase& entry : kCallerCases)
    {
        SCOPED_TRACE(entry.kinds);
        ScriptingMethodPtr probe = ProbeMethod(entry.probe);
        ASSERT_NE(probe, nullptr);
        RowSwap swap(entry.row(), probe);
        LogCapture log;
        ScriptingExceptionPtr exception;
        entry.call(target, &exception);
        EXPECT_EQ(exception.GetException(), nullptr) << DescribeManagedException(exception);
        EXPECT_EQ(TakeRecord(), entry.record);
        EXPECT_TRUE(log.Entries().empty());
    }
}

TEST_F(TypedCallerTest, AnInstanceCallerCallsItsObject)
{
    ScriptingObjectPtr target = scripting_object_new(TestClass("Target"));
    RowSwap swap(GetCoreScriptingClassesPtr()->duviZaderadirRaiseCancellation,
                 scripting_class_get_method_from_name(TestClass("Target"), "Instance", 0));
    ScriptingExceptionPtr exception;
    Engine::DuviZaderadirProxy(target).RaiseCancellation(&exception);
    EXPECT_EQ(TakeRecord(), "instance Target");
}

TEST_F(TypedCallerTest, RefArgumentsAreWrittenBackAfterAThrow)
{
    RowSwap swap(GetCoreScriptingClassesPtr()->onDemandRenderingGetRenderFrameInterval, ProbeMethod("RefIntThenThrow"));
    LogCapture log;
    int interval = 3;
    ScriptingExceptionPtr exception;
    Engine::Rendering::OnDemandRenderingProxy::GetRenderFrameInterval(&interval, &exception);
    EXPECT_EQ(TakeRecord(), "refint 3");
    EXPECT_EQ(interval, 7);
    EXPECT_NE(DescribeManagedException(exception).find("ref written"), std::string::npos);
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(TypedCallerTest, AThrowGoesToTheHolderOrWithoutOneToTheLog)
{
    RowSwap swap(GetCoreScriptingClassesPtr()->applicationInternal_ApplicationWantsToQuit, ProbeMethod("Throwing"));
    {
        LogCapture log;
        ScriptingExceptionPtr exception;
        EXPECT_FALSE(Engine::ApplicationProxy::Internal_ApplicationWantsToQuit(&exception));
        EXPECT_NE(DescribeManagedException(exception).find("probe failed"), std::string::npos);
        EXPECT_TRUE(log.Entries().empty());
    }
    LogCapture log;
    log.Expect(LogType_Error, "probe failed");
    EXPECT_FALSE(Engine::ApplicationProxy::Internal_ApplicationWantsToQuit(nullptr));
    EXPECT_EQ(log.Count(LogType_Error), 1u);
}

TEST_F(TypedCallerTest, AMissingMethodIsRefusedWithTheDefaultResult)
{
    RowSwap swap(GetCoreScriptingClassesPtr()->sceneManagerLoadFirstScene_Internal, nullptr);
    RowSwap other(GetIMGUIScriptingClassesPtr()->guiTargetAttributeGetGUITargetAttrValue, nullptr);
    LogCapture log;
    log.Expect(LogType_Error, "Failed to call function because it was null");
    ScriptingExceptionPtr exception;
    EXPECT_EQ(Engine::SceneManagement::SceneManagerProxy::LoadFirstScene_Internal(true, &exception), nullptr);
    EXPECT_EQ(Engine::GUITargetAttributeProxy::GetGUITargetAttrValue(ScriptingObjectPtr(), core::string("x"), nullptr),
              0);
    EXPECT_EQ(exception.GetException(), nullptr);
    EXPECT_EQ(log.Count(LogType_Error), 2u);
}
} // namespace
