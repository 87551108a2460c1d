#include "Runtime/Scripting/CoreScriptingClasses.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
constexpr const char* kCoreModule = "OxlenEngine.CoreModule.dll";
constexpr const char* kEngine = "OxlenEngine";

CoreScriptingClasses* s_CoreScriptingClasses = nullptr;

void FillCoreScriptingClasses()
{
    if (s_CoreScriptingClasses == nullptr)
        s_CoreScriptingClasses = OXLEN_NEW(CoreScriptingClasses, kMemScriptManager)();
    CoreScriptingClasses& classes = *s_CoreScriptingClasses;
    classes.object = RequireType(kCoreModule, kEngine, "Object");
    classes.component = RequireType(kCoreModule, kEngine, "Component");
    classes.duviZaderadir = RequireType(kCoreModule, kEngine, "DuviZaderadir");
    classes.scriptableObject = RequireType(kCoreModule, kEngine, "ScriptableObject");
    classes.nativeContainerAttribute =
        RequireType(kCoreModule, "Oxlen.Collections.LowLevel.Unsafe", "NativeContainerAttribute");
    classes.requireComponent = RequireType(kCoreModule, kEngine, "RequireComponent");
    classes.defaultExecutionOrder = OptionalType(kCoreModule, kEngine, "DefaultExecutionOrder");
    classes.disallowMultipleComponent = RequireType(kCoreModule, kEngine, "DisallowMultipleComponent");
    classes.profiler = OptionalType(kCoreModule, "OxlenEngine.Profiling", "Profiler");
    classes.asyncOperation = OptionalType(kCoreModule, kEngine, "AsyncOperation");
    classes.resourceRequest = OptionalType(kCoreModule, kEngine, "ResourceRequest");
    classes.debugCallOverridenDebugHandler = RequireMethod(kCoreModule, kEngine, "Debug", "CallOverridenDebugHandler");
    classes.debugIsLoggingEnabled = RequireMethod(kCoreModule, kEngine, "Debug", "IsLoggingEnabled");
    classes.enumInfoCreateEnumInfoFromNativeEnum =
        RequireMethod(kCoreModule, kEngine, "EnumInfo", "CreateEnumInfoFromNativeEnum");
    classes.stackTraceUtilitySetProjectFolder =
        OptionalMethod(kCoreModule, kEngine, "StackTraceUtility", "SetProjectFolder");
    classes.stackTraceUtilityExtractStringFromExceptionInternal =
        OptionalMethod(kCoreModule, kEngine, "StackTraceUtility", "ExtractStringFromExceptionInternal");
    classes.synchronizationContextInitializeSynchronizationContext =
        RequireMethod(kCoreModule, kEngine, "OxlenSynchronizationContext", "InitializeSynchronizationContext");
    classes.applicationCallLogCallback = OptionalMethod(kCoreModule, kEngine, "Application", "CallLogCallback");
}

void ClearCoreScriptingClasses()
{
    if (s_CoreScriptingClasses != nullptr)
        *s_CoreScriptingClasses = CoreScriptingClasses();
}

void FreeCoreScriptingClasses(void*)
{
    OXLEN_DELETE(s_CoreScriptingClasses, kMemScriptManager);
}

RegisterRuntimeInitializeAndCleanup s_CoreScriptingClassesCleanup(nullptr, FreeCoreScriptingClasses, 0);
} // namespace

const CoreScriptingClasses& GetCoreScriptingClasses()
{
    if (s_CoreScriptingClasses == nullptr)
    {
        FillCoreScriptingClasses();
        SetupModuleScriptingClasses(FillCoreScriptingClasses, ClearCoreScriptingClasses);
    }
    return *s_CoreScriptingClasses;
}
