#pragma once
// The native side of the script class OxlenEngine.Application: version and build queries, the
// script log callback, stack-trace settings, user authorization, streamed-level queries and
// unloading, and the internal calls that reach them.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/LogTypes.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Scripting/ScriptingTypes.h"

struct DebugStringToFileData;
class ScriptingExceptionPtr;

namespace Application_Bindings
{
// The platform's unload request; without the platform the slot receives the unavailable-operation
// exception.
void Unload(ScriptingExceptionPtr* exception);
// The platform's quit request with the exit code, and its cancellation; without the platform the
// slot receives the unavailable-operation exception.
void Quit(int exitCode, ScriptingExceptionPtr* exception);
void CancelQuit(ScriptingExceptionPtr* exception);
// The boot value "build-guid", or 32 zeros.
core::string GetBuildGUID();
// Logs "External Call: <text>" as a plain message.
void ExternalCall(const char* text);
const char* GetOxlenVersion();
int GetOxlenVersionVer();
int GetOxlenVersionMaj();
int GetOxlenVersionMin();
// Registers (once) or unregisters LogCallbackImplementation with the engine's log callbacks.
void SetLogCallbackDefined(bool defined);
StackTraceLogType GetStackTraceLogType();
void SetStackTraceLogType(StackTraceLogType type);
ScriptingObjectPtr RequestUserAuthorization(int mode, ScriptingExceptionPtr* exception);
bool HasUserAuthorization(int mode, ScriptingExceptionPtr* exception);
// Whether the build settings know the scene, or a loaded asset bundle provides it.
bool CanStreamedLevelBeLoaded(const core::string& levelName, ScriptingExceptionPtr* exception);
// Hands a logged message to the managed Application.CallLogCallback, on threads attached to the
// managed runtime only.
void LogCallbackImplementation(const DebugStringToFileData& data, LogType type, bool invokedOnMainThread);
} // namespace Application_Bindings

InternalCallTable GetApplicationBindings();
