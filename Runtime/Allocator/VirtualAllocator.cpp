#include "Runtime/Allocator/VirtualAllocator.h"

#include <cstdlib>
#include <cstring>

#include "External/platkit/Platkit_Memory.h"
#include "Runtime/Allocator/MallocTrackingManager.h"
#include "Runtime/Logging/LogAssert.h"

using namespace OxlenClassic;

namespace
{
size_t SystemPageSize()
{
    Platkit_Memory_PageSizeInfo info = {};
    Platkit_Memory_GetPageSizeInfo(&info);
    return static_cast<size_t>(info.defaultPageSize);
}

constexpr size_t kTableBytes = MemoryManager::VirtualAllocator::kEntriesPerTable * sizeof(uint32_t);

size_t TableIndex(uintptr_t region)
{
    return (region >> 15) & 0x7FFF;
}

size_t EntryIndex(uintptr_t region)
{
    return region & 0x7FFF;
}
} // namespace

MemoryManager::VirtualAllocator::VirtualAllocator() : LowLevelVirtualAllocator(SystemPageSize())
{
    for (int i = 1; i < kMaxAllocators; ++i)
        m_Registry[i].store(static_cast<uintptr_t>(i + 1), std::memory_order_relaxed);
}

MemoryManager::VirtualAllocator::~VirtualAllocator()
{
    for (std::atomic<BlockInfo*>& slot : m_BlockMap)
    {
        if (BlockInfo* table = slot.exchange(nullptr))
        {
            free(table);
            MallocTrackingManager::s_MallocLLAllocBytes.fetch_sub(kTableBytes, std::memory_order_relaxed);
        }
    }
}

void* MemoryManager::VirtualAllocator::ReserveMemoryBlock(size_t size, BlockInfo info)
{
    AutoReadLockT<ReadWriteLock> access(m_AccessLock);
    size = RoundUpToPage(size);
    Platkit_ErrorState error = {};
    const Platkit_Memory_PageAllocation pages = Platkit_Memory_AllocatePages(
        m_PageSize, size / m_PageSize, kRegionSize / m_PageSize, Platkit_Memory_PageState::Reserved, &error);
    if (error.code != Platkit_ErrorCode::Success || pages.ptr == nullptr)
        return nullptr;
    m_ReservedBytes.fetch_add(size, std::memory_order_relaxed);
    MarkMemoryBlocks(pages.ptr, size, info);
    return pages.ptr;
}

void MemoryManager::VirtualAllocator::ReleaseMemoryBlock(void* start, size_t size)
{
    if (start == nullptr)
        return;
    AutoReadLockT<ReadWriteLock> access(m_AccessLock);
    size = RoundUpToPage(size);
    MarkMemoryBlocks(start, size, 0);
    Platkit_ErrorState error = {};
    Platkit_Memory_ReleasePages({start, m_PageSize, size / m_PageSize}, &error);
    m_ReservedBytes.fetch_sub(size, std::memory_order_relaxed);
}

size_t MemoryManager::VirtualAllocator::CommitMemory(void* start, size_t size)
{
    AutoReadLockT<ReadWriteLock> access(m_AccessLock);
    size = RoundUpToPage(size);
    Platkit_ErrorState error = {};
    Platkit_Memory_SetPageState(start, m_PageSize, size / m_PageSize, Platkit_Memory_PageState::ReadWrite, &error);
    if (error.code != Platkit_ErrorCode::Success)
        return 0;
    m_CommittedBytes.fetch_add(size, std::memory_order_relaxed);
    return size;
}

size_t MemoryManager::VirtualAllocator::DecommitMemory(void* start, size_t size)
{
    AutoReadLockT<ReadWriteLock> access(m_AccessLock);
    size = RoundUpToPage(size);
    Platkit_ErrorState error = {};
    Platkit_Memory_SetPageState(start, m_PageSize, size / m_PageSize, Platkit_Memory_PageState::Reserved, &error);
    m_CommittedBytes.fetch_sub(size, std::memory_order_relaxed);
    return size;
}

void MemoryManager::VirtualAllocator::MarkMemoryBlocks(void* start, size_t size, BlockInfo info)
{
    const uintptr_t first = reinterpret_cast<uintptr_t>(start) >> kRegionShift;
    // Every region the range touches, the partly used last one included: a block there must
    // still be traced back to its owner.
    const uintptr_t end = (reinterpret_cast<uintptr_t>(start) + size + kRegionSize - 1) >> kRegionShift;
    uint32_t index = 0;
    for (uintptr_t region = first; region < end; ++region)
    {
        const BlockInfo value = info == 0 ? 0 : (info & kPayloadMask) | (index << kIndexShift);
        SetMemoryBlockOwnerAndOffset(region, value);
        if (index < kMaxRegionIndex)
            ++index;
    }
}

void MemoryManager::VirtualAllocator::SetMemoryBlockOwnerAndOffset(uintptr_t region, BlockInfo value)
{
    std::atomic<BlockInfo*>& slot = m_BlockMap[TableIndex(region)];
    BlockInfo* table = slot.load(std::memory_order_acquire);
    if (table == nullptr)
    {
        if (value == 0)
            return; // nothing was ever marked here
        void* created = nullptr;
        if (posix_memalign(&created, 16, kTableBytes) != 0)
            abort(); // losing the owner of reserved memory would corrupt every later free
        memset(created, 0, kTableBytes);
        MallocTrackingManager::s_MallocLLAllocBytes.fetch_add(kTableBytes, std::memory_order_relaxed);
        BlockInfo* expected = nullptr;
        if (slot.compare_exchange_strong(expected, static_cast<BlockInfo*>(created), std::memory_order_acq_rel))
        {
            table = static_cast<BlockInfo*>(created);
        }
        else
        {
            free(created);
            MallocTrackingManager::s_MallocLLAllocBytes.fetch_sub(kTableBytes, std::memory_order_relaxed);
            table = expected;
        }
    }
    reinterpret_cast<std::atomic<BlockInfo>*>(table)[EntryIndex(region)].store(value, std::memory_order_release);
}

LowLevelVirtualAllocator::BlockInfo MemoryManager::VirtualAllocator::GetRegionEntry(uintptr_t region) const
{
    const BlockInfo* table = m_BlockMap[TableIndex(region)].load(std::memory_order_acquire);
    if (table == nullptr)
        return 0;
    return reinterpret_cast<const std::atomic<BlockInfo>*>(table)[EntryIndex(region)].load(std::memory_order_acquire);
}

LowLevelVirtualAllocator::BlockInfo MemoryManager::VirtualAllocator::GetBlockInfoFromPointer(const void* pointer) const
{
    return GetRegionEntry(reinterpret_cast<uintptr_t>(pointer) >> kRegionShift);
}

void* MemoryManager::VirtualAllocator::GetMemoryBlockFromPointer(const void* pointer) const
{
    uintptr_t region = reinterpret_cast<uintptr_t>(pointer) >> kRegionShift;
    BlockInfo entry = GetRegionEntry(region);
    while (GetRegionIndex(entry) == kMaxRegionIndex)
    {
        region -= kMaxRegionIndex;
        entry = GetRegionEntry(region);
        if (entry == 0)
            return nullptr;
    }
    if (GetOwner(entry) == 0)
        return nullptr;
    return reinterpret_cast<void*>((region - GetRegionIndex(entry)) << kRegionShift);
}

uint16_t MemoryManager::VirtualAllocator::RegisterAllocator(BaseAllocator* allocator)
{
    Mutex::AutoLock lock(m_RegistryLock);
    const uint16_t identifier = m_FirstFreeIdentifier;
    if (identifier >= kMaxAllocators)
    {
        ErrorStringMsg("More than %d Allocators are registered. Reduce allocator count", kMaxAllocators);
        return 0; // owns no address range; the registry stays intact
    }
    m_FirstFreeIdentifier = static_cast<uint16_t>(m_Registry[identifier].load(std::memory_order_relaxed));
    m_Registry[identifier].store(reinterpret_cast<uintptr_t>(allocator), std::memory_order_release);
    return identifier;
}

void MemoryManager::VirtualAllocator::UnregisterAllocator(uint16_t identifier)
{
    if (identifier == 0 || identifier >= kMaxAllocators)
        return;
    Mutex::AutoLock lock(m_RegistryLock);
    m_Registry[identifier].store(m_FirstFreeIdentifier, std::memory_order_release);
    m_FirstFreeIdentifier = identifier;
}

BaseAllocator* MemoryManager::VirtualAllocator::GetAllocatorFromIdentifier(uint16_t identifier) const
{
    if (identifier == 0 || identifier >= kMaxAllocators)
        return nullptr;
    const uintptr_t value = m_Registry[identifier].load(std::memory_order_acquire);
    return value < static_cast<uintptr_t>(kMaxAllocators) ? nullptr : reinterpret_cast<BaseAllocator*>(value);
}
