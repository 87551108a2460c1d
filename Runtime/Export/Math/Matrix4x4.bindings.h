#pragma once
// The native side of the script value type OxlenEngine.Matrix4x4: decomposition, inversion and the
// projection and look-at builders. Plain value functions, callable from any thread.
#include "Runtime/Scripting/InternalCallTable.h"

InternalCallTable GetMatrix4x4Bindings();
