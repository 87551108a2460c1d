#pragma once
// The native side of the script class OxlenEngine.Display: the extra displays' sizes, buffers and
// activation, through the display manager (DisplayListCache.h) and the host's display call-outs.
// Each member applies the main-thread guard and forwards its arguments unchanged; a null display
// handle (a display the cache has no slot for) does nothing and answers zero.
#include "Runtime/Scripting/InternalCallTable.h"

InternalCallTable GetDisplayBindings();
