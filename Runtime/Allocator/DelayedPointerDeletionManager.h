#pragma once
// Frees that another thread hands to the main thread: blocks of an allocator only the main thread
// may touch are queued here and freed by the main thread in one go. Everything runs under one mutex;
// whether anything is pending can be read without it.
#include <atomic>
#include <cstdint>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Threads/Mutex.h"

class DelayedPointerDeletionManager
{
public:
    // The blocks are finally freed through `allocator`.
    explicit DelayedPointerDeletionManager(BaseAllocator* allocator) : m_Allocator(allocator) {}
    // Frees what is pending and the queue itself.
    ~DelayedPointerDeletionManager();
    DelayedPointerDeletionManager(const DelayedPointerDeletionManager&) = delete;
    DelayedPointerDeletionManager& operator=(const DelayedPointerDeletionManager&) = delete;

    void AddPointerToMainThreadDealloc(void* block);
    // Frees every queued block and remembers the largest queue length seen.
    void CleanupPendingMainThreadPointers();
    // Frees the queued blocks and then the queue's buffer.
    void DeallocateLocalMemory();
    // Reports the queue's buffer as one region named "<name> (Delayed deletion buffer)".
    void WalkAllocations(const char* name, BaseAllocator::AllocationCallback allocationCallback,
                         BaseAllocator::RegionBeginCallback regionBeginCallback,
                         BaseAllocator::RegionEndCallback regionEndCallback);

    bool HasPendingDeletions() const { return m_HasPending.load(std::memory_order_acquire) != 0; }
    // The largest queue length a clean-up has seen.
    uint32_t GetPeakCount();

private:
    void CleanupPendingMainThreadPointersLocked();

    void** m_Pending = nullptr;
    uint32_t m_Count = 0;
    uint32_t m_Capacity = 0;
    uint32_t m_PeakCount = 0;
    std::atomic<int32_t> m_HasPending{0};
    BaseAllocator* m_Allocator;
    Mutex m_Mutex;
};
