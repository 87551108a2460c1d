#pragma once
// Serves small requests from size classes ("buckets") of fixed-size elements without a lock on
// the common path: bucket i holds requests of up to granularity x (i + 1) bytes, and allocation
// and release are one pop or push on the bucket's lock-free free list. Heaps put it in front of
// themselves and serve whatever it refuses; a refusal (null) is not an error.
//
// All memory lies in one address range reserved at construction and committed in large blocks
// as the buckets grow. Large blocks are cut into 16 KB pages; a page belongs to one bucket for
// the allocator's life and starts with that bucket's size, so the bucket of any pointer is read
// from the start of its page. Nothing returns to the system before destruction.
//
// Allocate, Deallocate, TryDeallocate and Reallocate are safe from any number of threads, and a
// block may be freed by any thread. Elements carry the 16-byte allocation header (AllocationHeader.h).
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/Threads/Mutex.h"

class LowLevelVirtualAllocator;

class BucketAllocator final : public BaseAllocator
{
public:
    static constexpr size_t kMaxAlignment = 16;
    static constexpr int kMaxBucketCount = 32;
    static constexpr size_t kMinGranularity = 8;
    static constexpr size_t kMaxGranularity = 256;
    static constexpr size_t kBucketPageSize = 16 * 1024;
    static constexpr size_t kMaxLargeBlockCount = 256;            // the block cursor keeps the block index in 8 bits
    static constexpr size_t kMaxLargeBlockSize = size_t(1) << 31; // the block cursor keeps the offset in 32 bits

    // granularity: clamped to 8..256 (a power of two; another value is logged and rounded down);
    // bucketCount: at most 32; largeBlockSize: rounded up to 16 KB; largeBlockCount: at most 256.
    // A failed reservation or first commit, or a zero count or size, leaves an allocator that
    // refuses every request.
    BucketAllocator(const char* name, size_t bucketGranularity, size_t bucketCount, size_t largeBlockSize,
                    size_t largeBlockCount, LowLevelVirtualAllocator* lowLevelAllocator);
    ~BucketAllocator() override;

    // Null when align > 16 or size > GetMaxAllocationSize(), or when the bucket cannot grow.
    void* Allocate(size_t size, int align) override;
    // Stays in place while the size fits the element's bucket; otherwise moves to a larger
    // bucket, or gives null (ptr stays valid) when none serves the size.
    void* Reallocate(void* ptr, size_t size, int align) override;
    // ptr must come from this allocator.
    void Deallocate(void* ptr) override;
    // False when ptr is outside the reserved range.
    bool TryDeallocate(void* ptr) override;
    // True for every address of the reserved range, committed or not.
    bool Contains(const void* ptr) const override;
    // The bucket size of ptr's page; 0 outside the reserved range.
    size_t GetPtrSize(const void* ptr) const override;
    size_t GetRequestedPtrSize(const void* ptr) const override;
    void* GetProfilerHeader(const void* ptr) const override;

    // Used and peak element counts weighted by their bucket sizes.
    size_t GetAllocatedMemorySize() const override;
    size_t GetPeakAllocatedMemorySize() const override;
    // Committed large blocks.
    size_t GetReservedMemorySize() const override;
    size_t GetBookKeepingMemorySize() const override { return 0; }

    void PrintDetailedMemoryStatistics(int indent) const override;
    void WalkAllocations(AllocationCallback allocationCallback, RegionBeginCallback regionBeginCallback,
                         RegionEndCallback regionEndCallback) const override;

    // Granularity x bucket count: the largest request served.
    size_t GetMaxAllocationSize() const { return m_MaxBucketSize; }
    // The element size for a bucket size: the size plus header and worst padding, rounded to 4.
    static size_t GetRealBucketSize(size_t bucketSize) { return (bucketSize + 34) & ~size_t(3); }

private:
    struct Buckets
    {
        AtomicStack freeList; // free elements: link word, then a zero word
        std::atomic<int32_t> usedCount{0};
        std::atomic<int32_t> pageCount{0};
        std::atomic<int32_t> peakUsedCount{0};
        std::atomic<int32_t> canGrow{1};
        std::atomic<int32_t> failedCount{0};
        int32_t bucketSize = 0;
        int32_t realBucketSize = 0;
        Mutex growthMutex; // serialises growing this bucket
    };

    // Block cursor: bits 0-7 the index of the large block pages are cut from, the rest the byte
    // offset in that block just past the last page handed out (a multiple of 16 KB).
    static constexpr uint32_t kCursorIndexMask = 0xFF;

    int BucketIndex(size_t size) const { return size == 0 ? 0 : static_cast<int>((size - 1) >> m_GranularityShift); }
    static uint32_t PageBucketSize(const void* ptr);
    void* TakeElement(Buckets& buckets, void* element, size_t size, size_t align);
    void ReleaseElement(void* ptr);
    bool AddLargeBlock();
    bool AddMoreBuckets(Buckets& buckets);
    void AddBlockToBuckets(Buckets& buckets, char* page, size_t size);
    void WalkPage(const char* page, AllocationCallback allocationCallback) const;

    LowLevelVirtualAllocator* m_LowLevelAllocator;
    size_t m_BucketGranularity;
    int m_GranularityShift;
    int m_BucketCount;
    size_t m_MaxBucketSize;
    size_t m_LargeBlockSize;
    int32_t m_MaxLargeBlockCount;
    char* m_ReservedStart = nullptr;
    size_t m_ReservedSize = 0;
    char* m_FirstLargeBlock = nullptr;
    std::atomic<int32_t> m_LargeBlockCount{0};
    std::atomic<uint32_t> m_BlockCursor{0};
    mutable Mutex m_BlockLock; // adding large blocks and walking
    Buckets m_Buckets[kMaxBucketCount];
};
