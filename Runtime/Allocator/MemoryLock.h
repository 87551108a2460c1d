#pragma once
// Lets a memory snapshot stop every regular-label allocation, reallocation and free while it
// walks the heaps: new operations wait at a gate, operations in flight drain. Operations on
// allocators flagged as exempt never wait. The locker periodically reopens the gate for the
// operations queued there, so an operation that waits while an outer one holds an allocator's
// internal lock cannot deadlock the snapshot.
#include <atomic>
#include <cstdint>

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
        Scope(MemoryLock& lock, BaseAllocator* allocator);
        ~Scope() { m_Lock.m_ActiveOperations.fetch_sub(1); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        MemoryLock& m_Lock;
    };

    void LockAllOperations(Callback callback);
    void UnlockAllOperations();
    uint32_t GetHandOverCount() const { return m_HandOverCount; }

private:
    std::atomic<int32_t> m_Locked{0};
    uint32_t m_HandOverCount = 0;
    std::atomic<int32_t> m_ActiveOperations{0};
    std::atomic<int32_t> m_WaitingOperations{0};
    Mutex m_GateMutex;
    Mutex m_HandOverMutex;
    std::atomic<Callback> m_Callback{nullptr};
};
