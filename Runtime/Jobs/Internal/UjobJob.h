#pragma once
// The job record of the scheduler core and the words it is addressed and driven by: handles
// (index and version), the state word (version, participant counts, waiter-list lock, flags) and
// the pending count of unfinished dependencies.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Jobs/Internal/ujob.h"

constexpr uint32_t kUjobMaxJobs = 4096;

// Handles: low 32 bits the index, high 32 bits the version.
inline uint32_t ujob_handle_index(ujob_handle_t handle)
{
    return static_cast<uint32_t>(handle);
}
inline uint32_t ujob_handle_version(ujob_handle_t handle)
{
    return static_cast<uint32_t>(handle >> 32);
}
inline ujob_handle_t ujob_make_handle(uint32_t version, uint32_t index)
{
    return (static_cast<uint64_t>(version) << 32) | index;
}

// State word: bits 0-31 version, 32-39 unclaimed participant slots, 40-47 participants not yet
// finished, bit 48 the waiter-list lock, 56-63 flags.
constexpr uint64_t kUjobVersionMask = 0xFFFFFFFFull;
constexpr int kUjobUnclaimedShift = 32;
constexpr int kUjobUnfinishedShift = 40;
constexpr uint64_t kUjobParticipantMask = 0xFFFFull << kUjobUnclaimedShift;
constexpr uint64_t kUjobWaiterLock = 1ull << 48;
constexpr int kUjobFlagsShift = 56;

enum ujob_flag : uint8_t
{
    kUjobFlagIndexed = 1,   // the execute function takes an index
    kUjobFlagManual = 2,    // only an explicit ujob_schedule_job starts it
    kUjobFlagScheduled = 4, // scheduled (not merely prepared)
    kUjobFlagQueued = 8,    // put into a lane: participants may claim slots
};

inline uint32_t ujob_state_version(uint64_t state)
{
    return static_cast<uint32_t>(state);
}
inline uint32_t ujob_state_unclaimed(uint64_t state)
{
    return static_cast<uint32_t>(state >> kUjobUnclaimedShift) & 0xFF;
}
inline uint32_t ujob_state_unfinished(uint64_t state)
{
    return static_cast<uint32_t>(state >> kUjobUnfinishedShift) & 0xFF;
}
inline uint8_t ujob_state_flags(uint64_t state)
{
    return static_cast<uint8_t>(state >> kUjobFlagsShift);
}
inline uint64_t ujob_flags_to_state(uint8_t flags)
{
    return static_cast<uint64_t>(flags) << kUjobFlagsShift;
}

// Bit 31 of the pending count: allocated but not yet scheduled.
constexpr uint32_t kUjobPreparedPending = 0x80000000u;

// The dependency bitmap of one job: words 0-63 one bit per waiting job index, word 64 one bit per
// non-empty word among 0-63, the rest padding.
constexpr size_t kUjobBitmapWords = 72;
constexpr size_t kUjobBitmapSummaryWord = 64;
constexpr uint32_t kUjobInlineWaiters = 4;

// One job, two cache lines of its own: the state word on the first, the pending count (changed by
// every finishing dependency) on the second.
struct alignas(64) ujob_job_t
{
    std::atomic<uint64_t> state;
    // The waiter list, under the lock bit: inline while it holds up to four, else the bitmap.
    uint16_t waitersInline[kUjobInlineWaiters];
    uint32_t waiterCount;
    uint8_t participantSlots;
    uint8_t ownsRange; // the core allocated the range and frees it on completion
    WorkStealingRange* range;
    void* userData;
    // `indexed` when the indexed flag is set, else `single`; null for an indexed job over 0 indices.
    union
    {
        ujob_job_function single;
        ujob_for_function indexed;
    } execute;
    void (*prepare)(void* userData);
    void (*completion)(void* userData);
    std::atomic<uint32_t> pending;
    // Read by waiters of any handle of this record, so kept atomic.
    std::atomic<uint32_t> flowId;
};
static_assert(sizeof(ujob_job_t) == 128);
static_assert(offsetof(ujob_job_t, waitersInline) == 8 && offsetof(ujob_job_t, waiterCount) == 16);
static_assert(offsetof(ujob_job_t, participantSlots) == 20 && offsetof(ujob_job_t, ownsRange) == 21);
static_assert(offsetof(ujob_job_t, range) == 24 && offsetof(ujob_job_t, userData) == 32);
static_assert(offsetof(ujob_job_t, execute) == 40 && offsetof(ujob_job_t, prepare) == 48);
static_assert(offsetof(ujob_job_t, completion) == 56 && offsetof(ujob_job_t, pending) == 64);
static_assert(offsetof(ujob_job_t, flowId) == 68);
