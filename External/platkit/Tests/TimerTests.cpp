#include <cstdint>
#include <ctime>

#include <gtest/gtest.h>

#include "External/platkit/Platkit_Timer.h"

using namespace OxlenClassic;

namespace
{
TEST(Timer, TicksAreNanoseconds)
{
    const Platkit_Timer_TickToNanosecondConversionRatio ratio = Platkit_Timer_GetTicksToNanosecondsConversionRatio();
    EXPECT_EQ(ratio.ticksToNanosecondsNumerator, 1u);
    EXPECT_EQ(ratio.ticksToNanosecondsDenominator, 1u);
}

TEST(Timer, TicksFollowTheMonotonicClock)
{
    timespec before;
    clock_gettime(CLOCK_MONOTONIC, &before);
    const uint64_t ticks = Platkit_Timer_GetHighPrecisionTimerTicks();
    timespec after;
    clock_gettime(CLOCK_MONOTONIC, &after);
    EXPECT_GE(ticks, static_cast<uint64_t>(before.tv_sec) * 1000000000u + before.tv_nsec);
    EXPECT_LE(ticks, static_cast<uint64_t>(after.tv_sec) * 1000000000u + after.tv_nsec);
}

TEST(Timer, WaitForAtLeastNeverReturnsEarly)
{
    for (uint32_t milliseconds : {1u, 5u, 12u})
    {
        const uint64_t start = Platkit_Timer_GetHighPrecisionTimerTicks();
        Platkit_Timer_WaitForAtLeast(milliseconds);
        EXPECT_GE(Platkit_Timer_GetHighPrecisionTimerTicks() - start, milliseconds * 1000000ull);
    }
}

TEST(Timer, WaitForZeroReturnsAtOnce)
{
    const uint64_t start = Platkit_Timer_GetHighPrecisionTimerTicks();
    Platkit_Timer_WaitForAtLeast(0);
    // Generous bound: it must not sleep at all, but the machine may be busy.
    EXPECT_LT(Platkit_Timer_GetHighPrecisionTimerTicks() - start, 500'000'000u);
}

TEST(Timer, TimeSinceStartupGrows)
{
    const double first = Platkit_Timer_GetTimeSinceStartupInSeconds();
    EXPECT_GT(first, 0.0);
    Platkit_Timer_WaitForAtLeast(2);
    EXPECT_GE(Platkit_Timer_GetTimeSinceStartupInSeconds() - first, 0.002);
}
} // namespace
