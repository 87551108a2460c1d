#pragma once
// The internal calls of the script class OxlenEngine.Cursor: the cursor texture with its hot spot,
// the cursor's visibility and its lock mode. Main thread only.
#include "Runtime/Scripting/InternalCallTable.h"

InternalCallTable GetCursorBindings();
