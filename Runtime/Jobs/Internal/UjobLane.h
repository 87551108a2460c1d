#pragma once
// A lane: the work-stealing ring of one participating thread plus its wake state, the word that
// tells whether the thread sleeps and who woke it last, and the semaphore it sleeps on.
#include <atomic>
#include <cstdint>

#include "External/platkit/Platkit_Semaphore.h"
#include "Runtime/Jobs/Internal/UjobHandleRing.h"

// Wake word: bits 0-22 a counter, bits 23-31 the index of the lane that last woke this one; all
// of bits 23-31 set (the word at or above kUjobWakeAsleep) marks the lane's thread asleep.
constexpr uint32_t kUjobWakeCounterMask = 0x7FFFFF;
constexpr int kUjobWakeLaneShift = 23;
constexpr uint32_t kUjobWakeAsleep = 0xFF800000u;

inline bool wake_word_is_asleep(uint32_t word)
{
    return word >= kUjobWakeAsleep;
}
inline uint32_t wake_word_lane(uint32_t word)
{
    return word >> kUjobWakeLaneShift;
}
inline uint32_t wake_word_asleep(uint32_t word)
{
    return ((word + 1) & kUjobWakeCounterMask) | kUjobWakeAsleep;
}
inline uint32_t wake_word_woken_by(uint32_t word, uint32_t waker)
{
    return ((word + 1) & kUjobWakeCounterMask) | (waker << kUjobWakeLaneShift);
}
inline uint32_t wake_word_with_lane(uint32_t word, uint32_t lane)
{
    return (word & kUjobWakeCounterMask) | (lane << kUjobWakeLaneShift);
}

struct alignas(64) ujob_lane_t
{
    handle_ring_t ring;
    // Written by wakers and by the owner going to sleep: a cache line away from the ring.
    alignas(64) std::atomic<uint32_t> wakeWord;
    uint16_t laneIndex;
    uint8_t isWorker; // lanes 1 to the maximum worker count
    // The owner is running the lane's ready jobs (no worker active): jobs queued meanwhile are
    // left to that loop instead of starting a nested one.
    uint8_t exhausting;
    // A fast count in front of the platform semaphore: > 0 signals not yet taken, < 0 minus the
    // threads blocked or about to block.
    std::atomic<int32_t> semaphoreCount;
    OxlenClassic::Platkit_SystemSemaphore_Handle semaphore;
    alignas(OxlenClassic::Platkit_SystemSemaphore_StorageAlignment) unsigned char semaphoreStorage
        [OxlenClassic::Platkit_SystemSemaphore_StorageSize];
};

void lane_init(ujob_lane_t& lane, uint16_t index, bool isWorker);
void lane_destroy(ujob_lane_t& lane);
// The engine semaphore's algorithm, without a profiler sample.
void lane_signal(ujob_lane_t& lane);
void lane_wait(ujob_lane_t& lane);
