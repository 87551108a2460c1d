#pragma once
// The memory manager's virtual allocator: reserves and commits address space for the
// allocators, records the owner of every 256 KB region, and keeps the registry that maps
// allocator identifiers to allocators. The block map is read without locks: tables are only
// ever added, entries are 32-bit stores.
#include <atomic>

#include "Runtime/Allocator/LowLevelVirtualAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/ReadWriteLock.h"

class BaseAllocator;

class MemoryManager::VirtualAllocator final : public LowLevelVirtualAllocator
{
public:
    static constexpr int kMaxAllocators = 2048;
    static constexpr size_t kTableCount = 32768;      // each table covers 8 GB
    static constexpr size_t kEntriesPerTable = 32768; // one BlockInfo per 256 KB region

    VirtualAllocator();
    ~VirtualAllocator();

    void* ReserveMemoryBlock(size_t size, BlockInfo info) override;
    void ReleaseMemoryBlock(void* start, size_t size) override;
    size_t CommitMemory(void* start, size_t size) override;
    size_t DecommitMemory(void* start, size_t size) override;
    void* GetMemoryBlockFromPointer(const void* pointer) const override;
    BlockInfo GetBlockInfoFromPointer(const void* pointer) const override;

    uint16_t RegisterAllocator(BaseAllocator* allocator);
    void UnregisterAllocator(uint16_t identifier);
    // The allocator registered under an identifier, or null.
    BaseAllocator* GetAllocatorFromIdentifier(uint16_t identifier) const;

    // Holds off every reservation, release, commit and decommit until unlocked.
    void LockVirtualMemoryAccess() { m_AccessLock.WriteLock(); }
    void UnlockVirtualMemoryAccess() { m_AccessLock.WriteUnlock(); }

    uint64_t GetReservedBytes() const { return m_ReservedBytes.load(std::memory_order_relaxed); }
    uint64_t GetCommittedBytes() const { return m_CommittedBytes.load(std::memory_order_relaxed); }

private:
    void MarkMemoryBlocks(void* start, size_t size, BlockInfo info);
    void SetMemoryBlockOwnerAndOffset(uintptr_t region, BlockInfo value);
    BlockInfo GetRegionEntry(uintptr_t region) const;

    Mutex m_RegistryLock;
    std::atomic<BlockInfo*> m_BlockMap[kTableCount] = {};
    uint16_t m_FirstFreeIdentifier = 1;
    // A live entry holds the allocator; a free entry holds the next free identifier (below 2048).
    std::atomic<uintptr_t> m_Registry[kMaxAllocators] = {};
    std::atomic<uint64_t> m_ReservedBytes{0};
    std::atomic<uint64_t> m_CommittedBytes{0};
    ReadWriteLock m_AccessLock;
};
