#include "Runtime/Allocator/StackAllocator.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "Runtime/Allocator/LowLevelVirtualAllocator.h"
#include "Runtime/Diagnostics/Stacktrace.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/NumberText.h"

namespace
{
constexpr size_t kFreedBit = 1;
// The capture, this stack, the temporary allocator, the memory manager and its entry point: a
// recorded call stack starts at whoever asked for the memory.
constexpr int kSkippedCallstackFrames = 5;

// Any multiple of 16 may be asked for, not only powers of two.
uintptr_t RoundUp(uintptr_t value, size_t alignment)
{
    if ((alignment & (alignment - 1)) == 0)
        return (value + alignment - 1) & ~uintptr_t(alignment - 1);
    return (value + alignment - 1) / alignment * alignment;
}

// The requested alignment (at least 1) rounded up to a multiple of 16.
size_t EffectiveAlignment(int alignment)
{
    const size_t requested = alignment < 1 ? 1 : static_cast<size_t>(alignment);
    return (requested + 15) & ~size_t(15);
}

void AddAtomic(std::atomic<uint64_t>& counter, uint64_t value)
{
    counter.fetch_add(value, std::memory_order_relaxed);
}

void SubtractAtomic(std::atomic<uint64_t>& counter, uint64_t value)
{
    counter.fetch_sub(value, std::memory_order_relaxed);
}

// Sits kHeaderSize bytes in front of every block; in the call-stack mode the recorded return
// addresses follow it up to the block.
struct BlockHeader
{
    uintptr_t previous;  // user pointer of the block below, 0 for the first block
    uint32_t sizeWord;   // requested size << 1, bit 0 set once the block is freed
    uint32_t headerSlot; // size of the aligned slot in front of the block that holds this header
};

static_assert(sizeof(BlockHeader) == 16, "header layout");
static_assert(offsetof(BlockHeader, previous) == 0 && offsetof(BlockHeader, sizeWord) == 8, "header layout");
static_assert(StackAllocator<kAllocatorModeNormal>::kHeaderSize == 16, "header layout");
static_assert(StackAllocator<kAllocatorModeRecordCallstacks>::kHeaderSize == 176, "header layout");

template <AllocatorMode Mode>
BlockHeader* HeaderOf(uintptr_t p)
{
    return reinterpret_cast<BlockHeader*>(p - StackAllocator<Mode>::kHeaderSize);
}

void* const* CallstackOf(uintptr_t p)
{
    return reinterpret_cast<void* const*>(p - StackAllocator<kAllocatorModeRecordCallstacks>::kCallstackDepth *
                                                  sizeof(void*));
}
} // namespace

StackAllocatorBase::StackAllocatorBase(void* block, size_t committedSize, size_t maxSize, const char* name,
                                       LowLevelVirtualAllocator* lowLevelAllocator)
    : BaseAllocator(name), m_Block(reinterpret_cast<uintptr_t>(block)), m_CommittedSize(committedSize),
      m_MaxSize(maxSize), m_InitialBlockSize(committedSize), m_RequestedBlockSize(committedSize),
      m_LowLevelAllocator(lowLevelAllocator)
{
    m_TotalReservedBytes.store(committedSize, std::memory_order_relaxed);
}

void StackAllocatorBase::SetNewBlock(void* block, size_t committedSize, size_t maxSize)
{
    m_Top = 0;
    m_Block = reinterpret_cast<uintptr_t>(block);
    m_CommittedSize.store(committedSize, std::memory_order_relaxed);
    m_MaxSize = maxSize;
    m_InitialBlockSize = committedSize;
    m_RequestedBlockSize = committedSize;
    m_TotalReservedBytes.store(committedSize, std::memory_order_relaxed);
}

bool StackAllocatorBase::CommitUpTo(size_t needed)
{
    const size_t committed = GetCommittedSize();
    if (m_LowLevelAllocator == nullptr)
        return false;
    const size_t added =
        m_LowLevelAllocator->CommitMemory(reinterpret_cast<void*>(m_Block + committed), needed - committed);
    if (added == 0)
        return false;
    m_CommittedSize.store(committed + added, std::memory_order_relaxed);
    AddAtomic(m_TotalReservedBytes, added);
    return true;
}

void StackAllocatorBase::WalkAllocationsSimple(RegionBeginCallback regionBeginCallback,
                                               RegionEndCallback regionEndCallback) const
{
    if (regionBeginCallback == nullptr)
        return;
    char name[256];
    snprintf(name, sizeof(name), "Stack Allocator: %s: Virtual Memory Block", m_Name);
    regionBeginCallback({name, reinterpret_cast<void*>(m_Block), m_MaxSize, 0, 0});
    snprintf(name, sizeof(name), "Stack Allocator: %s: Memory Block", m_Name);
    regionBeginCallback({name, reinterpret_cast<void*>(m_Block), GetCommittedSize(), 0, 0});
    if (regionEndCallback != nullptr)
    {
        regionEndCallback();
        regionEndCallback();
    }
}

void StackAllocatorBase::PrintDetailedMemoryStatistics(int indent) const
{
    BaseAllocator::PrintDetailedMemoryStatistics(indent);
    char prefix[128];
    const int prefixLength = indent * 4 < 127 ? indent * 4 : 127;
    memset(prefix, ' ', prefixLength);
    prefix[prefixLength] = '\0';
    printf_console("%s  Initial Block Size %s\n", prefix, FormatBytes(m_InitialBlockSize).c_str());
    printf_console("%s  Current Block Size %s\n", prefix, FormatBytes(GetCommittedSize()).c_str());
    printf_console("%s  Peak Allocated Bytes %s\n", prefix, FormatBytes(GetPeakAllocatedMemorySize()).c_str());
    printf_console("%s  Overflow Count %zu\n", prefix, GetOverflowCount());
}

template <AllocatorMode Mode>
StackAllocator<Mode>::StackAllocator(void* buffer, size_t size, const char* name)
    : StackAllocatorBase(buffer, size, size, name, nullptr)
{
}

template <AllocatorMode Mode>
StackAllocator<Mode>::StackAllocator(void* block, size_t committedSize, size_t maxSize, const char* name,
                                     LowLevelVirtualAllocator* lowLevelAllocator)
    : StackAllocatorBase(block, committedSize, maxSize, name, lowLevelAllocator)
{
}

template <AllocatorMode Mode>
StackAllocator<Mode>::~StackAllocator()
{
    if constexpr (Mode == kAllocatorModeRecordCallstacks)
    {
        if (m_Top != 0)
        {
            LogStringMsg("StackAllocator \"%s\" leaking memory:", m_Name);
            WalkAllocations(LogAllocationInfo, LogBeginMemoryRegion, LogEndMemoryRegion);
        }
    }
}

template <AllocatorMode Mode>
size_t StackAllocator<Mode>::ReadSize(const void* p)
{
    return HeaderOf<Mode>(reinterpret_cast<uintptr_t>(p))->sizeWord >> 1;
}

template <AllocatorMode Mode>
uintptr_t StackAllocator<Mode>::EndOf(uintptr_t p) const
{
    return p + (HeaderOf<Mode>(p)->sizeWord >> 1);
}

template <AllocatorMode Mode>
bool StackAllocator<Mode>::IsFreed(uintptr_t p) const
{
    return (HeaderOf<Mode>(p)->sizeWord & kFreedBit) != 0;
}

template <AllocatorMode Mode>
bool StackAllocator<Mode>::IsLiveBlock(uintptr_t p) const
{
    // A pointer above the top or already freed names memory that may belong to another block now:
    // marking it would corrupt that block and the statistics.
    if (m_Top == 0 || p > m_Top || p % 16 != 0 || p < m_Block + kHeaderSize)
        return false;
    const BlockHeader* header = HeaderOf<Mode>(p);
    if ((header->sizeWord & kFreedBit) != 0 || EndOf(p) > EndOf(m_Top))
        return false;
    return header->previous == 0 || (header->previous >= m_Block && header->previous < p);
}

template <AllocatorMode Mode>
void* StackAllocator<Mode>::Allocate(size_t size, int alignment)
{
    const size_t align = EffectiveAlignment(alignment);
    const size_t headerSlot = Mode == kAllocatorModeNormal ? align : RoundUp(kHeaderSize, align);
    const uintptr_t from = m_Top != 0 ? EndOf(m_Top) : m_Block;
    const uintptr_t p = RoundUp(from, align) + headerSlot;
    const size_t offset = p - m_Block;

    if (size > kMaxRequestSize || offset > m_MaxSize || size > m_MaxSize - offset)
    {
        m_OverflowCount.fetch_add(1, std::memory_order_relaxed);
        return nullptr;
    }
    const size_t needed = offset + size;
    if (needed > GetCommittedSize() && !CommitUpTo(needed))
        return nullptr;

    BlockHeader* header = HeaderOf<Mode>(p);
    header->previous = m_Top;
    header->sizeWord = static_cast<uint32_t>(size << 1);
    header->headerSlot = static_cast<uint32_t>(headerSlot);
    if constexpr (Mode == kAllocatorModeRecordCallstacks)
    {
        void* frames[kCallstackDepth + 1];
        memset(frames, 0, sizeof(frames));
        GetStacktracetNativeOption(frames, kCallstackDepth + 1, kSkippedCallstackFrames, false);
        memcpy(const_cast<void**>(CallstackOf(p)), frames, kCallstackDepth * sizeof(void*));
    }
    m_Top = p;

    AddAtomic(m_BookKeepingMemoryUsage, p - from);
    const uint64_t allocated = m_TotalAllocatedBytes.fetch_add(size, std::memory_order_relaxed) + size;
    UpdatePeaks(allocated);
    m_NumAllocations.fetch_add(1, std::memory_order_relaxed);
    return reinterpret_cast<void*>(p);
}

template <AllocatorMode Mode>
void StackAllocator<Mode>::Release(uintptr_t p)
{
    BlockHeader* header = HeaderOf<Mode>(p);
    const uintptr_t below = header->previous != 0 ? EndOf(header->previous) : m_Block;
    SubtractAtomic(m_BookKeepingMemoryUsage, p - below);
    SubtractAtomic(m_TotalAllocatedBytes, header->sizeWord >> 1);
    m_NumAllocations.fetch_sub(1, std::memory_order_relaxed);
    header->sizeWord |= kFreedBit;
}

template <AllocatorMode Mode>
void StackAllocator<Mode>::PopFreedBlocks()
{
    while (m_Top != 0 && IsFreed(m_Top))
        m_Top = HeaderOf<Mode>(m_Top)->previous;
}

template <AllocatorMode Mode>
bool StackAllocator<Mode>::TryDeallocate(void* p)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(p);
    if (address == 0)
        return true;
    if (address == m_Top)
    {
        Release(address);
        PopFreedBlocks();
        return true;
    }
    if (!IsInCommittedRange(p) || !IsLiveBlock(address))
        return false;
    Release(address);
    return true;
}

template <AllocatorMode Mode>
void StackAllocator<Mode>::Deallocate(void* p)
{
    if (!TryDeallocate(p))
        WarningStringMsg("Calling Deallocate on pointer, that can not be deallocated by allocator %s", m_Name);
}

template <AllocatorMode Mode>
void StackAllocator<Mode>::ResizeInPlace(uintptr_t p, size_t oldSize, size_t newSize)
{
    BlockHeader* header = HeaderOf<Mode>(p);
    header->sizeWord = static_cast<uint32_t>(newSize << 1) | (header->sizeWord & kFreedBit);
    // The block right above a shrunk block now starts further from its end, and that distance is
    // what its free takes off the header bytes: count the gap now, unless that block is freed already.
    if (p != m_Top && newSize < oldSize)
    {
        uintptr_t above = m_Top;
        while (HeaderOf<Mode>(above)->previous != p)
            above = HeaderOf<Mode>(above)->previous;
        if (!IsFreed(above))
            AddAtomic(m_BookKeepingMemoryUsage, oldSize - newSize);
    }
    SubtractAtomic(m_TotalAllocatedBytes, oldSize);
    const uint64_t allocated = m_TotalAllocatedBytes.fetch_add(newSize, std::memory_order_relaxed) + newSize;
    UpdatePeaks(allocated);
}

template <AllocatorMode Mode>
void* StackAllocator<Mode>::Move(void* p, size_t size, int alignment)
{
    void* moved = Allocate(size, alignment);
    if (moved == nullptr)
        return nullptr;
    const size_t oldSize = ReadSize(p);
    memcpy(moved, p, oldSize < size ? oldSize : size);
    Deallocate(p);
    return moved;
}

template <AllocatorMode Mode>
void* StackAllocator<Mode>::Reallocate(void* p, size_t size, int alignment)
{
    if (p == nullptr)
        return Allocate(size, alignment);
    const uintptr_t address = reinterpret_cast<uintptr_t>(p);
    if (!IsInCommittedRange(p) || (address != m_Top && !IsLiveBlock(address)))
        return nullptr;

    const size_t align = EffectiveAlignment(alignment);
    if (address % align != 0)
        return Move(p, size, alignment);

    const size_t oldSize = ReadSize(p);
    if (size <= oldSize)
    {
        ResizeInPlace(address, oldSize, size);
        return p;
    }
    if (address != m_Top)
        return Move(p, size, alignment);

    const size_t used = RoundUp(address + oldSize, align) - m_Block;
    if (used > m_MaxSize || size - oldSize > m_MaxSize - used)
        return Move(p, size, alignment);
    const size_t needed = address - m_Block + size;
    if (needed > GetCommittedSize() && !CommitUpTo(needed))
        return nullptr;
    ResizeInPlace(address, oldSize, size);
    return p;
}

template <AllocatorMode Mode>
void StackAllocator<Mode>::FreeAllStackAllocations()
{
    for (uintptr_t p = m_Top; p != 0; p = HeaderOf<Mode>(p)->previous)
    {
        if (!IsFreed(p))
            Release(p);
    }
    m_Top = 0;
}

template <AllocatorMode Mode>
void StackAllocator<Mode>::BeginLeakGuard()
{
    m_LeakGuardTop = m_Top;
    m_LeakGuardAllocationCount = GetNumberOfAllocations();
}

template <AllocatorMode Mode>
void StackAllocator<Mode>::ReportBlock(uintptr_t p, AllocationCallback callback) const
{
    const size_t headerSlot = HeaderOf<Mode>(p)->headerSlot;
    const size_t size = ReadSize(reinterpret_cast<void*>(p));
    const AllocationReportingData data{reinterpret_cast<void*>(p - headerSlot), size + headerSlot,
                                       static_cast<int32_t>(headerSlot), 0, nullptr};
    if constexpr (Mode == kAllocatorModeRecordCallstacks)
        callback(reinterpret_cast<void*>(p), size, CallstackOf(p), kCallstackDepth, data);
    else
        callback(reinterpret_cast<void*>(p), size, nullptr, 0, data);
}

template <AllocatorMode Mode>
void StackAllocator<Mode>::EndLeakGuardAndReportSummary()
{
    const size_t count = GetNumberOfAllocations();
    if (count > m_LeakGuardAllocationCount)
    {
        WarningStringMsg("Internal: Stack allocator %s has leaked allocations, size %d", m_Name,
                         static_cast<int>(count - m_LeakGuardAllocationCount));
        if constexpr (Mode == kAllocatorModeNormal)
            WarningString("To Debug, run app with -diag-temp-memory-leak-validation cmd line argument. This will "
                          "output the callstacks of the leaked allocations.");
        // Walking down from the top never meets the remembered top when that was freed since: then
        // every block is reported.
        for (uintptr_t p = m_Top; p != 0 && p != m_LeakGuardTop; p = HeaderOf<Mode>(p)->previous)
        {
            if (!IsFreed(p))
                ReportBlock(p, LogAllocationInfo);
        }
    }
    m_LeakGuardTop = 0;
    m_LeakGuardAllocationCount = 0;
}

template <AllocatorMode Mode>
void StackAllocator<Mode>::WalkAllocations(AllocationCallback allocationCallback,
                                           RegionBeginCallback regionBeginCallback,
                                           RegionEndCallback regionEndCallback) const
{
    if (regionBeginCallback != nullptr)
    {
        char name[256];
        snprintf(name, sizeof(name), "Stack Allocator: %s: Virtual Memory Block", m_Name);
        regionBeginCallback({name, reinterpret_cast<void*>(m_Block), m_MaxSize, 0, 0});
        snprintf(name, sizeof(name), "Stack Allocator: %s: Memory Block", m_Name);
        regionBeginCallback({name, reinterpret_cast<void*>(m_Block), GetCommittedSize(), 0, 0});
    }
    if (allocationCallback != nullptr)
    {
        for (uintptr_t p = m_Top; p != 0; p = HeaderOf<Mode>(p)->previous)
        {
            if (!IsFreed(p))
                ReportBlock(p, allocationCallback);
        }
    }
    if (regionEndCallback != nullptr)
    {
        regionEndCallback();
        regionEndCallback();
    }
}

template class StackAllocator<kAllocatorModeNormal>;
template class StackAllocator<kAllocatorModeRecordCallstacks>;
