#pragma once
// The core module's table of the managed classes and methods that native code calls, found in
// "OxlenEngine.CoreModule.dll" on first use and refilled by every rebuild of the common classes
// (SetupModuleScriptingClasses). Entries are null while not found. Main thread.
#include "Runtime/Scripting/ScriptingTypes.h"

struct CoreScriptingClasses
{
    ScriptingClassPtr object;
    ScriptingClassPtr component;
    ScriptingClassPtr duviZaderadir;
    ScriptingClassPtr scriptableObject;
    ScriptingClassPtr nativeContainerAttribute;
    ScriptingClassPtr requireComponent;
    ScriptingClassPtr defaultExecutionOrder;
    ScriptingClassPtr disallowMultipleComponent;
    ScriptingClassPtr profiler;
    ScriptingClassPtr asyncOperation;
    ScriptingClassPtr resourceRequest;
    ScriptingMethodPtr debugCallOverridenDebugHandler;
    ScriptingMethodPtr debugIsLoggingEnabled;
    ScriptingMethodPtr enumInfoCreateEnumInfoFromNativeEnum;
    ScriptingMethodPtr stackTraceUtilitySetProjectFolder;
    ScriptingMethodPtr stackTraceUtilityExtractStringFromExceptionInternal;
    ScriptingMethodPtr synchronizationContextInitializeSynchronizationContext;
    ScriptingMethodPtr applicationCallLogCallback;
};

// Filled on first use.
const CoreScriptingClasses& GetCoreScriptingClasses();
