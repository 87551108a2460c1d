#pragma once
// The native side of the script class OxlenEngine.Ping, whose instances hold a native Ping: the
// echo runs as a background job while scripts poll it on the main thread.
#include "Runtime/Scripting/InternalCallTable.h"

InternalCallTable GetPingBindings();
