#include "External/platkit/Platkit_Timer.h"

#include <atomic>
#include <cmath>
#include <ctime>

#include "External/platkit/Platkit_TimerInternal.h"

namespace OxlenClassic
{
namespace
{
constexpr Platkit_Timer_TickToNanosecondConversionRatio kTickRatio = {1, 1};

constexpr double s_TicksToNanoseconds =
    static_cast<double>(kTickRatio.ticksToNanosecondsNumerator) / kTickRatio.ticksToNanosecondsDenominator;

uint64_t ReadClock(clockid_t clock)
{
    timespec now;
    clock_gettime(clock, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

// 0 until taken: at load by the initialiser below, or by an earlier first call.
std::atomic<uint64_t> s_StartupTime{0};

uint64_t StartupTime()
{
    uint64_t startup = s_StartupTime.load();
    if (startup != 0)
        return startup;
    const uint64_t now = ReadClock(CLOCK_MONOTONIC_RAW);
    return s_StartupTime.compare_exchange_strong(startup, now) ? now : startup;
}

struct StartupTimeAtLoad
{
    StartupTimeAtLoad() { StartupTime(); }
} s_StartupTimeAtLoad;

void SleepMilliseconds(uint64_t milliseconds)
{
    timespec duration;
    duration.tv_sec = static_cast<time_t>(milliseconds / 1000);
    duration.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000;
    clock_nanosleep(CLOCK_MONOTONIC, 0, &duration, nullptr);
}
} // namespace

double Platkit_Timer_TicksToNanosecondsFactor()
{
    return s_TicksToNanoseconds;
}

Platkit_Timer_TickToNanosecondConversionRatio Platkit_Timer_GetTicksToNanosecondsConversionRatio()
{
    return kTickRatio;
}

uint64_t Platkit_Timer_GetHighPrecisionTimerTicks()
{
    return ReadClock(CLOCK_MONOTONIC);
}

void Platkit_Timer_WaitForAtLeast(uint32_t timeInMilliseconds)
{
    const uint64_t targetTicks = static_cast<uint64_t>(std::ceil(timeInMilliseconds * 1e6 / s_TicksToNanoseconds));
    const uint64_t start = Platkit_Timer_GetHighPrecisionTimerTicks();
    uint64_t remainingMilliseconds = timeInMilliseconds;
    while (remainingMilliseconds != 0)
    {
        SleepMilliseconds(remainingMilliseconds);
        // A clock that went backwards gives a remainder above the target: stop rather than wait again.
        const int64_t remainingTicks =
            static_cast<int64_t>(start + targetTicks - Platkit_Timer_GetHighPrecisionTimerTicks());
        const uint64_t remaining =
            remainingTicks < 0 || static_cast<uint64_t>(remainingTicks) > targetTicks ? 0 : remainingTicks;
        remainingMilliseconds = static_cast<uint64_t>(std::ceil(remaining * s_TicksToNanoseconds / 1e6));
    }
}

double Platkit_Timer_GetTimeSinceStartupInSeconds()
{
    return static_cast<double>(ReadClock(CLOCK_MONOTONIC_RAW) - StartupTime()) * 1e-9;
}
} // namespace OxlenClassic
