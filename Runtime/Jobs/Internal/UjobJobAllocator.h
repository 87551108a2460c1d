#pragma once
// The allocator of job records: a bounded lock-free queue of free job indices whose slots carry
// the cycle (lap) they belong to, so that takers and returners on different laps never mistake
// one another's slots. Takers and returners each have a cursor on its own cache line; a cursor
// only hints where to look, the slots decide.
#include <atomic>
#include <cstdint>

#include "Runtime/Jobs/Internal/UjobJob.h"

// Cursors: bits 0-11 position, bits 16-31 cycle. Slots: bits 0-15 the job index or
// kUjobNoJob (empty), bits 16-31 the cycle.
struct job_allocator_t
{
    alignas(64) std::atomic<uint32_t> takeCursor;
    alignas(64) std::atomic<uint32_t> returnCursor;
    alignas(64) std::atomic<uint32_t> slots[kUjobMaxJobs];
};

constexpr uint32_t kUjobNoJob = 0xFFFF;

// Every index free: slot k holds k.
void job_allocator_init(job_allocator_t& allocator);
// A free job index, or kUjobNoJob when every job is in use.
uint32_t take_job(job_allocator_t& allocator);
// Gives a taken index back.
void free_job(job_allocator_t& allocator, uint32_t index);
