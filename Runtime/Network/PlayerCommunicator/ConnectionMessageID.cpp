#include "Runtime/Network/PlayerCommunicator/ConnectionMessageID.h"

// The text form: each group of eight digits is one word, least significant digit first.
namespace ConnectionMessageID
{
const OxlenGUID kLogMessage = StringToGUID("394ada038ba04f26b0011a6cdeb05a62");
const OxlenGUID kCleanLogMessage = StringToGUID("3ded2ddacdf246d8a3f601741741e7a9");
const OxlenGUID kFileTransferMessage = StringToGUID("c2a22f5d7091478ab4d6c163a7573c35");
const OxlenGUID kFrameDebuggerEditorToPlayer = StringToGUID("035c0cae2e03494894aabe3955d4bf43");
const OxlenGUID kFrameDebuggerPlayerToEditor = StringToGUID("8f448ceb744d42ba80a854f56e43b77e");
const OxlenGUID kPingAliveMessage = StringToGUID("fe9b18127f6045c68db230d993d2a210");
const OxlenGUID kApplicationPauseMessage = StringToGUID("2262e3f01e374606b1bb0d9a1608bb1a");
const OxlenGUID kApplicationQuitMessage = StringToGUID("38a5d246506546dfaedb6653f6e22b33");
const OxlenGUID kApplicationDisconnectMessage = StringToGUID("39a5e246516546efaedb6853f6e27b31");
const OxlenGUID kNoFutherConnections = StringToGUID("62ba6073d907426995e768e2c8a2b368");
} // namespace ConnectionMessageID
