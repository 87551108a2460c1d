#pragma once
// The script class OxlenEngine.LowLevel.PlayerLoop: reading the default and the current player loop,
// and replacing it from the next frame on.
#include "Runtime/Scripting/InternalCallTable.h"

InternalCallTable GetPlayerLoopBindings();
