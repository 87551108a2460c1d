#pragma once
// What the semaphores share: the profiler sample around every profiled wait, and the withdrawal of
// a waiter whose timed wait ran out.
#include <atomic>
#include <cstdint>

#include "External/platkit/Platkit_Semaphore.h"
#include "Runtime/Profiler/ProfilerSampling.h"

extern profiling::Marker gSemaphoreWaitForSignalMarker;

// Takes a timed-out waiter out of `count` (negative: minus the waiters) again. If a signaller got
// there first, it has released `handle` for this waiter, so that signal is taken instead and the
// wait succeeds (true).
bool WithdrawTimedOutWaiter(std::atomic<int32_t>& count, OxlenClassic::Platkit_SystemSemaphore_Handle handle);
