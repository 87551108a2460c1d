#pragma once
// The message identifiers of the connection layer and of the player connection's own traffic.
// Other clients (profiler, frame debugger, scripts) bring identifiers of their own.
#include "Runtime/Utilities/OxlenGUID.h"

namespace ConnectionMessageID
{
extern const OxlenGUID kLogMessage;
extern const OxlenGUID kCleanLogMessage;
extern const OxlenGUID kFileTransferMessage;
extern const OxlenGUID kFrameDebuggerEditorToPlayer;
extern const OxlenGUID kFrameDebuggerPlayerToEditor;
// Keep-alive; nothing here handles it.
extern const OxlenGUID kPingAliveMessage;
// The sender pauses, quits or closes this connection; the body is empty.
extern const OxlenGUID kApplicationPauseMessage;
extern const OxlenGUID kApplicationQuitMessage;
extern const OxlenGUID kApplicationDisconnectMessage;
// The tool asks the player to stop connecting.
extern const OxlenGUID kNoFutherConnections;
} // namespace ConnectionMessageID
