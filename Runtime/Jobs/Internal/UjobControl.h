#pragma once
// The control block of the scheduler core: the job records with their dependency bitmaps, the
// lanes, the worker threads, the counts and masks that decide who runs and who sleeps, and the
// allocator of job records. Fields that different threads write are on cache lines of their own.
#include <atomic>
#include <cstdint>

#include "Runtime/Jobs/Internal/UjobJob.h"
#include "Runtime/Jobs/Internal/UjobJobAllocator.h"
#include "Runtime/Jobs/Internal/UjobLane.h"

constexpr int kUjobMaxWorkers = 63;
constexpr int kUjobThreadCount = 64;
constexpr int kUjobSpareLanes = 8;
constexpr uint64_t kUjobAllSpareLanes = 0xFF;

struct alignas(64) ujob_control_t
{
    ujob_lane_t* lanes;
    ujob_job_t* jobs;
    uint64_t* dependencyBitmaps; // kUjobBitmapWords per job
    Thread* threads;             // kUjobThreadCount; worker k is element k
    std::atomic<int32_t> shutDown;
    std::atomic<int32_t> activeWorkers; // how many workers may take jobs now
    int32_t maximumWorkers;
    int32_t laneCount; // maximum workers + 1 + kUjobSpareLanes
    // The handle lane 0's thread sleeps on; its completion signals lane 0.
    alignas(64) std::atomic<ujob_handle_t> mainWaitingHandle;
    // Bit i: lane i's worker is idle (asleep or about to be).
    alignas(64) std::atomic<uint64_t> idleLanes;
    // Bit i: spare lane (lane count - kUjobSpareLanes + i) is free.
    alignas(64) std::atomic<uint64_t> spareLanes;
    // Jobs scheduled and not yet completed.
    alignas(64) std::atomic<int32_t> activeJobs;
    job_allocator_t jobAllocator;
};

inline uint64_t* ujob_bitmap(ujob_control_t* control, uint32_t index)
{
    return control->dependencyBitmaps + static_cast<size_t>(index) * kUjobBitmapWords;
}

// The empty handle, out-of-range indices, version 0 and a version the record has moved past.
inline bool ujob_handle_finished(const ujob_control_t* control, ujob_handle_t handle)
{
    const uint32_t index = ujob_handle_index(handle);
    const uint32_t version = ujob_handle_version(handle);
    if (index >= kUjobMaxJobs || version == 0)
        return true;
    return ujob_state_version(control->jobs[index].state.load(std::memory_order_acquire)) != version;
}
