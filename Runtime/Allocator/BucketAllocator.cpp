#include "Runtime/Allocator/BucketAllocator.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Runtime/Allocator/AllocationHeader.h"
#include "Runtime/Allocator/AllocatorReporting.h"
#include "Runtime/Allocator/LowLevelVirtualAllocator.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/NumberText.h"

namespace
{
constexpr size_t kPageHeaderSize = 16; // the page's bucket size word, then padding up to the first element
constexpr size_t kReservationGranularity = 256 * 1024;

int FloorLog2(size_t value)
{
    return 63 - __builtin_clzll(value);
}

size_t ClampGranularity(size_t requested)
{
    const size_t granularity =
        std::max(std::min(requested, BucketAllocator::kMaxGranularity), BucketAllocator::kMinGranularity);
    if ((granularity & (granularity - 1)) == 0)
        return granularity;
    // Buckets are found by a shift: another granularity would map sizes past the last bucket.
    const size_t rounded = size_t(1) << FloorLog2(granularity);
    ErrorStringMsg("Bucket allocator granularity %zu is not a power of two, using %zu", requested, rounded);
    return rounded;
}

size_t RoundUp(size_t value, size_t multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}

size_t EffectiveAlignment(int align)
{
    return align < 1 ? 1 : static_cast<size_t>(align);
}

void RaisePeak(std::atomic<int32_t>& peak, int32_t value)
{
    int32_t current = peak.load(std::memory_order_relaxed);
    while (current < value && !peak.compare_exchange_weak(current, value, std::memory_order_relaxed))
    {
    }
}

uint64_t SecondWord(const char* element)
{
    uint64_t word;
    memcpy(&word, element + sizeof(uint64_t), sizeof(word));
    return word;
}

// Thread caches and batches link free elements through their third word (the first links the
// shared stacks, the second stays 0 to mark the element free); a batch's head keeps the batch's
// length in its fourth word.
AtomicNode* ChainNext(const AtomicNode* element)
{
    return static_cast<AtomicNode*>(element->data[1]);
}

void SetChainNext(AtomicNode* element, AtomicNode* next)
{
    element->data[1] = next;
}

void HandBackQuota(std::atomic<int64_t>& value, int64_t& quota, std::atomic<int64_t>& claim)
{
    const int64_t current = value.load(std::memory_order_relaxed);
    claim.fetch_sub(quota - current, std::memory_order_relaxed);
    quota = current;
}

// Which allocator owns each slot of the threads' states, and the generation of its ownership.
std::atomic<BucketAllocator*> s_SlotOwners[AllocatorThreadState::kBucketSlots];
std::atomic<uint32_t> s_SlotGenerations[AllocatorThreadState::kBucketSlots];
} // namespace

BucketAllocator::BucketAllocator(const char* name, size_t bucketGranularity, size_t bucketCount, size_t largeBlockSize,
                                 size_t largeBlockCount, LowLevelVirtualAllocator* lowLevelAllocator)
    : BaseAllocator(name), m_LowLevelAllocator(lowLevelAllocator),
      m_BucketGranularity(ClampGranularity(bucketGranularity)), m_GranularityShift(FloorLog2(m_BucketGranularity)),
      m_BucketCount(static_cast<int>(std::min<size_t>(bucketCount, kMaxBucketCount))),
      m_MaxBucketSize(m_BucketGranularity * m_BucketCount),
      m_LargeBlockSize(RoundUp(std::min(largeBlockSize, kMaxLargeBlockSize), kBucketPageSize)),
      m_MaxLargeBlockCount(static_cast<int32_t>(std::min(largeBlockCount, kMaxLargeBlockCount)))
{
    if (m_LowLevelAllocator != nullptr && m_BucketCount > 0 && m_LargeBlockSize > 0 && m_MaxLargeBlockCount > 0)
    {
        // Rounded by masking: a block size above 256 KB that is not a power of two still gives
        // at least the blocks' total.
        const size_t total = m_LargeBlockSize * m_MaxLargeBlockCount;
        const size_t unit = std::max(m_LargeBlockSize, kReservationGranularity);
        const size_t reservation = (total + unit - 1) & ~(unit - 1);
        m_ReservedStart = static_cast<char*>(m_LowLevelAllocator->ReserveMemoryBlock(
            reservation, m_AllocatorIdentifier & LowLevelVirtualAllocator::kOwnerMask));
        if (m_ReservedStart != nullptr)
        {
            m_ReservedSize = reservation;
            const uintptr_t start = reinterpret_cast<uintptr_t>(m_ReservedStart);
            m_FirstLargeBlock = reinterpret_cast<char*>(RoundUp(start, kBucketPageSize));
        }
    }

    for (int i = 0; i < m_BucketCount; ++i)
    {
        m_Buckets[i].bucketSize = static_cast<int32_t>(m_BucketGranularity * (i + 1));
        m_Buckets[i].realBucketSize = static_cast<int32_t>(GetRealBucketSize(m_Buckets[i].bucketSize));
    }

    if (!AddLargeBlock())
    {
        for (Buckets& buckets : m_Buckets)
            buckets.canGrow.store(0, std::memory_order_relaxed);
    }

    for (int slot = 0; slot < AllocatorThreadState::kBucketSlots; ++slot)
    {
        BucketAllocator* owner = nullptr;
        if (s_SlotOwners[slot].compare_exchange_strong(owner, this, std::memory_order_acq_rel))
        {
            m_Slot = slot;
            m_SlotGeneration = s_SlotGenerations[slot].fetch_add(1, std::memory_order_relaxed) + 1;
            break;
        }
    }
}

BucketAllocator::~BucketAllocator()
{
    // The threads' data of this slot is stale from here on; the next owner's generation tells.
    if (m_Slot >= 0)
        s_SlotOwners[m_Slot].store(nullptr, std::memory_order_release);
    const int32_t blockCount = m_LargeBlockCount.load(std::memory_order_acquire);
    for (int32_t i = 0; i < blockCount; ++i)
        m_LowLevelAllocator->DecommitMemory(m_FirstLargeBlock + i * m_LargeBlockSize, m_LargeBlockSize);
    if (m_ReservedStart != nullptr)
        m_LowLevelAllocator->ReleaseMemoryBlock(m_ReservedStart, m_ReservedSize);
}

bool BucketAllocator::AddLargeBlock()
{
    const int32_t count = m_LargeBlockCount.load(std::memory_order_relaxed);
    if (m_ReservedStart == nullptr || count >= m_MaxLargeBlockCount)
        return false;
    if (m_LowLevelAllocator->CommitMemory(m_FirstLargeBlock + count * m_LargeBlockSize, m_LargeBlockSize) == 0)
        return false;
    m_BlockCursor.store(static_cast<uint32_t>(count), std::memory_order_release);
    m_LargeBlockCount.store(count + 1, std::memory_order_release);
    return true;
}

bool BucketAllocator::AddMoreBuckets(Buckets& buckets)
{
    const uint32_t cursor =
        m_BlockCursor.fetch_add(kBucketPageSize, std::memory_order_acq_rel) + static_cast<uint32_t>(kBucketPageSize);
    const uint32_t index = cursor & kCursorIndexMask;
    const size_t endOffset = cursor & ~kCursorIndexMask;
    if (endOffset <= m_LargeBlockSize)
    {
        char* page = m_FirstLargeBlock + index * m_LargeBlockSize + endOffset - kBucketPageSize;
        AddBlockToBuckets(buckets, page, kBucketPageSize);
        return true;
    }

    Mutex::AutoLock lock(m_BlockLock);
    // Another thread added a block since this page was claimed: retry in it.
    if ((m_BlockCursor.load(std::memory_order_acquire) & kCursorIndexMask) != index)
        return true;
    if (AddLargeBlock())
        return true;
    int32_t canGrow = 1;
    buckets.canGrow.compare_exchange_strong(canGrow, 0, std::memory_order_relaxed);
    return false;
}

void BucketAllocator::AddBlockToBuckets(Buckets& buckets, char* page, size_t size)
{
    buckets.pageCount.fetch_add(1, std::memory_order_relaxed);
    const uint32_t bucketSize = static_cast<uint32_t>(buckets.bucketSize);
    memcpy(page, &bucketSize, sizeof(bucketSize));

    // Chained in address order and pushed at once: the last element ends on top.
    const size_t elementSize = buckets.realBucketSize;
    const size_t count = (size - kPageHeaderSize) / elementSize;
    AtomicNode* bottom = reinterpret_cast<AtomicNode*>(page + kPageHeaderSize);
    AtomicNode* top = nullptr;
    for (size_t i = 0; i < count; ++i)
    {
        AtomicNode* node = reinterpret_cast<AtomicNode*>(page + kPageHeaderSize + i * elementSize);
        node->data[0] = nullptr;
        if (top != nullptr)
            node->Link(top);
        top = node;
    }
    buckets.freeList.PushAll(top, bottom);
}

BucketAllocator::ThreadSlot* BucketAllocator::GetThreadSlot() const
{
    if (m_Slot < 0)
        return nullptr;
    AllocatorThreadState* state = AllocatorThreadState::Get();
    if (state == nullptr)
        return nullptr;
    ThreadSlot& slot = state->bucketSlots[m_Slot];
    if (slot.generation.load(std::memory_order_relaxed) != m_SlotGeneration)
        ResetThreadSlot(slot);
    return &slot;
}

void BucketAllocator::ResetThreadSlot(ThreadSlot& slot) const
{
    // Whatever the slot holds belongs to a destroyed allocator: its cached elements are gone.
    slot.requestedBytes.store(0, std::memory_order_relaxed);
    slot.requestedBytesQuota = 0;
    for (ThreadSlot::Bucket& bucket : slot.buckets)
    {
        bucket.cache = nullptr;
        bucket.cacheCount = 0;
        bucket.used.store(0, std::memory_order_relaxed);
        bucket.usedQuota = 0;
    }
    slot.generation.store(m_SlotGeneration, std::memory_order_release);
}

void BucketAllocator::FlushThreadSlot(ThreadSlot& slot)
{
    for (int i = 0; i < m_BucketCount; ++i)
    {
        ThreadSlot::Bucket& bucket = slot.buckets[i];
        if (bucket.cache != nullptr)
            PushBatch(m_Buckets[i], bucket.cache, bucket.cacheCount);
        bucket.cache = nullptr;
        bucket.cacheCount = 0;
        HandBackQuota(bucket.used, bucket.usedQuota, m_Buckets[i].claimedUsed);
    }
    HandBackQuota(slot.requestedBytes, slot.requestedBytesQuota, m_ClaimedRequestedBytes);
}

void BucketAllocator::ThreadCleanup()
{
    if (m_Slot < 0)
        return;
    if (AllocatorThreadState* state = AllocatorThreadState::Get())
    {
        ThreadSlot& slot = state->bucketSlots[m_Slot];
        if (slot.generation.load(std::memory_order_relaxed) == m_SlotGeneration)
            FlushThreadSlot(slot);
    }
}

void BucketAllocator::FlushThreadCaches(AllocatorThreadState& state)
{
    for (int i = 0; i < AllocatorThreadState::kBucketSlots; ++i)
    {
        BucketAllocator* owner = s_SlotOwners[i].load(std::memory_order_acquire);
        if (owner != nullptr &&
            state.bucketSlots[i].generation.load(std::memory_order_relaxed) == owner->m_SlotGeneration)
            owner->FlushThreadSlot(state.bucketSlots[i]);
    }
}

void BucketAllocator::PushBatch(Buckets& buckets, AtomicNode* head, int32_t count)
{
    head->data[2] = reinterpret_cast<void*>(static_cast<intptr_t>(count));
    buckets.batches.Push(head);
}

int64_t BucketAllocator::SumUsed(const Buckets& buckets) const
{
    int64_t total = buckets.usedCount.load(std::memory_order_relaxed);
    if (m_Slot < 0)
        return total;
    const size_t index = static_cast<size_t>(&buckets - m_Buckets);
    for (const AllocatorThreadState* state = AllocatorThreadState::First(); state != nullptr; state = state->Next())
    {
        const ThreadSlot& slot = state->bucketSlots[m_Slot];
        if (slot.generation.load(std::memory_order_acquire) == m_SlotGeneration)
            total += slot.buckets[index].used.load(std::memory_order_relaxed);
    }
    return total;
}

int64_t BucketAllocator::SumRequestedBytes() const
{
    // The shared counter may have wrapped below zero (blocks freed by threads with a slot); the
    // sum is exact modulo 2^64.
    uint64_t total = m_TotalAllocatedBytes.load(std::memory_order_relaxed);
    if (m_Slot >= 0)
    {
        for (const AllocatorThreadState* state = AllocatorThreadState::First(); state != nullptr; state = state->Next())
        {
            const ThreadSlot& slot = state->bucketSlots[m_Slot];
            if (slot.generation.load(std::memory_order_acquire) == m_SlotGeneration)
                total += static_cast<uint64_t>(slot.requestedBytes.load(std::memory_order_relaxed));
        }
    }
    return static_cast<int64_t>(total);
}

void BucketAllocator::RaiseUsedPeak(Buckets& buckets)
{
    const int64_t used = SumUsed(buckets);
    RaisePeak(buckets.peakUsedCount, static_cast<int32_t>(used));
}

void BucketAllocator::RaiseRequestedBytesPeaks()
{
    const int64_t requested = SumRequestedBytes();
    if (requested > 0)
        UpdatePeaks(static_cast<size_t>(requested));
}

void BucketAllocator::AddUsed(Buckets& buckets, ThreadSlot* slot, int32_t delta)
{
    if (slot != nullptr)
    {
        ThreadSlot::Bucket& mine = slot->buckets[&buckets - m_Buckets];
        AddEscrowed(mine.used, mine.usedQuota, buckets.claimedUsed, delta, kUsedQuotaStep);
    }
    else
    {
        buckets.usedCount.fetch_add(delta, std::memory_order_relaxed);
        buckets.claimedUsed.fetch_add(delta, std::memory_order_relaxed);
    }
    if (delta > 0 &&
        buckets.claimedUsed.load(std::memory_order_relaxed) > buckets.peakUsedCount.load(std::memory_order_relaxed))
        RaiseUsedPeak(buckets);
}

void BucketAllocator::AddRequestedBytes(ThreadSlot* slot, int64_t delta)
{
    if (slot != nullptr)
    {
        AddEscrowed(slot->requestedBytes, slot->requestedBytesQuota, m_ClaimedRequestedBytes, delta,
                    kRequestedBytesQuotaStep);
    }
    else
    {
        m_TotalAllocatedBytes.fetch_add(static_cast<uint64_t>(delta), std::memory_order_relaxed);
        m_ClaimedRequestedBytes.fetch_add(delta, std::memory_order_relaxed);
    }
    if (delta <= 0)
        return;
    const int64_t claim = m_ClaimedRequestedBytes.load(std::memory_order_relaxed);
    if (claim > static_cast<int64_t>(m_PeakAllocatedBytes.load(std::memory_order_relaxed)) ||
        claim > static_cast<int64_t>(m_FramePeakAllocatedBytes.load(std::memory_order_relaxed)))
        RaiseRequestedBytesPeaks();
}

void* BucketAllocator::TakeElement(Buckets& buckets, ThreadSlot* slot, void* element, size_t size, size_t align)
{
    // Marks the element in use before its header is written, for walks running meanwhile.
    memcpy(static_cast<char*>(element) + sizeof(uint64_t), &kElementTaken, sizeof(kElementTaken));
    AddUsed(buckets, slot, 1);
    void* block = AllocationHeader::Set(element, size, AllocationHeader::CalculatePadding(element, align));
    AddRequestedBytes(slot, static_cast<int64_t>(size));
    return block;
}

bool BucketAllocator::GrowBucket(Buckets& buckets)
{
    if (buckets.canGrow.load(std::memory_order_relaxed) == 0)
    {
        buckets.failedCount.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    // A thread that waited while another grew the bucket sees the page count changed and pops
    // again instead of growing twice.
    const int32_t pageCount = buckets.pageCount.load(std::memory_order_relaxed);
    Mutex::AutoLock lock(buckets.growthMutex);
    if (pageCount == buckets.pageCount.load(std::memory_order_relaxed) && !AddMoreBuckets(buckets))
    {
        buckets.failedCount.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    return true;
}

AtomicNode* BucketAllocator::PopShared(Buckets& buckets)
{
    for (;;)
    {
        if (AtomicNode* element = buckets.freeList.Pop())
            return element;
        if (AtomicNode* batch = buckets.batches.Pop())
        {
            // One element for this request; the rest of the batch goes to the free list.
            AtomicNode* first = ChainNext(batch);
            if (first != nullptr)
            {
                AtomicNode* last = first;
                while (AtomicNode* next = ChainNext(last))
                {
                    last->Link(next);
                    last = next;
                }
                buckets.freeList.PushAll(first, last);
            }
            return batch;
        }
        if (!GrowBucket(buckets))
            return nullptr;
    }
}

AtomicNode* BucketAllocator::RefillThreadCache(Buckets& buckets, ThreadSlot::Bucket& cache)
{
    for (;;)
    {
        if (AtomicNode* batch = buckets.batches.Pop())
        {
            cache.cache = ChainNext(batch);
            cache.cacheCount = static_cast<int32_t>(reinterpret_cast<intptr_t>(batch->data[2])) - 1;
            return batch;
        }
        if (AtomicNode* chain = buckets.freeList.PopAll())
        {
            // Keep one batch, hand the rest back as batches: one exchange per batch from now on.
            AtomicNode* taken = chain;
            AtomicNode* element = chain->Next();
            int32_t count = 0;
            AtomicNode* head = nullptr;
            while (element != nullptr)
            {
                AtomicNode* next = element->Next();
                SetChainNext(element, head);
                head = element;
                if (++count == kThreadCacheBatch)
                {
                    if (cache.cache == nullptr)
                    {
                        cache.cache = head;
                        cache.cacheCount = count;
                    }
                    else
                    {
                        PushBatch(buckets, head, count);
                    }
                    head = nullptr;
                    count = 0;
                }
                element = next;
            }
            if (head != nullptr)
            {
                if (cache.cache == nullptr)
                {
                    cache.cache = head;
                    cache.cacheCount = count;
                }
                else
                {
                    PushBatch(buckets, head, count);
                }
            }
            return taken;
        }
        if (!GrowBucket(buckets))
            return nullptr;
    }
}

void* BucketAllocator::Allocate(size_t size, int align)
{
    if (void* block = TryAllocateFromThreadCache(size, align, AllocatorThreadState::Get()))
        return block;
    if (align > static_cast<int>(kMaxAlignment) || size > m_MaxBucketSize)
        return nullptr;
    Buckets& buckets = m_Buckets[BucketIndex(size)];
    ThreadSlot* slot = GetThreadSlot();
    AtomicNode* element;
    if (slot != nullptr)
    {
        ThreadSlot::Bucket& cache = slot->buckets[&buckets - m_Buckets];
        element = cache.cache;
        if (element != nullptr)
        {
            cache.cache = ChainNext(element);
            --cache.cacheCount;
        }
        else
        {
            element = RefillThreadCache(buckets, cache);
        }
    }
    else
    {
        element = PopShared(buckets);
    }
    if (element == nullptr)
        return nullptr;
    return TakeElement(buckets, slot, element, size, EffectiveAlignment(align));
}

void BucketAllocator::ReleaseElement(void* ptr)
{
    if (TryReleaseToThreadCache(ptr, AllocatorThreadState::Get()))
        return;
    const size_t requested = AllocationHeader::GetRequestedSize(ptr);
    AtomicNode* element = static_cast<AtomicNode*>(AllocationHeader::GetRawStart(ptr));
    Buckets& buckets = m_Buckets[BucketIndex(PageBucketSize(element))];
    ThreadSlot* slot = GetThreadSlot();

    AddRequestedBytes(slot, -static_cast<int64_t>(requested));
    element->data[0] = nullptr;
    if (slot != nullptr)
    {
        ThreadSlot::Bucket& cache = slot->buckets[&buckets - m_Buckets];
        SetChainNext(element, cache.cache);
        cache.cache = element;
        if (++cache.cacheCount > kThreadCacheCapacity)
        {
            // Keep the most recently freed half, hand the older elements back as one batch.
            AtomicNode* last = element;
            for (int i = 1; i < kThreadCacheBatch; ++i)
                last = ChainNext(last);
            AtomicNode* older = ChainNext(last);
            SetChainNext(last, nullptr);
            PushBatch(buckets, older, cache.cacheCount - kThreadCacheBatch);
            cache.cacheCount = kThreadCacheBatch;
        }
    }
    else
    {
        buckets.freeList.Push(element);
    }
    AddUsed(buckets, slot, -1);
}

void BucketAllocator::Deallocate(void* ptr)
{
    ReleaseElement(ptr);
}

bool BucketAllocator::TryDeallocate(void* ptr)
{
    if (!Contains(ptr))
        return false;
    ReleaseElement(ptr);
    return true;
}

void* BucketAllocator::Reallocate(void* ptr, size_t size, int align)
{
    if (ptr == nullptr)
        return Allocate(size, align);
    if (size == 0)
    {
        Deallocate(ptr);
        return nullptr;
    }

    const size_t bucketSize = GetPtrSize(ptr);
    const size_t alignment = EffectiveAlignment(align);
    // An element keeps its place only while it is also aligned as now asked.
    if (size > bucketSize || reinterpret_cast<uintptr_t>(ptr) % alignment != 0)
    {
        void* moved = Allocate(size, align);
        if (moved == nullptr)
            return nullptr;
        memcpy(moved, ptr, std::min(bucketSize, size));
        ReleaseElement(ptr);
        return moved;
    }

    AllocationSizeHeader* header = AllocationHeader::GetHeader(ptr);
    const size_t oldSize = header->GetRequestedSize();
    header->SetSizeWord((static_cast<uint64_t>(size) << 1) | (header->HasPadding() ? 1 : 0));
    AddRequestedBytes(GetThreadSlot(), static_cast<int64_t>(size) - static_cast<int64_t>(oldSize));
    return ptr;
}

size_t BucketAllocator::GetPtrSize(const void* ptr) const
{
    return Contains(ptr) ? PageBucketSize(ptr) : 0;
}

size_t BucketAllocator::GetRequestedPtrSize(const void* ptr) const
{
    return AllocationHeader::GetRequestedSize(ptr);
}

void* BucketAllocator::GetProfilerHeader(const void* ptr) const
{
    return AllocationHeader::GetProfilerHeader(ptr);
}

size_t BucketAllocator::GetAllocatedMemorySize() const
{
    int64_t total = 0;
    for (int i = 0; i < m_BucketCount; ++i)
        total += SumUsed(m_Buckets[i]) * m_Buckets[i].bucketSize;
    return total > 0 ? static_cast<size_t>(total) : 0;
}

size_t BucketAllocator::GetNumberOfAllocations() const
{
    int64_t total = 0;
    for (int i = 0; i < m_BucketCount; ++i)
        total += SumUsed(m_Buckets[i]);
    return total > 0 ? static_cast<size_t>(total) : 0;
}

size_t BucketAllocator::GetPeakAllocatedMemorySize() const
{
    size_t total = 0;
    for (int i = 0; i < m_BucketCount; ++i)
        total += size_t(m_Buckets[i].peakUsedCount.load(std::memory_order_relaxed)) * m_Buckets[i].bucketSize;
    return total;
}

size_t BucketAllocator::GetReservedMemorySize() const
{
    return size_t(m_LargeBlockCount.load(std::memory_order_relaxed)) * m_LargeBlockSize;
}

void BucketAllocator::PrintDetailedMemoryStatistics(int indent) const
{
    BaseAllocator::PrintDetailedMemoryStatistics(indent);
    const StatisticsIndent prefix(indent);
    printf_console("%s  Large Block size %s\n", prefix.c_str(),
                   FormatBytes(static_cast<long long>(m_LargeBlockSize)).c_str());
    printf_console("%s  Used Block count %zu\n", prefix.c_str(),
                   static_cast<size_t>(m_LargeBlockCount.load(std::memory_order_relaxed)));
    printf_console("%s  Peak Allocated bytes %s\n", prefix.c_str(),
                   FormatBytes(static_cast<long long>(m_PeakAllocatedBytes.load(std::memory_order_relaxed))).c_str());

    bool anyFailed = false;
    for (int i = 0; i < m_BucketCount; ++i)
        anyFailed |= m_Buckets[i].failedCount.load(std::memory_order_relaxed) != 0;
    if (!anyFailed)
        return;
    printf_console("%s  Failed Allocations. Bucket layout:\n", prefix.c_str());
    for (int i = 0; i < m_BucketCount; ++i)
    {
        const Buckets& buckets = m_Buckets[i];
        const int pageCount = buckets.pageCount.load(std::memory_order_relaxed);
        printf_console("%s    %iB: %i Subsections = %i buckets. Failed count: %i\n", prefix.c_str(), buckets.bucketSize,
                       pageCount,
                       static_cast<int>(int64_t(pageCount) * int64_t(kBucketPageSize) / buckets.realBucketSize),
                       buckets.failedCount.load(std::memory_order_relaxed));
    }
}

void BucketAllocator::WalkPage(const char* page, AllocationCallback allocationCallback) const
{
    const uint32_t bucketSize = PageBucketSize(page);
    if (bucketSize == 0)
        return; // claimed but not yet filled by its bucket
    const size_t elementSize = GetRealBucketSize(bucketSize);
    const size_t count = (kBucketPageSize - kPageHeaderSize) / elementSize;
    for (size_t i = 0; i < count; ++i)
    {
        const char* element = page + kPageHeaderSize + i * elementSize;
        if (SecondWord(element) == 0)
            continue;
        size_t padding = 0;
        void* block = FindBlockFromRawStart(element, padding);
        const size_t requested = AllocationHeader::GetRequestedSize(block);
        if (allocationCallback != nullptr)
        {
            const AllocationReportingData data{const_cast<char*>(element), elementSize,
                                               static_cast<int32_t>(elementSize - requested),
                                               static_cast<uint32_t>(padding), nullptr};
            allocationCallback(block, requested, nullptr, 0, data);
        }
    }
}

void BucketAllocator::WalkAllocations(AllocationCallback allocationCallback, RegionBeginCallback regionBeginCallback,
                                      RegionEndCallback regionEndCallback) const
{
    Mutex::AutoLock lock(m_BlockLock);
    const uint32_t cursor = m_BlockCursor.load(std::memory_order_acquire);
    const uint32_t cursorIndex = cursor & kCursorIndexMask;
    const size_t cursorOffset = std::min<size_t>(cursor & ~kCursorIndexMask, m_LargeBlockSize);

    char name[256];
    snprintf(name, sizeof(name), "%s: Virtual Memory Block", m_Name);
    if (regionBeginCallback != nullptr)
        regionBeginCallback({name, m_ReservedStart, m_ReservedSize, 0, 0});

    const int32_t blockCount = m_LargeBlockCount.load(std::memory_order_acquire);
    for (int32_t b = 0; b < blockCount; ++b)
    {
        char* block = m_FirstLargeBlock + b * m_LargeBlockSize;
        char blockName[256];
        snprintf(blockName, sizeof(blockName), "BucketAllocator Large Block %d", b);
        if (regionBeginCallback != nullptr)
            regionBeginCallback({blockName, block, m_LargeBlockSize, 0, 0});
        const size_t end = static_cast<uint32_t>(b) == cursorIndex ? cursorOffset : m_LargeBlockSize;
        for (size_t offset = 0; offset < end; offset += kBucketPageSize)
            WalkPage(block + offset, allocationCallback);
        if (regionEndCallback != nullptr)
            regionEndCallback();
    }

    if (regionEndCallback != nullptr)
        regionEndCallback();
}
