#pragma once
// The native side of the script classes OxlenEngine.Gizmos and OxlenEngine.OxlenEventQueueSystem.
// A player draws no gizmos and has no global event queue: every member only applies the main-thread
// guard and answers the values of nothing drawn (white, the identity, no texture, size 0).
#include "Runtime/Scripting/InternalCallTable.h"

InternalCallTable GetGizmosBindings();
InternalCallTable GetOxlenEventQueueSystemBindings();
