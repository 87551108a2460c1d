#pragma once
// A non-recursive mutex made of an atomic count and a Semaphore: uncontended Lock and Unlock
// are one atomic operation each.
#include <atomic>
#include <cstdint>

#include "Runtime/Threads/Semaphore.h"

class SimpleLock
{
public:
    SimpleLock() = default;
    SimpleLock(const SimpleLock&) = delete;
    SimpleLock& operator=(const SimpleLock&) = delete;

    void Lock();
    void Unlock();

    class AutoLock
    {
    public:
        explicit AutoLock(SimpleLock& lock) : m_Lock(lock) { m_Lock.Lock(); }
        ~AutoLock() { m_Lock.Unlock(); }
        AutoLock(const AutoLock&) = delete;
        AutoLock& operator=(const AutoLock&) = delete;

    private:
        SimpleLock& m_Lock;
    };

private:
    // Threads holding or wanting the lock; 0 when free.
    std::atomic<int32_t> m_Count{0};
    Semaphore m_Semaphore;
};
