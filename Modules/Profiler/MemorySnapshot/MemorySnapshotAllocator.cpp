#include "Modules/Profiler/MemorySnapshot/MemorySnapshotAllocator.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/VirtualAllocator.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// Job-temporary lifetimes are not checked here: the frame count is only a header field.
constexpr int kLifetimeFrames = 4;
constexpr int kOverflowAlignment = 16;
} // namespace

MemorySnapshotAllocator::MemorySnapshotAllocator(size_t blockSize, int blockCount, const char* name)
    : ThreadsafeLinearAllocator<false>(blockSize, blockCount, kLifetimeFrames, false, name,
                                       MemoryManager::InitializeMemoryLazily()->GetVirtualAllocator())
{
    // The heap walk locks every allocator but this one: the snapshot allocates while it walks.
    SetExemptFromMemoryLock(true);
}

MemorySnapshotAllocator::~MemorySnapshotAllocator()
{
    Mutex::AutoLock lock(m_OverflowMutex);
    if (m_OverflowCount != 0)
        printf_console("Memory Snapshot Allocator overflowed %d times.\n", static_cast<int>(m_OverflowCount));
    // Blocks still listed are no one's any more once the allocator goes.
    for (uint32_t i = 0; i < m_OverflowCount; ++i)
        MemoryManager::LowLevelFree(m_Overflow[i].pointer, static_cast<size_t>(m_Overflow[i].size));
    MemoryManager::LowLevelFree(m_Overflow, size_t(m_OverflowCapacity) * sizeof(OverflowRecord));
    m_Overflow = nullptr;
    m_OverflowCapacity = 0;
    m_OverflowCount = 0;
}

void* MemorySnapshotAllocator::Allocate(size_t size, int alignment)
{
    if (void* block = ThreadsafeLinearAllocator<false>::Allocate(size, alignment))
        return block;
    return OverflowAllocate(size, alignment);
}

void* MemorySnapshotAllocator::OverflowAllocate(size_t size, int)
{
    Mutex::AutoLock lock(m_OverflowMutex);
    if (m_OverflowCount == m_OverflowCapacity)
    {
        const uint32_t capacity = m_OverflowCapacity < 2 ? 2 : m_OverflowCapacity * 2;
        void* table = MemoryManager::LowLevelReallocate(m_Overflow, size_t(capacity) * sizeof(OverflowRecord),
                                                        size_t(m_OverflowCapacity) * sizeof(OverflowRecord));
        if (table == nullptr)
            return nullptr;
        m_Overflow = static_cast<OverflowRecord*>(table);
        m_OverflowCapacity = capacity;
    }
    // The system heap aligns to 16; the memory manager never asks a custom allocator for more.
    void* block = MemoryManager::LowLevelAllocate(size, kOverflowAlignment);
    if (block == nullptr)
        return nullptr;
    m_Overflow[m_OverflowCount++] = {static_cast<uint64_t>(size), block};
    return block;
}

void MemorySnapshotAllocator::Deallocate(void* block)
{
    if (ThreadsafeLinearAllocator<false>::Contains(block))
        ThreadsafeLinearAllocator<false>::Deallocate(block);
    else
        OverflowDeallocate(block);
}

void MemorySnapshotAllocator::OverflowDeallocate(void* block)
{
    Mutex::AutoLock lock(m_OverflowMutex);
    for (uint32_t i = 0; i < m_OverflowCount; ++i)
    {
        if (m_Overflow[i].pointer != block)
            continue;
        MemoryManager::LowLevelFree(block, static_cast<size_t>(m_Overflow[i].size));
        m_Overflow[i] = m_Overflow[--m_OverflowCount];
        break;
    }
    if (m_OverflowCount == 0 && m_Overflow != nullptr)
    {
        MemoryManager::LowLevelFree(m_Overflow, size_t(m_OverflowCapacity) * sizeof(OverflowRecord));
        m_Overflow = nullptr;
        m_OverflowCapacity = 0;
    }
}

const MemorySnapshotAllocator::OverflowRecord* MemorySnapshotAllocator::FindOverflowRecord(const void* address) const
{
    const uintptr_t value = reinterpret_cast<uintptr_t>(address);
    for (uint32_t i = 0; i < m_OverflowCount; ++i)
    {
        const uintptr_t start = reinterpret_cast<uintptr_t>(m_Overflow[i].pointer);
        if (value >= start && value - start < m_Overflow[i].size)
            return &m_Overflow[i];
    }
    return nullptr;
}

bool MemorySnapshotAllocator::Contains(const void* block) const
{
    if (ThreadsafeLinearAllocator<false>::Contains(block))
        return true;
    Mutex::AutoLock lock(m_OverflowMutex);
    return FindOverflowRecord(block) != nullptr;
}

size_t MemorySnapshotAllocator::GetPtrSize(const void* block) const
{
    if (ThreadsafeLinearAllocator<false>::Contains(block))
        return ThreadsafeLinearAllocator<false>::GetPtrSize(block);
    Mutex::AutoLock lock(m_OverflowMutex);
    const OverflowRecord* record = FindOverflowRecord(block);
    return record != nullptr ? static_cast<size_t>(record->size) : 0;
}

void MemorySnapshotAllocator::WalkAllocations(AllocationCallback allocationCallback,
                                              RegionBeginCallback regionBeginCallback,
                                              RegionEndCallback regionEndCallback) const
{
    ThreadsafeLinearAllocator<false>::WalkAllocations(allocationCallback, regionBeginCallback, regionEndCallback);
    if (allocationCallback == nullptr)
        return;
    Mutex::AutoLock lock(m_OverflowMutex);
    if (m_Overflow == nullptr)
        return;
    // The walking snapshot allocates from this allocator on this thread (the mutex lets it in), so
    // the table may move or shrink between reports: it is read afresh for each one.
    AllocationReportingData table = {m_Overflow, uint64_t(m_OverflowCapacity) * sizeof(OverflowRecord), 0, 0, nullptr};
    allocationCallback(table.blockStart, static_cast<size_t>(table.blockSize), nullptr, 0, table);
    for (uint32_t i = 0; i < m_OverflowCount; ++i)
    {
        const OverflowRecord record = m_Overflow[i];
        const AllocationReportingData data = {record.pointer, record.size, 0, 0, nullptr};
        allocationCallback(record.pointer, static_cast<size_t>(record.size), nullptr, 0, data);
    }
}

uint32_t MemorySnapshotAllocator::GetOverflowCount() const
{
    Mutex::AutoLock lock(m_OverflowMutex);
    return m_OverflowCount;
}

uint32_t MemorySnapshotAllocator::GetOverflowCapacity() const
{
    Mutex::AutoLock lock(m_OverflowMutex);
    return m_OverflowCapacity;
}
