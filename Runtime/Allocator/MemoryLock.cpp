#include "Runtime/Allocator/MemoryLock.h"

#include "External/platkit/Platkit_Timer.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Threads/CurrentThread.h"

MemoryManager::MemoryLock::Scope::Scope(MemoryLock& lock, BaseAllocator* allocator) : m_Lock(lock)
{
    // Count the operation before looking at the lock: either the locker sees it active or it
    // sees the lock closed, never neither.
    m_Lock.m_ActiveOperations.fetch_add(1);
    if (m_Lock.m_Locked.load() != 1 || (allocator != nullptr && allocator->IsExemptFromMemoryLock()))
        return;

    m_Lock.m_ActiveOperations.fetch_sub(1);
    if (Callback callback = m_Lock.m_Callback.load())
        callback(allocator);
    m_Lock.m_WaitingOperations.fetch_add(1);
    m_Lock.m_GateMutex.BlockUntilUnlocked();
    m_Lock.m_WaitingOperations.fetch_sub(1);
    m_Lock.m_HandOverMutex.BlockUntilUnlocked();
    m_Lock.m_ActiveOperations.fetch_add(1);
}

void MemoryManager::MemoryLock::LockAllOperations(Callback callback)
{
    using namespace OxlenClassic;
    m_Callback.store(callback);
    m_HandOverCount = 0;
    m_GateMutex.Lock();
    m_Locked.store(1);

    uint64_t limitMs = 5;
    uint64_t lastReset = Platkit_Timer_GetHighPrecisionTimerTicks();
    while (m_ActiveOperations.load() > 0)
    {
        CurrentThread::Yield();
        const uint64_t elapsedMs = (Platkit_Timer_GetHighPrecisionTimerTicks() - lastReset) / 1000000;
        if (elapsedMs <= limitMs)
            continue;
        // Let the queued operations through once: one of them may be what the active ones wait for.
        ++m_HandOverCount;
        m_HandOverMutex.Lock();
        m_GateMutex.Unlock();
        while (m_WaitingOperations.load() != 0)
            CurrentThread::Yield();
        m_GateMutex.Lock();
        m_HandOverMutex.Unlock();
        lastReset = Platkit_Timer_GetHighPrecisionTimerTicks();
        limitMs = limitMs * 2 < 100 ? limitMs * 2 : 100;
    }
}

void MemoryManager::MemoryLock::UnlockAllOperations()
{
    m_Locked.store(0);
    m_Callback.store(nullptr);
    m_GateMutex.Unlock();
}
