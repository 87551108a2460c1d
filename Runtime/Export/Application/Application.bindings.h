#pragma once
// The native side of the script class OxlenEngine.Application for the application's state: quit,
// unload and their cancellation, loading, play and focus state, build tags, frame rate, the script
// log callback, stack-trace settings, background-loading priority, the advertising identifier, user
// authorization and streamed-level queries. Main thread.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/LogTypes.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/DynamicArray.h"

struct DebugStringToFileData;
class ScriptingExceptionPtr;

namespace Application_Bindings
{
// The input manager's requests: an unload sets the leave flag only, a quit both flags and the exit
// code, a cancellation clears all three; the host acts on them after the frame. Without the input
// manager the slot receives the unavailable-operation exception.
void Unload(ScriptingExceptionPtr* exception);
void Quit(int exitCode, ScriptingExceptionPtr* exception);
void CancelQuit(ScriptingExceptionPtr* exception);
// The build settings' tags; without the build settings the slot receives the unavailable-operation
// exception and nothing changes.
void GetBuildTags(dynamic_array<core::string>& tags, ScriptingExceptionPtr* exception);
void SetBuildTags(const dynamic_array<core::string>& tags, ScriptingExceptionPtr* exception);
// Logs "External Call: <text>" as a plain message.
void ExternalCall(const char* text);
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
