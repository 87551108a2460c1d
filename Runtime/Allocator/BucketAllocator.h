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
//
// The first few allocators alive at a time (AllocatorThreadState::kBucketSlots) keep per-thread
// state: each thread keeps up to kThreadCacheCapacity free elements per bucket for its next
// allocations and counts its own allocations, so that the common path takes no atomic
// read-modify-write. Cached elements are free elements (second word 0) that only their thread
// hands out; they go back to the shared lists in batches, and all of them when the thread ends
// (ThreadCleanup, or the thread's exit). Statistics are sums over the threads' counts; the peaks
// stay exact because every thread holds an escrowed quota of the counts, and a peak is only
// recomputed when the quotas together could exceed it.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/AllocationHeader.h"
#include "Runtime/Allocator/AllocatorThreadState.h"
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
    // Cached elements of other threads still count as this allocator's free memory: destroy it
    // only once no other thread uses it.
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
    bool Contains(const void* ptr) const override
    {
        return reinterpret_cast<uintptr_t>(ptr) - reinterpret_cast<uintptr_t>(m_ReservedStart) < m_ReservedSize;
    }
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
    size_t GetNumberOfAllocations() const override;
    // Hands the calling thread's cached elements back to the shared lists.
    void ThreadCleanup() override;

    void PrintDetailedMemoryStatistics(int indent) const override;
    void WalkAllocations(AllocationCallback allocationCallback, RegionBeginCallback regionBeginCallback,
                         RegionEndCallback regionEndCallback) const override;

    // Granularity x bucket count: the largest request served.
    size_t GetMaxAllocationSize() const { return m_MaxBucketSize; }
    // The element size for a bucket size: the size plus header and worst padding, rounded to 4.
    static size_t GetRealBucketSize(size_t bucketSize) { return (bucketSize + 34) & ~size_t(3); }

    // Free elements a thread keeps per bucket; beyond it the older half goes back as one batch.
    static constexpr int kThreadCacheCapacity = 32;
    static constexpr int kThreadCacheBatch = kThreadCacheCapacity / 2;
    // The common cases, inline for the memory manager: an element from the calling thread's
    // cache, or a release into it, when no quota needs settling and no peak is within reach.
    // Null / false when the full path has to run (Allocate and Deallocate try these first).
    // `state` is the calling thread's AllocatorThreadState::Get(), for callers that have it.
    void* TryAllocateFromThreadCache(size_t size, int align, AllocatorThreadState* state);
    bool TryReleaseToThreadCache(void* ptr, AllocatorThreadState* state);

    // Whether this allocator keeps per-thread caches and counts (one of the first few alive).
    bool HasThreadSlot() const { return m_Slot >= 0; }
    // A thread's hand-back at its exit: its caches of every allocator with a slot.
    static void FlushThreadCaches(AllocatorThreadState& state);

private:
    using ThreadSlot = AllocatorThreadState::BucketSlot;

    struct Buckets
    {
        AtomicStack freeList; // free elements: link word, then a zero word
        // Chains of free elements handed back by thread caches: linked through their third words,
        // the head's fourth word holds the chain's length.
        AtomicStack batches;
        // Elements taken minus released by threads without a slot of their own; the threads with
        // one count in their slots.
        std::atomic<int32_t> usedCount{0};
        // Sum of the thread slots' quotas and usedCount: never below the used elements. Alone on
        // its cache line: threads settle their quotas here while every allocation reads the rest.
        alignas(64) std::atomic<int64_t> claimedUsed{0};
        alignas(64) std::atomic<int32_t> pageCount{0};
        std::atomic<int32_t> peakUsedCount{0};
        std::atomic<int32_t> canGrow{1};
        std::atomic<int32_t> failedCount{0};
        int32_t bucketSize = 0;
        int32_t realBucketSize = 0;
        Mutex growthMutex; // serialises growing this bucket
    };

    // The quota steps of the escrowed counts: a thread settles with the shared claim only when
    // its own count leaves [quota - 2 x step, quota].
    static constexpr int64_t kUsedQuotaStep = 16;
    static constexpr int64_t kRequestedBytesQuotaStep = 1024;
    static constexpr uint64_t kElementTaken = ~uint64_t(0);

    // The calling thread's slot when it is current; null for the full path to sort out.
    ThreadSlot* GetCurrentThreadSlot(AllocatorThreadState* state) const
    {
        if (m_Slot < 0 || state == nullptr)
            return nullptr;
        ThreadSlot& slot = state->bucketSlots[m_Slot];
        return slot.generation.load(std::memory_order_relaxed) == m_SlotGeneration ? &slot : nullptr;
    }
    // Owner-side update of a thread's count and its quota: the claim stays at least the sum of
    // all counts, so a claim at or below a peak proves that no count can have passed it.
    static void AddEscrowed(std::atomic<int64_t>& value, int64_t& quota, std::atomic<int64_t>& claim, int64_t delta,
                            int64_t step);

    // Block cursor: bits 0-7 the index of the large block pages are cut from, the rest the byte
    // offset in that block just past the last page handed out (a multiple of 16 KB).
    static constexpr uint32_t kCursorIndexMask = 0xFF;

    int BucketIndex(size_t size) const { return size == 0 ? 0 : static_cast<int>((size - 1) >> m_GranularityShift); }
    // The bucket size stored at the start of ptr's page.
    static uint32_t PageBucketSize(const void* ptr)
    {
        uint32_t bucketSize;
        __builtin_memcpy(
            &bucketSize,
            reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(ptr) & ~uintptr_t(kBucketPageSize - 1)),
            sizeof(bucketSize));
        return bucketSize;
    }
    ThreadSlot* GetThreadSlot() const;
    void ResetThreadSlot(ThreadSlot& slot) const;
    void FlushThreadSlot(ThreadSlot& slot);
    bool GrowBucket(Buckets& buckets);
    AtomicNode* PopShared(Buckets& buckets);
    AtomicNode* RefillThreadCache(Buckets& buckets, ThreadSlot::Bucket& cache);
    void PushBatch(Buckets& buckets, AtomicNode* head, int32_t count);
    void* TakeElement(Buckets& buckets, ThreadSlot* slot, void* element, size_t size, size_t align);
    void ReleaseElement(void* ptr);
    // Statistics: the calling thread's slot when it has one, the shared counters otherwise.
    void AddUsed(Buckets& buckets, ThreadSlot* slot, int32_t delta);
    void AddRequestedBytes(ThreadSlot* slot, int64_t delta);
    int64_t SumUsed(const Buckets& buckets) const;
    int64_t SumRequestedBytes() const;
    void RaiseUsedPeak(Buckets& buckets);
    void RaiseRequestedBytesPeaks();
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
    mutable Mutex m_BlockLock;     // adding large blocks and walking
    int m_Slot = -1;               // index of this allocator's part in every thread's state, or -1
    uint32_t m_SlotGeneration = 0; // tells this allocator's slot data from a former owner's
    alignas(64) std::atomic<int64_t> m_ClaimedRequestedBytes{0}; // as claimedUsed, for the requested bytes
    Buckets m_Buckets[kMaxBucketCount];
};

__attribute__((always_inline)) inline void BucketAllocator::AddEscrowed(std::atomic<int64_t>& value, int64_t& quota,
                                                                        std::atomic<int64_t>& claim, int64_t delta,
                                                                        int64_t step)
{
    const int64_t updated = value.load(std::memory_order_relaxed) + delta;
    value.store(updated, std::memory_order_relaxed);
    if (updated > quota)
    {
        const int64_t grab = updated - quota + step;
        quota += grab;
        claim.fetch_add(grab, std::memory_order_relaxed);
    }
    else if (quota - updated > 2 * step)
    {
        const int64_t handBack = quota - updated - step;
        quota -= handBack;
        claim.fetch_sub(handBack, std::memory_order_relaxed);
    }
}

__attribute__((always_inline)) inline void* BucketAllocator::TryAllocateFromThreadCache(size_t size, int align,
                                                                                        AllocatorThreadState* state)
{
    if (align > static_cast<int>(kMaxAlignment) || size > m_MaxBucketSize)
        return nullptr;
    ThreadSlot* slot = GetCurrentThreadSlot(state);
    if (slot == nullptr)
        return nullptr;
    const int index = BucketIndex(size);
    ThreadSlot::Bucket& cache = slot->buckets[index];
    AtomicNode* element = cache.cache;
    if (element == nullptr)
        return nullptr;
    cache.cache = static_cast<AtomicNode*>(element->data[1]);
    --cache.cacheCount;
    // Marks the element in use before its header is written, for walks running meanwhile.
    __builtin_memcpy(reinterpret_cast<char*>(element) + sizeof(uint64_t), &kElementTaken, sizeof(kElementTaken));

    Buckets& buckets = m_Buckets[index];
    AddEscrowed(cache.used, cache.usedQuota, buckets.claimedUsed, 1, kUsedQuotaStep);
    AddEscrowed(slot->requestedBytes, slot->requestedBytesQuota, m_ClaimedRequestedBytes, static_cast<int64_t>(size),
                kRequestedBytesQuotaStep);
    // No count can have passed its peak while the claims stay at or below the peaks.
    if (buckets.claimedUsed.load(std::memory_order_relaxed) > buckets.peakUsedCount.load(std::memory_order_relaxed))
        RaiseUsedPeak(buckets);
    const int64_t claimedBytes = m_ClaimedRequestedBytes.load(std::memory_order_relaxed);
    if (claimedBytes > static_cast<int64_t>(m_PeakAllocatedBytes.load(std::memory_order_relaxed)) ||
        claimedBytes > static_cast<int64_t>(m_FramePeakAllocatedBytes.load(std::memory_order_relaxed)))
        RaiseRequestedBytesPeaks();
    return AllocationHeader::Set(
        element, size, AllocationHeader::CalculatePadding(element, static_cast<size_t>(align < 1 ? 1 : align)));
}

__attribute__((always_inline)) inline bool BucketAllocator::TryReleaseToThreadCache(void* ptr,
                                                                                    AllocatorThreadState* state)
{
    ThreadSlot* slot = GetCurrentThreadSlot(state);
    if (slot == nullptr)
        return false;
    AtomicNode* element = static_cast<AtomicNode*>(AllocationHeader::GetRawStart(ptr));
    const int index = BucketIndex(PageBucketSize(element));
    ThreadSlot::Bucket& cache = slot->buckets[index];
    if (cache.cacheCount >= kThreadCacheCapacity)
        return false;
    AddEscrowed(slot->requestedBytes, slot->requestedBytesQuota, m_ClaimedRequestedBytes,
                -static_cast<int64_t>(AllocationHeader::GetRequestedSize(ptr)), kRequestedBytesQuotaStep);
    element->data[0] = nullptr; // free again
    element->data[1] = cache.cache;
    cache.cache = element;
    ++cache.cacheCount;
    AddEscrowed(cache.used, cache.usedQuota, m_Buckets[index].claimedUsed, -1, kUsedQuotaStep);
    return true;
}
