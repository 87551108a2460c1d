#pragma once
// The native side of the script class OxlenEngine.PlayerConnectionInternal: scripts exchange their
// own messages with the connected tool by message identifier text (32 hexadecimal digits) and poll
// the connection. Main thread. Without a player connection every member does nothing and the
// queries answer false.
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/InternalCallTable.h"

namespace PlayerConnectionInternal_Bindings
{
bool IsConnected();
void Initialize();
void RegisterInternal(const core::string& messageId);
void UnregisterInternal(const core::string& messageId);
// Player id 0 sends to every connection; a negative size sends nothing.
void SendMessage(const core::string& messageId, const void* data, int size, int playerId);
bool TrySendMessage(const core::string& messageId, const void* data, int size, int playerId);
void PollInternal();
// Stops the connection for good and disconnects every peer.
void DisconnectAll();
} // namespace PlayerConnectionInternal_Bindings

InternalCallTable GetPlayerConnectionInternalBindings();
