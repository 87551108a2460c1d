#pragma once
// A bump allocator over one range: every block goes on top of the previous one and is normally
// freed in reverse order. A block freed below the top is only marked; its memory comes back once
// everything above it has been freed. The range is either a fixed buffer or a reservation of which
// a growing prefix is committed, so a stack never moves. One thread uses a stack; its statistics
// are still atomic because other threads read them.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/AllocatorMode.h"
#include "Runtime/Allocator/BaseAllocator.h"

class LowLevelVirtualAllocator;

class StackAllocatorBase : public BaseAllocator
{
public:
    // Regions only: for stacks that another thread is changing meanwhile.
    virtual void WalkAllocationsSimple(RegionBeginCallback regionBeginCallback,
                                       RegionEndCallback regionEndCallback) const;
    void PrintDetailedMemoryStatistics(int indent) const override;

    void EnableLeakDetection(bool) override {}
    void* GetProfilerHeader(const void*) const override { return nullptr; }

    // Installs another range (the stack must be empty): the committed amount becomes the initial
    // and the requested block size.
    void SetNewBlock(void* block, size_t committedSize, size_t maxSize);

    bool IsEmpty() const { return m_Top == 0; }
    void* GetBlock() const { return reinterpret_cast<void*>(m_Block); }
    size_t GetCommittedSize() const { return m_CommittedSize.load(std::memory_order_relaxed); }
    size_t GetMaxSize() const { return m_MaxSize; }
    size_t GetInitialBlockSize() const { return m_InitialBlockSize; }
    // A resize that waits until the stack is empty.
    size_t GetRequestedBlockSize() const { return m_RequestedBlockSize; }
    void SetRequestedBlockSize(size_t size) { m_RequestedBlockSize = size; }
    size_t GetOverflowCount() const { return m_OverflowCount.load(std::memory_order_relaxed); }

protected:
    StackAllocatorBase(void* block, size_t committedSize, size_t maxSize, const char* name,
                       LowLevelVirtualAllocator* lowLevelAllocator);

    bool IsInCommittedRange(const void* p) const
    {
        const uintptr_t address = reinterpret_cast<uintptr_t>(p);
        return address >= m_Block && address - m_Block < GetCommittedSize();
    }
    // Commits the reservation up to `needed` bytes from the block start; false when that fails.
    bool CommitUpTo(size_t needed);

    uintptr_t m_Top = 0; // user pointer of the most recent block, 0 when empty
    uintptr_t m_Block = 0;
    std::atomic<size_t> m_CommittedSize;
    size_t m_MaxSize;
    size_t m_InitialBlockSize;
    size_t m_RequestedBlockSize;
    std::atomic<size_t> m_OverflowCount{0}; // requests refused because they did not fit the maximum
    LowLevelVirtualAllocator* m_LowLevelAllocator;
    uintptr_t m_LeakGuardTop = 0;
    size_t m_LeakGuardAllocationCount = 0;
};

template <AllocatorMode Mode>
class StackAllocator : public StackAllocatorBase
{
public:
    // Room in front of every block: the header (previous top, size word, header slot size) and,
    // in the call-stack mode, the allocating call stack, which ends where the block starts.
    static constexpr size_t kCallstackDepth = 20;
    static constexpr size_t kHeaderSize = Mode == kAllocatorModeNormal ? 16 : 16 + kCallstackDepth * sizeof(void*);
    // The size word holds size << 1 in 32 bits.
    static constexpr size_t kMaxRequestSize = (size_t(1) << 31) - 1;

    // A fixed buffer, wholly committed; nothing can be committed later.
    StackAllocator(void* buffer, size_t size, const char* name);
    // A reservation of maxSize bytes whose first committedSize bytes are committed; more is committed
    // through lowLevelAllocator as the stack grows.
    StackAllocator(void* block, size_t committedSize, size_t maxSize, const char* name,
                   LowLevelVirtualAllocator* lowLevelAllocator);
    ~StackAllocator() override;

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* p, size_t size, int alignment) override;
    void Deallocate(void* p) override;
    bool TryDeallocate(void* p) override;
    bool Contains(const void* p) const override { return IsInCommittedRange(p); }
    size_t GetPtrSize(const void* p) const override { return ReadSize(p); }
    size_t GetRequestedPtrSize(const void* p) const override { return ReadSize(p); }

    void BeginLeakGuard() override;
    void EndLeakGuardAndReportSummary() override;
    void WalkAllocations(AllocationCallback allocationCallback, RegionBeginCallback regionBeginCallback,
                         RegionEndCallback regionEndCallback) const override;

    // Counts every block still allocated as freed and empties the stack.
    void FreeAllStackAllocations();

    // The requested size of a block of any stack of this mode, read from its header.
    static size_t ReadSize(const void* p);

private:
    uintptr_t EndOf(uintptr_t p) const;
    bool IsFreed(uintptr_t p) const;
    // Whether p is a block below the top that has not been freed yet.
    bool IsLiveBlock(uintptr_t p) const;
    // Takes a block's bytes and its header bytes off the statistics and marks it freed.
    void Release(uintptr_t p);
    void PopFreedBlocks();
    void ResizeInPlace(uintptr_t p, size_t oldSize, size_t newSize);
    void* Move(void* p, size_t size, int alignment);
    void ReportBlock(uintptr_t p, AllocationCallback callback) const;
};

extern template class StackAllocator<kAllocatorModeNormal>;
extern template class StackAllocator<kAllocatorModeRecordCallstacks>;
