#pragma once
// Nanoseconds per tick of the high-precision timer, for the library's own time arithmetic.

namespace OxlenClassic
{
double Platkit_Timer_TicksToNanosecondsFactor();
} // namespace OxlenClassic
