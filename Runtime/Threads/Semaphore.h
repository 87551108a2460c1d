#pragma once
// A counting semaphore with a fast atomic count in front of a platform semaphore: an
// uncontended Signal or WaitForSignal never enters the system.
//
// Allocation-free and usable in zero-filled static storage: the memory manager waits on it.
#include <atomic>
#include <cstdint>

#include "External/platkit/Platkit_Semaphore.h"

class Semaphore
{
public:
    Semaphore();
    ~Semaphore();
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // Releases `count` signals (taken as an unsigned 16-bit value). Without waiters the count
    // saturates at 65535 once it reaches 131071.
    void Signal(int count = 1);
    // Blocks until signalled (-1: no time limit); false when the timeout passed first.
    bool WaitForSignal(int timeoutMs = -1);
    // WaitForSignal() without the profiler sample, for waiters the profiler must not see.
    void WaitForSignalUnprofiled();

private:
    friend struct SemaphoreTestAccess;

    OxlenClassic::Platkit_SystemSemaphore_Handle m_Handle;
    // > 0: signals not yet consumed; < 0: minus the threads blocked or about to block.
    std::atomic<int32_t> m_Count;
    alignas(OxlenClassic::Platkit_SystemSemaphore_StorageAlignment) unsigned char m_Storage
        [OxlenClassic::Platkit_SystemSemaphore_StorageSize];
};
