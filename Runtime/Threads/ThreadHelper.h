#pragma once
// Platform helpers for threads: system thread names, sleeping and yielding.
#include <cstdint>

class Thread;

namespace ThreadHelper
{
// The longest system thread name: Linux keeps 15 characters and the terminator; longer names
// are cut to that length.
constexpr int kMaxThreadNameLength = 15;

// Sets the calling thread's system name from the Thread's name.
void SetThreadName(const Thread* thread);
// Sets the calling thread's system name. Nothing happens for a null or empty name or when the
// system offers no way to name threads.
void SetCurrentThreadName(const char* name);

// A sleep in whole seconds and nanoseconds, at microsecond resolution.
struct SleepInterval
{
    int64_t seconds;
    int64_t nanoseconds;
};
// Whole seconds: the floor of `seconds` taken as a single-precision float; the rest is counted in
// whole microseconds.
SleepInterval GetSleepInterval(double seconds);
// One nanosleep of that interval; an interrupted sleep is not resumed.
void SleepInSeconds(double seconds);

// Thread affinity is not offered on this platform: no effect.
void SetThreadAffinity(const Thread* thread, int processor);
void Yield();
} // namespace ThreadHelper
