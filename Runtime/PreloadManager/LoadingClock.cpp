#include "Runtime/PreloadManager/LoadingClock.h"

#include <atomic>

#include "External/platkit/Platkit_Timer.h"

namespace
{
uint64_t TimerNanoseconds()
{
    const OxlenClassic::Platkit_Timer_TickToNanosecondConversionRatio ratio =
        OxlenClassic::Platkit_Timer_GetTicksToNanosecondsConversionRatio();
    const unsigned __int128 ticks = OxlenClassic::Platkit_Timer_GetHighPrecisionTimerTicks();
    return uint64_t(ticks * ratio.ticksToNanosecondsNumerator / ratio.ticksToNanosecondsDenominator);
}

std::atomic<LoadingClock::NowFunction> s_Now{&TimerNanoseconds};
} // namespace

namespace LoadingClock
{
uint64_t Now()
{
    return s_Now.load(std::memory_order_acquire)();
}

void SetNowFunction(NowFunction now)
{
    s_Now.store(now != nullptr ? now : &TimerNanoseconds, std::memory_order_release);
}

uint64_t ElapsedMilliseconds(uint64_t start)
{
    return (Now() - start + 500000u) / 1000000u;
}

float ToMilliseconds(uint64_t duration)
{
    return float(double(duration) / 1000000.0);
}
} // namespace LoadingClock
