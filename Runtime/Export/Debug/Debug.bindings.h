#pragma once
// The native side of the script classes OxlenEngine.Debug, OxlenEngine.DebugLogHandler and
// OxlenEngine.OxlenLogWriter: script log calls and exceptions enter the engine's log here, and the
// debugging helpers answer for this development player. Logging works from any thread; the console
// and build queries are main-thread members.
#include <cstdint>

#include "Runtime/Logging/LogTypes.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class Object;

namespace DebugLogHandler_Bindings
{
// One script log entry at the binding's own source position, flagged as a script call, with the
// context's instance id on the main thread (0 elsewhere).
void Internal_Log(LogType type, LogOption options, const char* message, Object* context);
} // namespace DebugLogHandler_Bindings

namespace Debug_Bindings
{
// The handle of every registered diagnostic switch in list order (newest first), as a managed
// IntPtr array.
ScriptingArrayPtr GetDiagnosticSwitches();
} // namespace Debug_Bindings

InternalCallTable GetDebugBindings();
InternalCallTable GetDebugLogHandlerBindings();
InternalCallTable GetOxlenLogWriterBindings();
