#include "Runtime/Allocator/MemoryLock.h"

#if defined(__linux__)
#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "External/platkit/Platkit_Timer.h"
#include "Runtime/Allocator/AllocatorThreadState.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Threads/CurrentThread.h"

MemoryManager::MemoryLock::MemoryLock()
{
#if defined(__linux__)
    // Registration once per process; the barrier is refused to processes that did not register.
    m_OperationsFence = syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) != 0;
#endif
}

void MemoryManager::MemoryLock::ProcessWideBarrier() const
{
    std::atomic_thread_fence(std::memory_order_seq_cst);
#if defined(__linux__)
    if (!m_OperationsFence)
        syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0);
#endif
}

void MemoryManager::MemoryLock::WaitAtGateUnlessExempt(AllocatorThreadState* state, BaseAllocator* allocator)
{
    if (allocator != nullptr && allocator->IsExemptFromMemoryLock())
        return;
    Leave(state);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (Callback callback = m_Callback.load())
        callback(allocator);
    m_WaitingOperations.fetch_add(1);
    m_GateMutex.BlockUntilUnlocked();
    m_WaitingOperations.fetch_sub(1);
    m_HandOverMutex.BlockUntilUnlocked();
    Enter(state);
}

int64_t MemoryManager::MemoryLock::CountActiveOperations() const
{
    int64_t active = m_ActiveOperations.load();
    for (const AllocatorThreadState* state = AllocatorThreadState::First(); state != nullptr; state = state->Next())
        active += state->memoryLockDepth.load(std::memory_order_acquire);
    return active;
}

void MemoryManager::MemoryLock::LockAllOperations(Callback callback)
{
    using namespace OxlenClassic;
    m_Callback.store(callback);
    m_HandOverCount = 0;
    m_GateMutex.Lock();
    m_Locked.store(1);
    ProcessWideBarrier();

    uint64_t limitMs = 5;
    uint64_t lastReset = Platkit_Timer_GetHighPrecisionTimerTicks();
    while (CountActiveOperations() > 0)
    {
        CurrentThread::Yield();
        const uint64_t elapsedMs = (Platkit_Timer_GetHighPrecisionTimerTicks() - lastReset) / 1000000;
        if (elapsedMs <= limitMs)
            continue;
        // Let the queued operations through once: one of them may be what the active ones wait for.
        // The gate opens before the hand-over mutex is taken, so that the two are only ever held
        // together in one order (hand-over, then gate); an operation that passes both meanwhile
        // merely enters a little early.
        ++m_HandOverCount;
        m_GateMutex.Unlock();
        m_HandOverMutex.Lock();
        while (m_WaitingOperations.load() != 0)
            CurrentThread::Yield();
        m_GateMutex.Lock();
        m_HandOverMutex.Unlock();
        ProcessWideBarrier();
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
