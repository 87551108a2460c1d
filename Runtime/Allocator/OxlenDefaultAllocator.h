#pragma once
// A general allocator over a low-level heap: every block carries the 16-byte allocation header,
// and a page table with one bit per 16-byte granule records where live blocks start, so that
// Contains answers exactly. Used for the default, graphics and profiler labels when the system
// allocator is forced. Bookkeeping and the page table are guarded by one mutex; the heap calls
// happen outside it.
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Threads/Mutex.h"

template <typename LLAlloc>
class OxlenDefaultAllocator final : public BaseAllocator
{
public:
    static constexpr size_t kOverhead = 31; // header plus the worst padding of a 16-byte alignment
    // Slots are keyed by the upper 32 bits of an address and keep their key once taken; a heap
    // spread over many 4 GB windows (sanitizer heaps keep each size class apart) needs many.
    static constexpr int kPageTableSlots = 256;

    explicit OxlenDefaultAllocator(const char* name);
    ~OxlenDefaultAllocator() override;

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* block, size_t size, int alignment) override;
    void Deallocate(void* block) override;
    bool Contains(const void* block) const override;
    size_t GetPtrSize(const void* block) const override;
    size_t GetRequestedPtrSize(const void* block) const override { return GetPtrSize(block); }
    void* GetProfilerHeader(const void* block) const override;
    bool ValidateIntegrity(const void* block) override;
    size_t GetOverheadSize(const void*) const { return kOverhead; }
    void WalkAllocations(AllocationCallback allocationCallback, RegionBeginCallback regionBeginCallback,
                         RegionEndCallback regionEndCallback) const override;

private:
    struct PageTableSlot
    {
        uint32_t key;    // upper 32 bits of the addresses this slot covers
        bool used;       // the slot has taken its key
        void* rootTable; // null while no live block falls in the window
    };

    bool RegisterBlock(void* block, size_t size);
    void UnregisterBlock(void* block, size_t size);
    void** FindRootTable(uintptr_t address, bool create);

    PageTableSlot m_Slots[kPageTableSlots] = {};
    mutable Mutex m_Mutex;
};

class LowLevelAllocator;
extern template class OxlenDefaultAllocator<LowLevelAllocator>;
