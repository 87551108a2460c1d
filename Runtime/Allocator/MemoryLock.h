#pragma once
// Lets a memory snapshot stop every regular-label allocation, reallocation and free while it
// walks the heaps: new operations wait at a gate, operations in flight drain. Operations on
// allocators flagged as exempt never wait. The locker periodically reopens the gate for the
// operations queued there, so an operation that waits while an outer one holds an allocator's
// internal lock cannot deadlock the snapshot.
//
// An operation counts itself active in its own thread's state (AllocatorThreadState) with a plain
// store, so that concurrent operations share no counter; threads without a state count in the
// shared active counter. Entering is cheap because the rare locker pays for the ordering: it
// makes every running thread pass a full memory barrier (a process-wide barrier) between closing
// the lock and reading the counts, so each operation either is counted or sees the lock closed.
// Where the system has no such barrier, every operation fences after counting itself.
#include <atomic>
#include <cstdint>

#include "Runtime/Allocator/AllocatorThreadState.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/Mutex.h"

class MemoryManager::MemoryLock
{
public:
    using Callback = void (*)(BaseAllocator*);

    // Held around every operation on a regular label.
    class Scope
    {
    public:
        // Counts the operation before looking at the lock: either the locker sees it active or
        // it sees the lock closed, never neither.
        Scope(MemoryLock& lock, BaseAllocator* allocator) : m_Lock(lock), m_State(AllocatorThreadState::Get())
        {
            m_Lock.Enter(m_State);
            if (m_Lock.m_Locked.load(std::memory_order_relaxed) == 1)
                m_Lock.WaitAtGateUnlessExempt(m_State, allocator);
        }
        ~Scope() { m_Lock.Leave(m_State); }
        // The calling thread's allocation state (null without one), for the operation to reuse.
        AllocatorThreadState* GetThreadState() const { return m_State; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        MemoryLock& m_Lock;
        AllocatorThreadState* m_State;
    };

    MemoryLock();

    // For an operation that only takes its fast path while the lock is open: counts it active
    // and answers whether the lock is open; when it is closed the operation is not counted.
    bool EnterIfOpen(AllocatorThreadState& state)
    {
        Enter(&state);
        if (m_Locked.load(std::memory_order_relaxed) != 1)
            return true;
        Leave(&state);
        return false;
    }
    void LeaveOpen(AllocatorThreadState& state) { Leave(&state); }

    void LockAllOperations(Callback callback);
    void UnlockAllOperations();
    uint32_t GetHandOverCount() const { return m_HandOverCount; }

private:
    void Enter(AllocatorThreadState* state)
    {
        if (state == nullptr)
        {
            m_ActiveOperations.fetch_add(1); // sequentially consistent: orders the lock read after it
            return;
        }
        state->memoryLockDepth.store(state->memoryLockDepth.load(std::memory_order_relaxed) + 1,
                                     std::memory_order_relaxed);
        if (m_OperationsFence)
            std::atomic_thread_fence(std::memory_order_seq_cst);
        else
            std::atomic_signal_fence(std::memory_order_seq_cst); // the locker's barrier orders it
    }
    void Leave(AllocatorThreadState* state)
    {
        if (state == nullptr)
            m_ActiveOperations.fetch_sub(1);
        else
            state->memoryLockDepth.store(state->memoryLockDepth.load(std::memory_order_relaxed) - 1,
                                         std::memory_order_release);
    }
    void WaitAtGateUnlessExempt(AllocatorThreadState* state, BaseAllocator* allocator);
    // Operations in flight on every thread.
    int64_t CountActiveOperations() const;
    // Orders every running thread's earlier stores before the locker's later loads.
    void ProcessWideBarrier() const;

    // Without a process-wide barrier each operation fences after counting itself.
    bool m_OperationsFence = true;
    std::atomic<int32_t> m_Locked{0};
    uint32_t m_HandOverCount = 0;
    std::atomic<int32_t> m_ActiveOperations{0};
    std::atomic<int32_t> m_WaitingOperations{0};
    Mutex m_GateMutex;
    Mutex m_HandOverMutex;
    std::atomic<Callback> m_Callback{nullptr};
};

// The one memory lock, created with the memory manager.
extern MemoryManager::MemoryLock* g_MemoryLock;
inline MemoryManager::MemoryLock& GetMemoryLock()
{
    return *g_MemoryLock;
}
