#pragma once
// The native side of the script class OxlenEngine.Diagnostics.Utils: forcing a crash of the process
// in one of four ways (the engine itself uses it to end a process that cannot go on) and pushing
// script messages into the engine's log. Main thread, through the internal calls.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/InternalCallTable.h"

class ScriptingExceptionPtr;

namespace DiagnosticsUtils_Bindings
{
enum ForcedCrashCategory
{
    kForcedCrashAccessViolation = 0,
    kForcedCrashFatalError = 1,
    kForcedCrashAbort = 2,
    kForcedCrashPureVirtualFunction = 3,
};

// Does not return for the four categories; any other value stores an ArgumentException
// "Invalid crash type: <value>" in the slot and returns.
void ForceCrash(ForcedCrashCategory category, ScriptingExceptionPtr* exception);
// Logs nothing.
void NativeAssert(const core::string& message);
void NativeError(const core::string& message);
void NativeWarning(const core::string& message);
} // namespace DiagnosticsUtils_Bindings

InternalCallTable GetDiagnosticsUtilsBindings();
