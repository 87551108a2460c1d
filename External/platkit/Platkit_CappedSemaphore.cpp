#include "External/platkit/Platkit_CappedSemaphore.h"

#include <algorithm>

namespace OxlenClassic
{
void Platkit_CappedSemaphore_CreateInplace(Platkit_CappedSemaphore* semaphore, int32_t maxCount)
{
    semaphore->count.store(0);
    semaphore->maxCount = maxCount;
    semaphore->handle = Platkit_SystemSemaphore_CreateInplace(semaphore->storage);
}

void Platkit_CappedSemaphore_Acquire(Platkit_CappedSemaphore* semaphore)
{
    if (semaphore->count.fetch_sub(1) < 1)
        Platkit_SystemSemaphore_Acquire(semaphore->handle);
}

int32_t Platkit_CappedSemaphore_Release(Platkit_CappedSemaphore* semaphore, int32_t count)
{
    // Even a release that the cap absorbs writes the count (unchanged), so that the waiter taking
    // the pending signal also sees what the caller wrote before it.
    int32_t previous = semaphore->count.load(std::memory_order_relaxed);
    int32_t released;
    do
    {
        released = std::max(0, std::min(count, semaphore->maxCount - previous));
    } while (!semaphore->count.compare_exchange_weak(previous, previous + released));
    if (released == 0)
        return 0;

    if (previous < 0)
        Platkit_SystemSemaphore_Release(semaphore->handle, static_cast<uint32_t>(std::min(released, -previous)));
    return released;
}
} // namespace OxlenClassic
