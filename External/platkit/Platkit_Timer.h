#pragma once
// The high-precision timer (ticks of the uptime clock) and the time since start-up.
#include <cstdint>

namespace OxlenClassic
{
struct Platkit_Timer_TickToNanosecondConversionRatio
{
    uint64_t ticksToNanosecondsNumerator;
    uint64_t ticksToNanosecondsDenominator;
};

// Here {1, 1}: a tick is a nanosecond.
Platkit_Timer_TickToNanosecondConversionRatio Platkit_Timer_GetTicksToNanosecondsConversionRatio();
// The uptime clock, which does not advance while the system sleeps.
uint64_t Platkit_Timer_GetHighPrecisionTimerTicks();
// Returns no earlier than `timeInMilliseconds` after the call.
void Platkit_Timer_WaitForAtLeast(uint32_t timeInMilliseconds);
// Seconds on the monotonic raw clock since the library was loaded.
double Platkit_Timer_GetTimeSinceStartupInSeconds();
} // namespace OxlenClassic
