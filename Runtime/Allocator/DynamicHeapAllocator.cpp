#include "Runtime/Allocator/DynamicHeapAllocator.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "Runtime/Allocator/AllocationHeader.h"
#include "Runtime/Allocator/AllocatorReporting.h"
#include "Runtime/Allocator/BucketAllocator.h"
#include "Runtime/Allocator/LowLevelVirtualAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Profiler/BuiltinCategories.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Utilities/NumberText.h"

namespace
{
profiling::Marker s_LargeAllocationAllocMarker(profiling::kProfilerCategoryMemory, "LargeAllocation.Alloc", 0);
profiling::Marker s_LargeAllocationFreeMarker(profiling::kProfilerCategoryMemory, "LargeAllocation.Free", 0);

// Header plus the padding of a 16-byte aligned TLSF payload: what a pool request adds to the size.
constexpr size_t kPoolRequestSlack = 15;
// Large-allocation record, header and the worst padding beyond the alignment.
constexpr size_t kLargeAllocationSlack = 39;
constexpr size_t kTlsfAlignment = 16;

size_t PoolSizeFor(uint32_t requested)
{
    size_t size = DynamicHeapAllocator::kMinPoolSize;
    while (size < requested && size < DynamicHeapAllocator::kMaxPoolSize)
        size <<= 1;
    return size;
}

size_t RoundUp(size_t value, size_t multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}

size_t EffectiveAlignment(int align)
{
    return align < 1 ? 1 : static_cast<size_t>(align);
}

int FloorLog2(size_t value)
{
    return 63 - __builtin_clzll(value);
}

bool AddWithoutOverflow(size_t a, size_t b, size_t& sum)
{
    return !__builtin_add_overflow(a, b, &sum);
}

// Room for the header and the worst padding, rounded up to the TLSF second-level granularity so
// that equal requests land in equal lists; false when that overflows.
bool PoolRequestSize(size_t size, size_t alignment, size_t& request)
{
    if (!AddWithoutOverflow(size, alignment + kPoolRequestSlack, request))
        return false;
    if (request < 33)
        return true;
    const size_t granularity = size_t(1) << (FloorLog2(request) - 5);
    if (!AddWithoutOverflow(request, granularity - 1, request))
        return false;
    request &= ~(granularity - 1);
    return true;
}

void RaiseToAtLeast(std::atomic<uint64_t>& peak, uint64_t value)
{
    uint64_t current = peak.load(std::memory_order_relaxed);
    while (current < value && !peak.compare_exchange_weak(current, value, std::memory_order_relaxed))
    {
    }
}

// Emits the sample's begin with the size as metadata; the scope ends it.
class LargeAllocationSample
{
public:
    LargeAllocationSample(profiling::Marker& marker, uint64_t size) : m_Marker(marker), m_Size(size)
    {
        const ProfilerMarkerData data{kOxlenProfilerMarkerDataTypeUInt64, {}, sizeof(m_Size), &m_Size};
        profiler_emit(&m_Marker, kOxlenProfilerMarkerEventTypeBegin, 1, &data);
    }
    ~LargeAllocationSample() { profiler_end(&m_Marker); }
    LargeAllocationSample(const LargeAllocationSample&) = delete;
    LargeAllocationSample& operator=(const LargeAllocationSample&) = delete;

private:
    profiling::Marker& m_Marker;
    uint64_t m_Size;
};

// Reports one live block whose raw memory starts at rawStart.
void ReportBlock(BaseAllocator::AllocationCallback callback, void* rawStart, size_t blockSize)
{
    size_t padding = 0;
    void* block = FindBlockFromRawStart(rawStart, padding);
    const size_t requested = AllocationHeader::GetRequestedSize(block);
    const BaseAllocator::AllocationReportingData data{
        rawStart, blockSize, static_cast<int32_t>(blockSize - requested - padding), static_cast<uint32_t>(padding),
        AllocationHeader::GetProfilerHeader(block)};
    callback(block, requested, nullptr, 0, data);
}

void ReportUsedTlsfBlock(void* ptr, size_t size, bool used, void* user)
{
    if (used)
        ReportBlock(*static_cast<BaseAllocator::AllocationCallback*>(user), ptr, size);
}

struct FragmentationCount
{
    int* histogram;
    int bins;
    size_t count;
};

void CountFreeTlsfBlock(void*, size_t size, bool used, void* user)
{
    if (used)
        return;
    FragmentationCount& fragmentation = *static_cast<FragmentationCount*>(user);
    ++fragmentation.count;
    if (fragmentation.histogram != nullptr && fragmentation.bins > 0)
        ++fragmentation.histogram[std::min(FloorLog2(size), fragmentation.bins - 1)];
}

void ValidateUsedTlsfBlock(void* ptr, size_t, bool used, void*)
{
    if (used)
        AllocationHeader::ValidateIntegrity(ptr);
}
} // namespace

// Holds the heap's mutex for its scope when the heap uses locking.
class DynamicHeapAllocator::Lock
{
public:
    explicit Lock(const DynamicHeapAllocator& heap) : m_Mutex(heap.m_UseLocking ? &heap.m_Mutex : nullptr)
    {
        if (m_Mutex != nullptr)
            m_Mutex->Lock();
    }
    ~Lock()
    {
        if (m_Mutex != nullptr)
            m_Mutex->Unlock();
    }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    Mutex* m_Mutex;
};

DynamicHeapAllocator::DynamicHeapAllocator(uint32_t poolSize, bool useLocking, BucketAllocator* bucketAllocator,
                                           LowLevelVirtualAllocator* lowLevelAllocator, const char* name)
    : BaseAllocator(name), m_LowLevelAllocator(lowLevelAllocator), m_BucketAllocator(bucketAllocator),
      m_UseLocking(useLocking), m_PoolSize(PoolSizeFor(poolSize)),
      m_PoolReservationSize(RoundUp(m_PoolSize, kReservationGranularity))
{
    if (void* control = MemoryManager::LowLevelAllocate(tlsf_size(), static_cast<int>(tlsf_align_size())))
        m_Tlsf = tlsf_create(control);
}

DynamicHeapAllocator::~DynamicHeapAllocator()
{
    Lock lock(*this);
    for (PoolTrailer* pool = m_Pools; pool != nullptr;)
    {
        PoolTrailer* next = pool->next;
        TryRemoveBlock(pool);
        pool = next;
    }
    // Pools that still hold blocks keep their links into the control structure.
    if (m_Tlsf != nullptr && m_Pools == nullptr)
        MemoryManager::LowLevelFree(m_Tlsf, tlsf_size());
}

bool DynamicHeapAllocator::IsLargeAllocation(const void* ptr) const
{
    return (m_LowLevelAllocator->GetBlockInfoFromPointer(ptr) & LowLevelVirtualAllocator::kFlagsMask) != 0;
}

void* DynamicHeapAllocator::PoolStart(const PoolTrailer* pool) const
{
    return const_cast<char*>(reinterpret_cast<const char*>(pool)) + sizeof(PoolTrailer) - m_PoolSize;
}

DynamicHeapAllocator::PoolTrailer* DynamicHeapAllocator::PoolOf(const void* tlsfBlock) const
{
    char* start = static_cast<char*>(m_LowLevelAllocator->GetMemoryBlockFromPointer(tlsfBlock));
    return reinterpret_cast<PoolTrailer*>(start + m_PoolSize - sizeof(PoolTrailer));
}

size_t DynamicHeapAllocator::UsableSize(const void* ptr) const
{
    return tlsf_block_size(AllocationHeader::GetRawStart(ptr)) - AllocationHeader::GetPadding(ptr) -
           AllocationHeader::kHeaderSize;
}

bool DynamicHeapAllocator::LargeAllocationSize(size_t size, size_t alignment, size_t& committedSize) const
{
    const size_t pageSize = m_LowLevelAllocator != nullptr ? m_LowLevelAllocator->GetPageSize() : 0;
    if (pageSize == 0 || !AddWithoutOverflow(size, alignment + kLargeAllocationSlack, committedSize) ||
        committedSize > SIZE_MAX - pageSize)
        return false;
    committedSize = m_LowLevelAllocator->RoundUpToPage(committedSize);
    return true;
}

template <typename T, typename Delta>
T DynamicHeapAllocator::AddToStatistic(std::atomic<T>& statistic, Delta delta)
{
    // Without locking one thread at a time uses the heap (the main-thread half of a dual-thread
    // allocator): the statistics have a single writer, and a load and a store are exact.
    if (m_UseLocking)
        return statistic.fetch_add(static_cast<T>(delta), std::memory_order_relaxed) + static_cast<T>(delta);
    const T updated = statistic.load(std::memory_order_relaxed) + static_cast<T>(delta);
    statistic.store(updated, std::memory_order_relaxed);
    return updated;
}

void DynamicHeapAllocator::AddAllocatedBytes(size_t bytes)
{
    UpdatePeaks(AddToStatistic(m_TotalAllocatedBytes, bytes));
}

void* DynamicHeapAllocator::AllocateFromPools(size_t request)
{
    if (m_Tlsf == nullptr)
        return nullptr;
    void* block = tlsf_memalign(m_Tlsf, kTlsfAlignment, request);
    if (block != nullptr)
        ++PoolOf(block)->liveCount;
    return block;
}

bool DynamicHeapAllocator::CreatePool()
{
    if (m_Tlsf == nullptr || m_LowLevelAllocator == nullptr)
        return false;
    char* start = static_cast<char*>(m_LowLevelAllocator->ReserveMemoryBlock(
        m_PoolReservationSize, m_AllocatorIdentifier & LowLevelVirtualAllocator::kOwnerMask));
    if (start == nullptr)
        return false;
    if (m_LowLevelAllocator->CommitMemory(start, m_PoolSize) == 0)
    {
        m_LowLevelAllocator->ReleaseMemoryBlock(start, m_PoolReservationSize);
        return false;
    }
    m_TotalReservedBytes.fetch_add(m_PoolSize, std::memory_order_relaxed);
    const size_t count = m_PoolCount.fetch_add(1, std::memory_order_relaxed) + 1;
    if (count > m_PeakPoolCount.load(std::memory_order_relaxed))
        m_PeakPoolCount.store(count, std::memory_order_relaxed);

    PoolTrailer* trailer = new (start + m_PoolSize - sizeof(PoolTrailer)) PoolTrailer{nullptr, m_Pools, 0, true};
    if (m_Pools != nullptr)
        m_Pools->previous = trailer;
    m_Pools = trailer;
    tlsf_add_pool(m_Tlsf, start, m_PoolSize - sizeof(PoolTrailer));
    return true;
}

void DynamicHeapAllocator::TryRemoveBlock(PoolTrailer* pool)
{
    if (pool->liveCount == 0)
        RemoveBlock(pool);
}

void DynamicHeapAllocator::RemoveBlock(PoolTrailer* pool)
{
    if (pool->previous != nullptr)
        pool->previous->next = pool->next;
    else
        m_Pools = pool->next;
    if (pool->next != nullptr)
        pool->next->previous = pool->previous;
    if (m_CachedEmptyPool == pool)
        m_CachedEmptyPool = nullptr;

    void* start = PoolStart(pool);
    tlsf_remove_pool(m_Tlsf, start);
    m_LowLevelAllocator->DecommitMemory(start, m_PoolSize);
    m_TotalReservedBytes.fetch_sub(m_PoolSize, std::memory_order_relaxed);
    m_PoolCount.fetch_sub(1, std::memory_order_relaxed);
    m_LowLevelAllocator->ReleaseMemoryBlock(start, m_PoolReservationSize);
}

DynamicHeapAllocator::LargeAllocation* DynamicHeapAllocator::RequestLargeAllocMemory(size_t committedSize)
{
    if (m_LowLevelAllocator == nullptr)
        return nullptr;
    LargeAllocationSample sample(s_LargeAllocationAllocMarker, committedSize);
    const size_t reservation = RoundUp(committedSize, kReservationGranularity);
    void* start = m_LowLevelAllocator->ReserveMemoryBlock(
        reservation, (m_AllocatorIdentifier & LowLevelVirtualAllocator::kOwnerMask) |
                         LowLevelVirtualAllocator::kLargeAllocationFlag);
    if (start == nullptr)
        return nullptr;
    if (m_LowLevelAllocator->CommitMemory(start, committedSize) == 0)
    {
        m_LowLevelAllocator->ReleaseMemoryBlock(start, reservation);
        return nullptr;
    }
    const uint64_t largeBytes =
        m_LargeAllocationBytes.fetch_add(committedSize, std::memory_order_relaxed) + committedSize;
    RaiseToAtLeast(m_PeakLargeAllocationBytes, largeBytes);
    m_TotalReservedBytes.fetch_add(committedSize, std::memory_order_relaxed);
    return static_cast<LargeAllocation*>(start);
}

void DynamicHeapAllocator::RemoveLargeAlloc(LargeAllocation* record)
{
    const size_t committedSize = record->committedSize;
    LargeAllocationSample sample(s_LargeAllocationFreeMarker, committedSize);
    m_LowLevelAllocator->DecommitMemory(record, committedSize);
    m_TotalReservedBytes.fetch_sub(committedSize, std::memory_order_relaxed);
    m_LargeAllocationBytes.fetch_sub(committedSize, std::memory_order_relaxed);
    m_LowLevelAllocator->ReleaseMemoryBlock(record, RoundUp(committedSize, kReservationGranularity));
}

void* DynamicHeapAllocator::Allocate(size_t size, int align)
{
    if (m_BucketAllocator != nullptr && align <= static_cast<int>(BucketAllocator::kMaxAlignment) &&
        size <= m_BucketAllocator->GetMaxAllocationSize())
    {
        if (void* block = m_BucketAllocator->Allocate(size, align))
            return block;
    }

    const size_t alignment = EffectiveAlignment(align);
    size_t request = 0;
    if (!PoolRequestSize(size, alignment, request))
    {
        FatalErrorString("Size overflow in allocator.");
        return nullptr;
    }

    void* raw = nullptr;
    size_t rawSize = 0; // TLSF block size of a pool block, committed size of a large allocation
    bool large = false;
    {
        Lock lock(*this);
        raw = AllocateFromPools(request);
        if (raw == nullptr && size < m_PoolSize / 2 && CreatePool())
            raw = AllocateFromPools(request);
        if (raw != nullptr)
        {
            rawSize = tlsf_block_size(raw);
        }
        else
        {
            size_t committedSize = 0;
            if (!LargeAllocationSize(size, alignment, committedSize))
                return nullptr;
            LargeAllocation* record = RequestLargeAllocMemory(committedSize);
            if (record == nullptr)
                return nullptr;
            record->previous = nullptr;
            record->next = m_LargeAllocations;
            record->committedSize = committedSize;
            if (m_LargeAllocations != nullptr)
                m_LargeAllocations->previous = record;
            m_LargeAllocations = record;
            m_LargeAllocationCount.fetch_add(1, std::memory_order_relaxed);
            raw = record + 1;
            rawSize = committedSize;
            large = true;
        }
    }

    const size_t padding = AllocationHeader::CalculatePadding(raw, alignment);
    void* block = AllocationHeader::Set(raw, size, padding);
    if (large)
    {
        AddAllocatedBytes(size);
        AddToStatistic(m_BookKeepingMemoryUsage, rawSize - size);
    }
    else
    {
        AddAllocatedBytes(rawSize - padding - AllocationHeader::kHeaderSize);
        AddToStatistic(m_BookKeepingMemoryUsage, kPoolOverhead);
    }
    AddToStatistic(m_NumAllocations, 1);
    return block;
}

void DynamicHeapAllocator::DeallocateLarge(void* ptr)
{
    const size_t requested = AllocationHeader::GetRequestedSize(ptr);
    LargeAllocation* record = static_cast<LargeAllocation*>(AllocationHeader::GetRawStart(ptr)) - 1;
    AddToStatistic(m_TotalAllocatedBytes, -static_cast<int64_t>(requested));
    AddToStatistic(m_BookKeepingMemoryUsage, -static_cast<int64_t>(record->committedSize - requested));
    AddToStatistic(m_NumAllocations, -1);

    Lock lock(*this);
    if (record->previous != nullptr)
        record->previous->next = record->next;
    else
        m_LargeAllocations = record->next;
    if (record->next != nullptr)
        record->next->previous = record->previous;
    m_LargeAllocationCount.fetch_sub(1, std::memory_order_relaxed);
    RemoveLargeAlloc(record);
}

void DynamicHeapAllocator::DeallocateFromPool(void* ptr)
{
    void* raw = AllocationHeader::GetRawStart(ptr);
    Lock lock(*this);
    AddToStatistic(m_TotalAllocatedBytes, -static_cast<int64_t>(UsableSize(ptr)));
    AddToStatistic(m_BookKeepingMemoryUsage, -static_cast<int64_t>(kPoolOverhead));
    AddToStatistic(m_NumAllocations, -1);

    PoolTrailer* pool = PoolOf(raw);
    --pool->liveCount;
    tlsf_free(m_Tlsf, raw);
    if (pool->liveCount != 0 || pool == m_CachedEmptyPool)
        return;
    // Keep one empty pool committed; release the one kept before when it is still empty.
    PoolTrailer* previous = m_CachedEmptyPool;
    m_CachedEmptyPool = pool;
    if (previous != nullptr)
        TryRemoveBlock(previous);
}

void DynamicHeapAllocator::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    if (m_BucketAllocator != nullptr && m_BucketAllocator->Contains(ptr))
    {
        m_BucketAllocator->Deallocate(ptr);
        return;
    }
    if (IsLargeAllocation(ptr))
        DeallocateLarge(ptr);
    else
        DeallocateFromPool(ptr);
}

bool DynamicHeapAllocator::TryDeallocate(void* ptr)
{
    if (!Contains(ptr))
        return false;
    Deallocate(ptr);
    return true;
}

void* DynamicHeapAllocator::MoveBlock(void* ptr, size_t size, int align, size_t oldSize)
{
    void* moved = Allocate(size, align);
    if (moved == nullptr)
        return nullptr;
    memcpy(moved, ptr, std::min(oldSize, size));
    Deallocate(ptr);
    return moved;
}

void* DynamicHeapAllocator::Reallocate(void* ptr, size_t size, int align)
{
    if (ptr == nullptr)
        return Allocate(size, align);
    if (size == 0)
    {
        Deallocate(ptr);
        return nullptr;
    }

    if (m_BucketAllocator != nullptr && m_BucketAllocator->Contains(ptr))
    {
        if (align <= static_cast<int>(BucketAllocator::kMaxAlignment) &&
            size <= m_BucketAllocator->GetMaxAllocationSize())
        {
            if (void* block = m_BucketAllocator->Reallocate(ptr, size, align))
                return block;
        }
        void* moved = Allocate(size, align);
        if (moved == nullptr)
            return nullptr;
        memcpy(moved, ptr, std::min(m_BucketAllocator->GetPtrSize(ptr), size));
        m_BucketAllocator->Deallocate(ptr);
        return moved;
    }

    Lock lock(*this);
    if (IsLargeAllocation(ptr))
        return MoveBlock(ptr, size, align, AllocationHeader::GetRequestedSize(ptr));

    void* raw = AllocationHeader::GetRawStart(ptr);
    const size_t oldUsable = UsableSize(ptr);
    const size_t alignment = EffectiveAlignment(align);
    size_t request = 0;
    if (AddWithoutOverflow(size, alignment + kPoolRequestSlack, request) &&
        tlsf_realloc_align_inplace(m_Tlsf, raw, kTlsfAlignment, request) != nullptr)
    {
        AllocationSizeHeader* header = AllocationHeader::GetHeader(ptr);
        if (AllocationHeader::CalculatePadding(raw, alignment) != AllocationHeader::GetPadding(ptr))
        {
            FatalErrorString("alignment has changed, thus shifted the reallocated pointer");
            return nullptr;
        }
        header->SetSizeWord((static_cast<uint64_t>(size) << 1) | (header->HasPadding() ? 1 : 0));
        AddToStatistic(m_TotalAllocatedBytes, -static_cast<int64_t>(oldUsable));
        AddAllocatedBytes(UsableSize(ptr));
        return ptr;
    }
    return MoveBlock(ptr, size, align, oldUsable);
}

bool DynamicHeapAllocator::Contains(const void* ptr) const
{
    if (m_BucketAllocator != nullptr && m_BucketAllocator->Contains(ptr))
        return true;
    if (m_LowLevelAllocator == nullptr)
        return false;
    const LowLevelVirtualAllocator::BlockInfo info = m_LowLevelAllocator->GetBlockInfoFromPointer(ptr);
    return LowLevelVirtualAllocator::GetOwner(info) == (m_AllocatorIdentifier & LowLevelVirtualAllocator::kOwnerMask);
}

size_t DynamicHeapAllocator::GetPtrSize(const void* ptr) const
{
    if (m_BucketAllocator != nullptr && m_BucketAllocator->Contains(ptr))
        return m_BucketAllocator->GetPtrSize(ptr);
    if (IsLargeAllocation(ptr))
        return AllocationHeader::GetRequestedSize(ptr);
    return UsableSize(ptr);
}

size_t DynamicHeapAllocator::GetRequestedPtrSize(const void* ptr) const
{
    return AllocationHeader::GetRequestedSize(ptr);
}

void* DynamicHeapAllocator::GetProfilerHeader(const void* ptr) const
{
    if (m_BucketAllocator != nullptr && m_BucketAllocator->Contains(ptr))
        return m_BucketAllocator->GetProfilerHeader(ptr);
    return AllocationHeader::GetProfilerHeader(ptr);
}

bool DynamicHeapAllocator::ValidateIntegrity(const void* ptr)
{
    if (m_BucketAllocator != nullptr && m_BucketAllocator->Contains(ptr))
        return true;
    return AllocationHeader::ValidateIntegrity(AllocationHeader::GetRawStart(ptr));
}

bool DynamicHeapAllocator::CheckIntegrity()
{
    Lock lock(*this);
    for (PoolTrailer* pool = m_Pools; pool != nullptr; pool = pool->next)
    {
        if (const int mismatches = tlsf_check_pool(PoolStart(pool)))
            ErrorStringMsg("%s: %d blocks of the pool at %p disagree with their neighbours", m_Name, -mismatches,
                           PoolStart(pool));
        tlsf_walk_pool(PoolStart(pool), ValidateUsedTlsfBlock, nullptr);
    }
    return true;
}

size_t DynamicHeapAllocator::GetFragmentationInfo(int* histogram, int bins) const
{
    Lock lock(*this);
    FragmentationCount fragmentation{histogram, bins, 0};
    for (PoolTrailer* pool = m_Pools; pool != nullptr; pool = pool->next)
        tlsf_walk_pool(PoolStart(pool), CountFreeTlsfBlock, &fragmentation);
    return fragmentation.count;
}

void DynamicHeapAllocator::PrintDetailedMemoryStatistics(int indent) const
{
    BaseAllocator::PrintDetailedMemoryStatistics(indent);
    const StatisticsIndent prefix(indent);
    printf_console("%s  Requested Block Size %s\n", prefix.c_str(),
                   FormatBytes(static_cast<long long>(m_PoolSize)).c_str());
    printf_console("%s  Peak Block count %zu\n", prefix.c_str(), m_PeakPoolCount.load(std::memory_order_relaxed));
    printf_console("%s  Peak Allocated memory %s\n", prefix.c_str(),
                   FormatBytes(static_cast<long long>(m_PeakAllocatedBytes.load(std::memory_order_relaxed))).c_str());
    printf_console(
        "%s  Peak Large allocation bytes %s\n", prefix.c_str(),
        FormatBytes(static_cast<long long>(m_PeakLargeAllocationBytes.load(std::memory_order_relaxed))).c_str());
    if (m_BucketAllocator != nullptr)
        m_BucketAllocator->PrintDetailedMemoryStatistics(indent + 1);
}

void DynamicHeapAllocator::WalkAllocations(AllocationCallback allocationCallback,
                                           RegionBeginCallback regionBeginCallback,
                                           RegionEndCallback regionEndCallback) const
{
    Lock lock(*this);
    int index = 0;
    for (PoolTrailer* pool = m_Pools; pool != nullptr; pool = pool->next, ++index)
    {
        char name[256];
        snprintf(name, sizeof(name), "%s: TLSF Memory Block %d", m_Name, index);
        if (regionBeginCallback != nullptr)
            regionBeginCallback({name, PoolStart(pool), m_PoolSize, 0, 0});
        if (allocationCallback != nullptr)
            tlsf_walk_pool(PoolStart(pool), ReportUsedTlsfBlock, &allocationCallback);
        if (regionEndCallback != nullptr)
            regionEndCallback();
    }
    for (LargeAllocation* record = m_LargeAllocations; record != nullptr; record = record->next)
    {
        if (regionBeginCallback != nullptr)
            regionBeginCallback({"Single Large Allocation Memory Block", record, record->committedSize, 0, 0});
        if (allocationCallback != nullptr)
            ReportBlock(allocationCallback, record + 1, record->committedSize - sizeof(LargeAllocation));
        if (regionEndCallback != nullptr)
            regionEndCallback();
    }
}
