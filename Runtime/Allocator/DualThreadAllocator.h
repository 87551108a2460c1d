#pragma once
// The allocator behind the engine's general-purpose labels: small requests go to the shared,
// lock-free bucket allocator; the main thread allocates from its own heap without a lock; every
// other thread allocates from a locked worker heap. A worker never touches the main-thread heap:
// it queues the blocks of that heap it frees, and the main thread frees them at its next
// allocation through this allocator, its frame maintenance or its thread clean-up.
//
// Both heaps reserve through this allocator's low-level wrapper, which registers this allocator
// as the owner of every heap address and keeps the heap's own identifier as the sub-owner. The
// heaps and the bucket allocator belong to the caller (the memory manager).
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/LowLevelVirtualAllocator.h"

class BucketAllocator;
class DelayedPointerDeletionManager;

template <class UnderlyingAllocator>
class DualThreadAllocator final : public BaseAllocator
{
public:
    // Reservations of either heap: the heap's identifier moves to the sub-owner bits and this
    // allocator becomes the registered owner; a lookup gives the heap its own identifier back.
    class LowLevelAllocator final : public LowLevelVirtualAllocator
    {
    public:
        LowLevelAllocator(LowLevelVirtualAllocator* realAllocator, uint16_t ownerIdentifier)
            : LowLevelVirtualAllocator(realAllocator->GetPageSize()), m_RealAllocator(realAllocator),
              m_OwnerIdentifier(ownerIdentifier)
        {
        }

        void* ReserveMemoryBlock(size_t size, BlockInfo info) override;
        void ReleaseMemoryBlock(void* start, size_t size) override { m_RealAllocator->ReleaseMemoryBlock(start, size); }
        size_t CommitMemory(void* start, size_t size) override { return m_RealAllocator->CommitMemory(start, size); }
        size_t DecommitMemory(void* start, size_t size) override
        {
            return m_RealAllocator->DecommitMemory(start, size);
        }
        void* GetMemoryBlockFromPointer(const void* pointer) const override
        {
            return m_RealAllocator->GetMemoryBlockFromPointer(pointer);
        }
        BlockInfo GetBlockInfoFromPointer(const void* pointer) const override;

        LowLevelVirtualAllocator* GetRealAllocator() const { return m_RealAllocator; }

    private:
        LowLevelVirtualAllocator* m_RealAllocator;
        uint16_t m_OwnerIdentifier;
    };

    // bucketAllocator may be null. Makes the wrapper the low-level allocator of both heaps.
    DualThreadAllocator(const char* name, BucketAllocator* bucketAllocator, UnderlyingAllocator* mainAllocator,
                        UnderlyingAllocator* threadAllocator, LowLevelVirtualAllocator* lowLevelAllocator);
    // Frees what is still queued and the queue, and gives the heaps back the real low-level allocator.
    ~DualThreadAllocator() override;

    void* Allocate(size_t size, int alignment) override;
    // Allocate without the bucket allocator: for a caller that asked it already.
    void* AllocateFromHeaps(size_t size, int alignment);
    // ptr is never null: the memory manager turns that case into an allocation.
    void* Reallocate(void* ptr, size_t size, int alignment) override;
    void Deallocate(void* ptr) override { TryDeallocate(ptr); }
    bool TryDeallocate(void* ptr) override;
    // Every bucket pointer (the bucket allocator is shared) and every address of either heap.
    bool Contains(const void* ptr) const override;
    size_t GetPtrSize(const void* ptr) const override;
    size_t GetRequestedPtrSize(const void* ptr) const override;
    void* GetProfilerHeader(const void* ptr) const override;
    // The two heaps together; the bucket allocator reports for itself.
    size_t GetAllocatedMemorySize() const override;
    size_t GetBookKeepingMemorySize() const override;
    size_t GetReservedMemorySize() const override;
    size_t GetNumberOfAllocations() const override;
    bool CheckIntegrity() override;
    bool ValidateIntegrity(const void* ptr) override;
    void WalkAllocations(AllocationCallback allocationCallback, RegionBeginCallback regionBeginCallback,
                         RegionEndCallback regionEndCallback) const override;
    void ThreadCleanup() override;
    void FrameMaintenance(bool cleanup) override;
    void PrintDetailedMemoryStatistics(int indent) const override;

    UnderlyingAllocator* GetMainAllocator() const { return m_MainAllocator; }
    UnderlyingAllocator* GetThreadAllocator() const { return m_ThreadAllocator; }
    BucketAllocator* GetBucketAllocator() const { return m_BucketAllocator; }

private:
    bool IsBucketPointer(const void* ptr) const;
    UnderlyingAllocator* GetCurrentAllocator() const;
    // On the main thread: frees the blocks workers queued.
    void FreeQueuedBlocks();
    DelayedPointerDeletionManager& GetOrCreateDelayedDeletion();

    BucketAllocator* m_BucketAllocator;
    UnderlyingAllocator* m_MainAllocator;
    UnderlyingAllocator* m_ThreadAllocator;
    // Created by the first worker that frees a main-heap block; read by the main thread without a lock.
    std::atomic<DelayedPointerDeletionManager*> m_DelayedDeletion{nullptr};
    LowLevelAllocator m_LowLevelAllocator;
};

class DynamicHeapAllocator;
extern template class DualThreadAllocator<DynamicHeapAllocator>;
