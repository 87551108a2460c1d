#pragma once
// The working allocator of one memory snapshot operation. A snapshot must not disturb the heaps it
// describes and must keep allocating while every other allocator is locked for the heap walk, so
// each operation registers one of these as a custom allocator (exempt from the memory lock) and
// allocates all its data under the label it gets back.
//
// Requests go to a thread-safe linear allocator of a fixed number of large blocks; what the blocks
// cannot serve takes the overflow path: system memory from the low-level allocator, listed in a
// table guarded by a mutex. Any thread may allocate and free.
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/ThreadsafeLinearAllocator.h"
#include "Runtime/Threads/Mutex.h"

class MemorySnapshotAllocator final : public ThreadsafeLinearAllocator<false>
{
public:
    // The linear part clamps blockSize to 32 bytes .. 128 MB and blockCount to 2 .. 64.
    MemorySnapshotAllocator(size_t blockSize, int blockCount, const char* name);
    // Frees outstanding overflow blocks (reporting how many there were) and the table.
    ~MemorySnapshotAllocator() override;

    void* Allocate(size_t size, int alignment) override;
    // Always null: the memory manager then allocates anew, copies and frees.
    void* Reallocate(void* block, size_t size, int alignment) override { return nullptr; }
    void Deallocate(void* block) override;
    bool Contains(const void* block) const override;
    // Also for a pointer inside an overflow block: that block's size.
    size_t GetPtrSize(const void* block) const override;
    void WalkAllocations(AllocationCallback allocationCallback, RegionBeginCallback regionBeginCallback,
                         RegionEndCallback regionEndCallback) const override;

    uint32_t GetOverflowCount() const;
    uint32_t GetOverflowCapacity() const;

private:
    struct OverflowRecord
    {
        uint64_t size;
        void* pointer;
    };
    static_assert(sizeof(OverflowRecord) == 16);

    void* OverflowAllocate(size_t size, int alignment);
    void OverflowDeallocate(void* block);
    // The record whose block holds the address, or null. Call under the mutex.
    const OverflowRecord* FindOverflowRecord(const void* address) const;

    mutable Mutex m_OverflowMutex;
    OverflowRecord* m_Overflow = nullptr;
    uint32_t m_OverflowCapacity = 0;
    uint32_t m_OverflowCount = 0;
};
