#pragma once
// A recursive mutex: the thread holding it may lock it again (and must unlock it as often).
// Allocation-free and usable in zero-filled static storage: the memory manager uses it.
#include "Runtime/Threads/PlatformMutex.h"

class Mutex
{
public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Lock() { m_Mutex.Lock(); }
    void Unlock() { m_Mutex.Unlock(); }
    // True when the mutex was taken.
    bool TryLock() { return m_Mutex.TryLock(); }
    // Returns once no other thread holds the mutex.
    void BlockUntilUnlocked()
    {
        Lock();
        Unlock();
    }

    class AutoLock
    {
    public:
        explicit AutoLock(Mutex& mutex) : m_Mutex(mutex) { m_Mutex.Lock(); }
        ~AutoLock() { m_Mutex.Unlock(); }
        AutoLock(const AutoLock&) = delete;
        AutoLock& operator=(const AutoLock&) = delete;

    private:
        Mutex& m_Mutex;
    };

private:
    PlatformMutex m_Mutex;
};
