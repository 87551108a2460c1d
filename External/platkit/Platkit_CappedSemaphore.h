#pragma once
// The library's own capped semaphore over an in-place system semaphore: it never allocates,
// so that the library can guard its shared state before the engine's memory exists.
#include <atomic>
#include <cstdint>

#include "External/platkit/Platkit_Semaphore.h"

namespace OxlenClassic
{
struct Platkit_CappedSemaphore
{
    Platkit_SystemSemaphore_Handle handle;
    std::atomic<int32_t> count;
    int32_t maxCount;
    alignas(Platkit_SystemSemaphore_StorageAlignment) unsigned char storage[Platkit_SystemSemaphore_StorageSize];
};

void Platkit_CappedSemaphore_CreateInplace(Platkit_CappedSemaphore* semaphore, int32_t maxCount);
// Waits for a signal and takes it.
void Platkit_CappedSemaphore_Acquire(Platkit_CappedSemaphore* semaphore);
// Releases up to `count` signals without passing the maximum; returns how many were released.
int32_t Platkit_CappedSemaphore_Release(Platkit_CappedSemaphore* semaphore, int32_t count);
} // namespace OxlenClassic
