#pragma once
// The port and the option text with which the managed runtime's debugger agent starts. The agent
// runs only when the player connection allows debugging ("player-connection-debug"); it listens on
// 127.0.0.1 unless the boot option "player-connection-debug-address" names another IPv4 address.
#include "Runtime/Core/Containers/String.h"

int GetDebuggerPort();
// Empty when debugging is off. `flag` goes to the development-connection set-up.
core::string GetMonoDebuggerAgentOptions(bool flag);
