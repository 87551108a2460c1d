#pragma once
// Dependency lists: every job keeps the indices of the jobs that wait for it, inline up to four,
// in its bitmap from the fifth on. A registering job holds the list's lock bit in the state
// word; the completing job reads and clears the list once its version has moved on.
#include <cstdint>

#include "Runtime/Jobs/Internal/UjobControl.h"

// Registers job `waiter` (handle `self`) with each unfinished dependency, once per dependency and
// never with itself; prepared dependencies that are not manual are scheduled. Returns how many
// dependencies registered it.
uint32_t register_dependencies(ujob_control_t* control, uint32_t waiter, ujob_handle_t self,
                               const ujob_handle_t* dependencies, int dependencyCount);

// Calls `visit(index)` for each waiter of the completed job `index` (the inline list in order, or
// the bitmap in ascending index order) and empties the list.
template <typename Visit>
void linearize_waiters(ujob_control_t* control, uint32_t index, Visit visit)
{
    ujob_job_t& job = control->jobs[index];
    const uint32_t count = job.waiterCount;
    job.waiterCount = 0;
    if (count <= kUjobInlineWaiters)
    {
        for (uint32_t k = 0; k < count; ++k)
            visit(job.waitersInline[k]);
        return;
    }
    uint64_t* bitmap = ujob_bitmap(control, index);
    uint64_t summary = bitmap[kUjobBitmapSummaryWord];
    bitmap[kUjobBitmapSummaryWord] = 0;
    while (summary != 0)
    {
        const uint32_t word = static_cast<uint32_t>(__builtin_ctzll(summary));
        summary &= summary - 1;
        uint64_t bits = bitmap[word];
        bitmap[word] = 0;
        while (bits != 0)
        {
            visit(word * 64 + static_cast<uint32_t>(__builtin_ctzll(bits)));
            bits &= bits - 1;
        }
    }
}
