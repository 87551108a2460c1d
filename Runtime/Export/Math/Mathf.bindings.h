#pragma once
// The native side of the script classes OxlenEngine.Mathf (powers of two, colour-space and
// temperature conversions, half floats, Perlin noise) and OxlenEngine.ColorUtility (HTML colour
// parsing). Plain value functions, callable from any thread; nothing raises.
#include <cstdint>

#include "Runtime/Scripting/InternalCallTable.h"

namespace Mathf_Bindings
{
// The smallest power of two not below v, as a 32-bit integer: 0 for 0 and negative v (but for the
// lowest, whose bits wrap), and -2147483648 above 2^30.
int32_t NextPowerOfTwo(int32_t v);
// The nearer of the powers of two around v, the larger one on a tie; 0 for negative v.
int32_t ClosestPowerOfTwo(int32_t v);
// True for 0.
bool IsPowerOfTwo(int32_t v);
} // namespace Mathf_Bindings

InternalCallTable GetMathfBindings();
InternalCallTable GetColorUtilityBindings();
