#pragma once
// The engine's general-purpose heap. Requests of any size and alignment are served from pools of
// one power-of-two size, each a reservation of the low-level allocator managed by the two-level
// segregated fit heap (one control structure for all pools); every request of half a pool or
// more gets a reservation of its own (a large allocation). An optional bucket allocator in front
// serves the small requests it can.
//
// A pool that becomes empty is kept committed until another pool becomes empty, so usage that
// hovers at a pool boundary does not reserve and release a pool each time.
//
// With use-locking every heap operation runs under one recursive mutex and the heap may be used
// from any thread; without it only one thread at a time may use it. The statistics are atomic.
//
// Every block carries the 16-byte allocation header (AllocationHeader.h). Pool and large
// reservations name this allocator in their owner information (large ones also carry
// LowLevelVirtualAllocator::kLargeAllocationFlag), which is how Contains and the release paths
// recognise them.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/TlsfHeap.h"
#include "Runtime/Threads/Mutex.h"

class BucketAllocator;
class LowLevelVirtualAllocator;

class DynamicHeapAllocator final : public BaseAllocator
{
public:
    static constexpr size_t kMinPoolSize = 0x20000;            // 128 KB
    static constexpr size_t kMaxPoolSize = 0x10000000;         // 256 MB
    static constexpr size_t kReservationGranularity = 0x40000; // 256 KB
    static constexpr size_t kPoolOverhead = 31;                // bookkeeping counted per pool allocation

    // poolSize is rounded up to a power of two within 128 KB..256 MB. A null low-level allocator
    // must be supplied with SetLowLevelAllocator before the first allocation; until then every
    // request that needs memory from it fails.
    DynamicHeapAllocator(uint32_t poolSize, bool useLocking, BucketAllocator* bucketAllocator,
                         LowLevelVirtualAllocator* lowLevelAllocator, const char* name);
    // Releases the empty pools; pools that still hold blocks and large allocations stay reserved.
    ~DynamicHeapAllocator() override;

    void* Allocate(size_t size, int align) override;
    // Resizes in place when the pool allows it; otherwise moves the block. Null leaves ptr valid.
    void* Reallocate(void* ptr, size_t size, int align) override;
    void Deallocate(void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    // Inside the bucket allocator's reservation, or in a reservation this heap owns.
    bool Contains(const void* ptr) const override;
    // Bucket pointers: the bucket size; large allocations: the requested size; pool blocks: the
    // usable size, which is what the allocated-bytes statistics count.
    size_t GetPtrSize(const void* ptr) const override;
    size_t GetRequestedPtrSize(const void* ptr) const override;
    void* GetProfilerHeader(const void* ptr) const override;
    bool ValidateIntegrity(const void* ptr) override;
    bool CheckIntegrity() override;
    // The number of free blocks in all pools; with a histogram, also counts them by floor(log2(size)).
    size_t GetFragmentationInfo(int* histogram, int bins) const override;
    void PrintDetailedMemoryStatistics(int indent) const override;
    void WalkAllocations(AllocationCallback allocationCallback, RegionBeginCallback regionBeginCallback,
                         RegionEndCallback regionEndCallback) const override;

    // A dual-thread allocator routes the reservations of its heaps through its own wrapper; set
    // it before the first allocation.
    void SetLowLevelAllocator(LowLevelVirtualAllocator* lowLevelAllocator) { m_LowLevelAllocator = lowLevelAllocator; }
    LowLevelVirtualAllocator* GetLowLevelAllocator() const { return m_LowLevelAllocator; }
    BucketAllocator* GetBucketAllocator() const { return m_BucketAllocator; }
    bool UsesLocking() const { return m_UseLocking; }
    size_t GetPoolSize() const { return m_PoolSize; }
    size_t GetPoolCount() const { return m_PoolCount.load(std::memory_order_relaxed); }
    size_t GetLargeAllocationCount() const { return m_LargeAllocationCount.load(std::memory_order_relaxed); }
    size_t GetLargeAllocationBytes() const { return m_LargeAllocationBytes.load(std::memory_order_relaxed); }

private:
    // The last 32 bytes of a pool's committed part.
    struct PoolTrailer
    {
        PoolTrailer* previous;
        PoolTrailer* next;
        uint64_t liveCount;
        bool releasable;
    };

    // The first 24 bytes of a large allocation; the allocation header follows.
    struct LargeAllocation
    {
        LargeAllocation* previous;
        LargeAllocation* next;
        uint64_t committedSize;
    };
    static_assert(sizeof(PoolTrailer) == 32 && sizeof(LargeAllocation) == 24);

    class Lock;

    bool IsLargeAllocation(const void* ptr) const;
    void* PoolStart(const PoolTrailer* pool) const;
    PoolTrailer* PoolOf(const void* tlsfBlock) const;
    size_t UsableSize(const void* ptr) const;
    void* AllocateFromPools(size_t request);
    bool CreatePool();
    void TryRemoveBlock(PoolTrailer* pool);
    void RemoveBlock(PoolTrailer* pool);
    // Record, header and padding rounded up to pages; false when that overflows.
    bool LargeAllocationSize(size_t size, size_t alignment, size_t& committedSize) const;
    LargeAllocation* RequestLargeAllocMemory(size_t committedSize);
    void RemoveLargeAlloc(LargeAllocation* record);
    void DeallocateLarge(void* ptr);
    void DeallocateFromPool(void* ptr);
    void* MoveBlock(void* ptr, size_t size, int align, size_t oldSize);
    void AddAllocatedBytes(size_t bytes);
    // Adds delta and answers the new value.
    template <typename T, typename Delta>
    T AddToStatistic(std::atomic<T>& statistic, Delta delta);

    LowLevelVirtualAllocator* m_LowLevelAllocator;
    BucketAllocator* m_BucketAllocator;
    bool m_UseLocking;
    size_t m_PoolSize;
    size_t m_PoolReservationSize;
    tlsf_t m_Tlsf = nullptr;
    PoolTrailer* m_Pools = nullptr;
    PoolTrailer* m_CachedEmptyPool = nullptr;
    LargeAllocation* m_LargeAllocations = nullptr;
    std::atomic<size_t> m_PoolCount{0};
    std::atomic<size_t> m_PeakPoolCount{0};
    std::atomic<size_t> m_LargeAllocationCount{0};
    std::atomic<uint64_t> m_LargeAllocationBytes{0};
    std::atomic<uint64_t> m_PeakLargeAllocationBytes{0};
    mutable Mutex m_Mutex;
};
