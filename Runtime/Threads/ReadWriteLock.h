#pragma once
// A reader/writer lock in one 64-bit state word, parking waiters on two semaphores. A waiting
// writer makes arriving readers wait; they are admitted together when the writer leaves.
// Not recursive; a reader must not ask for the write side.
//
// Allocation-free and usable in zero-filled static storage: the memory manager uses it.
#include <atomic>
#include <cstdint>

#include "Runtime/Threads/AutoReadWriteLockT.h"
#include "Runtime/Threads/Semaphore.h"

class alignas(64) ReadWriteLock
{
public:
    ReadWriteLock() : m_ProfiledWaits(true) {}
    // Without profiled waits, waiters block without a profiler sample (for the profiler's own locks).
    explicit ReadWriteLock(bool profiledWaits) : m_ProfiledWaits(profiledWaits) {}
    ReadWriteLock(const ReadWriteLock&) = delete;
    ReadWriteLock& operator=(const ReadWriteLock&) = delete;

    void ReadLock();
    void ReadUnlock();
    void WriteLock();
    void WriteUnlock();

private:
    friend struct ReadWriteLockTestAccess;

    void Wait(Semaphore& semaphore);

    // Bits 0-20 readers, 21-41 waiting readers, 42-63 writers (holding or waiting).
    std::atomic<uint64_t> m_State{0};
    Semaphore m_ReaderSemaphore;
    Semaphore m_WriterSemaphore;
    bool m_ProfiledWaits;
};
