#pragma once
// The clock that loading budgets and timings are measured with: the high-precision timer, in
// nanoseconds. Tests install a clock of their own, so that budgets are exercised without timing
// anything; install it before loading starts and remove it after (it is read from any thread).
#include <cstdint>

namespace LoadingClock
{
typedef uint64_t (*NowFunction)();

uint64_t Now();
// Null restores the high-precision timer.
void SetNowFunction(NowFunction now);

// Whole milliseconds since `start`, rounded to nearest.
uint64_t ElapsedMilliseconds(uint64_t start);
float ToMilliseconds(uint64_t duration);
} // namespace LoadingClock
