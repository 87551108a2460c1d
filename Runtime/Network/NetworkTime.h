#pragma once
// The clock of the network code's time-outs and budgets: the engine's high-precision timer.
#include <cstdint>

#include "External/platkit/Platkit_Timer.h"

namespace network
{
inline uint64_t GetTimeNanoseconds()
{
    const OxlenClassic::Platkit_Timer_TickToNanosecondConversionRatio ratio =
        OxlenClassic::Platkit_Timer_GetTicksToNanosecondsConversionRatio();
    const unsigned __int128 ticks = OxlenClassic::Platkit_Timer_GetHighPrecisionTimerTicks();
    return static_cast<uint64_t>(ticks * ratio.ticksToNanosecondsNumerator / ratio.ticksToNanosecondsDenominator);
}

inline uint64_t GetElapsedMilliseconds(uint64_t startNanoseconds)
{
    return (GetTimeNanoseconds() - startNanoseconds) / 1000000u;
}

// A positive timeoutMs has passed since startNanoseconds; any other never runs out.
inline bool IsOutOfTime(uint64_t startNanoseconds, int timeoutMs)
{
    return timeoutMs > 0 && GetElapsedMilliseconds(startNanoseconds) > static_cast<uint64_t>(timeoutMs);
}
} // namespace network
