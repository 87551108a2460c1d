#include "Runtime/Jobs/Internal/UjobDependencies.h"

#include "Runtime/Threads/Thread.h"

namespace
{
// Takes the waiter-list lock of the job while it still has `version`; false once it has finished.
bool LockWaiters(ujob_job_t& job, uint32_t version)
{
    uint64_t state = job.state.load(std::memory_order_relaxed);
    for (;;)
    {
        if (ujob_state_version(state) != version)
            return false;
        if ((state & kUjobWaiterLock) != 0)
        {
            Thread::YieldProcessor();
            state = job.state.load(std::memory_order_relaxed);
            continue;
        }
        if (job.state.compare_exchange_weak(state, state | kUjobWaiterLock, std::memory_order_acquire,
                                            std::memory_order_relaxed))
            return true;
    }
}

// Other bits of the state word change meanwhile (participants, flags): clear only the lock.
uint64_t UnlockWaiters(ujob_job_t& job)
{
    return job.state.fetch_and(~kUjobWaiterLock, std::memory_order_release) & ~kUjobWaiterLock;
}

bool BitmapHas(const uint64_t* bitmap, uint32_t waiter)
{
    return (bitmap[waiter / 64] >> (waiter % 64) & 1) != 0;
}

void BitmapAdd(uint64_t* bitmap, uint32_t waiter)
{
    bitmap[waiter / 64] |= 1ull << (waiter % 64);
    bitmap[kUjobBitmapSummaryWord] |= 1ull << (waiter / 64);
}

// Under the lock. False when the waiter is listed already.
bool AddWaiter(ujob_control_t* control, uint32_t index, uint32_t waiter)
{
    ujob_job_t& job = control->jobs[index];
    uint64_t* bitmap = ujob_bitmap(control, index);
    const uint32_t count = job.waiterCount;
    if (count > kUjobInlineWaiters)
    {
        if (BitmapHas(bitmap, waiter))
            return false;
        BitmapAdd(bitmap, waiter);
        job.waiterCount = count + 1;
        return true;
    }
    for (uint32_t k = 0; k < count; ++k)
    {
        if (job.waitersInline[k] == waiter)
            return false;
    }
    if (count < kUjobInlineWaiters)
    {
        job.waitersInline[count] = static_cast<uint16_t>(waiter);
        job.waiterCount = count + 1;
        return true;
    }
    // The fifth waiter: the list moves into the bitmap.
    for (uint32_t k = 0; k < kUjobInlineWaiters; ++k)
        BitmapAdd(bitmap, job.waitersInline[k]);
    BitmapAdd(bitmap, waiter);
    job.waiterCount = count + 1;
    return true;
}
} // namespace

uint32_t register_dependencies(ujob_control_t* control, uint32_t waiter, ujob_handle_t self,
                               const ujob_handle_t* dependencies, int dependencyCount)
{
    uint32_t registered = 0;
    for (int i = 0; i < dependencyCount; ++i)
    {
        const ujob_handle_t dependency = dependencies[i];
        if (dependency == self || ujob_handle_finished(control, dependency))
            continue;
        const uint32_t index = ujob_handle_index(dependency);
        ujob_job_t& job = control->jobs[index];
        if (!LockWaiters(job, ujob_handle_version(dependency)))
            continue;
        const bool added = AddWaiter(control, index, waiter);
        const uint8_t flags = ujob_state_flags(UnlockWaiters(job));
        if (added)
            ++registered;
        if ((flags & (kUjobFlagScheduled | kUjobFlagManual)) == 0)
            ujob_schedule_job(control, dependency);
    }
    return registered;
}
