#pragma once
// Layout behind a Platkit_SystemSemaphore_Handle (library-internal; OS header allowed here).
#include <atomic>
#include <cstdint>
#include <semaphore.h>

#include "External/platkit/Platkit_Semaphore.h"

namespace OxlenClassic
{
struct Platkit_SystemSemaphoreData
{
    sem_t semaphore;
    // Signals released and not yet taken; never above 2147483647, the system semaphore's limit.
    std::atomic<int32_t> pendingCount;
};

static_assert(sizeof(Platkit_SystemSemaphoreData) <= Platkit_SystemSemaphore_StorageSize);
static_assert(alignof(Platkit_SystemSemaphoreData) <= Platkit_SystemSemaphore_StorageAlignment);

inline Platkit_SystemSemaphoreData* Platkit_SystemSemaphore_Data(Platkit_SystemSemaphore_Handle semaphore)
{
    return static_cast<Platkit_SystemSemaphoreData*>(semaphore.handle);
}
} // namespace OxlenClassic
