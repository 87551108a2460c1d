#pragma once
// The temporary allocator of label 1: every engine thread gets its own StackAllocator, found
// through a thread-specific slot, so the common paths take no lock. Thread ranges are reserved
// from the virtual allocator under this allocator's identifier (any of their addresses leads back
// here); when a thread ends its range is decommitted and pooled for the next thread asking for the
// same reserved size, and its statistics are kept per thread name.
//
// Only one instance per mode may exist: the thread-specific slot is shared by all of them.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/AllocatorMode.h"
#include "Runtime/Allocator/LocalLowLevelAllocator.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocatorBase.h"
#include "Runtime/Core/Containers/HashMap.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/ThreadSpecificValue.h"

// What the stacks of all ended threads of one name looked like, averaged over those threads.
struct StackAllocatorStats
{
    uint32_t threadCount = 0;
    size_t initialBlockSize = 0;
    size_t committedSize = 0; // at the end of the thread
    size_t peakAllocatedBytes = 0;
    size_t overflowCount = 0;

    void Add(size_t initial, size_t committed, size_t peak, size_t overflows);
};

template <AllocatorMode Mode>
class TLSAllocator final : public TLSAllocatorBase
{
public:
    // Smallest and largest committed size of a thread's stack; its range reserves twice that.
    static constexpr size_t kMinBlockSize = 32;
    static constexpr size_t kMaxBlockSize = 256 * 1024 * 1024;

    TLSAllocator(const char* name, LowLevelVirtualAllocator& virtualAllocator);
    // Every live stack is destroyed; the reserved ranges are released.
    ~TLSAllocator() override;

    // Block operations act on the calling thread's stack: null, false or 0 without one.
    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* p, size_t size, int alignment) override;
    void Deallocate(void* p) override;
    bool TryDeallocate(void* p) override;
    bool Contains(const void* p) const override;
    size_t GetPtrSize(const void* p) const override { return StackAllocator<Mode>::ReadSize(p); }
    size_t GetRequestedPtrSize(const void* p) const override;
    bool IsAssigned() const override { return GetCurrentStack() != nullptr; }
    void* GetProfilerHeader(const void*) const override { return nullptr; }

    // Sums over all live stacks.
    size_t GetAllocatedMemorySize() const override;
    size_t GetBookKeepingMemorySize() const override;
    size_t GetReservedMemorySize() const override;

    // The ending thread gives back its stack.
    void ThreadCleanup() override;
    // Applies the calling thread's pending block size, then the stack's own maintenance.
    void FrameMaintenance(bool cleanup) override;
    void EnableLeakDetection(bool enable) override;
    void PrintDetailedMemoryStatistics(int indent) const override;
    void BeginLeakGuard() override;
    void EndLeakGuardAndReportSummary() override;
    bool CheckIntegrity() override;
    // The calling thread's stack in full; the others only by their regions, since their threads
    // change them meanwhile.
    void WalkAllocations(AllocationCallback allocationCallback, RegionBeginCallback regionBeginCallback,
                         RegionEndCallback regionEndCallback) const override;

    // A thread whose range cannot be reserved or committed gets a stack without memory, which
    // refuses every request: its temporary memory then comes from the fallback label.
    void ThreadInitialize(size_t size, const char* name) override;
    void SetBlockSizeForCurrentThread(size_t size) override;
    StackAllocatorBase* GetCurrentAllocator() const override { return GetCurrentStack(); }

    // The statistics of the ended threads whose stacks had this name; false when none ended yet.
    bool GetThreadStatistics(const char* name, StackAllocatorStats& statistics) const;

private:
    // One statistic summed over every live thread stack, under the mutex.
    size_t SumOverStacks(size_t (BaseAllocator::*statistic)() const) const;

    struct StackAllocatorInfo
    {
        StackAllocatorInfo* next;
        StackAllocator<Mode>* stack;
        uint64_t threadId;
    };

    // A range given back by an ended thread, decommitted.
    struct PooledRange
    {
        PooledRange* next;
        void* start;
        size_t reservedSize;
    };

    struct NewBlock
    {
        void* start;
        size_t committedSize;
        size_t maxSize;
    };

    static StackAllocator<Mode>* GetCurrentStack() { return m_UniqueThreadAllocator; }
    static size_t ClampBlockSize(size_t size);
    // A committed range for a stack of `size` bytes, taken from the pool when one of the same
    // reserved size is there; {null, 0, 0} when nothing could be reserved or committed.
    NewBlock GetNewBlock(size_t size);
    void ReturnBlock(void* start, size_t committedSize, size_t maxSize);
    void PoolRange(void* start, size_t reservedSize);

    StackAllocatorInfo* m_Stacks = nullptr;
    core::hash_map<core::string, StackAllocatorStats> m_Stats;
    LocalLowLevelAllocator m_LocalLowLevelAllocator;
    LowLevelVirtualAllocator& m_VirtualAllocator;
    PooledRange* m_Pool = nullptr;
    mutable Mutex m_Mutex; // guards the stack list, the pool and the statistics

    static ThreadSpecificValue<StackAllocator<Mode>*> m_UniqueThreadAllocator;
    static std::atomic<int> s_InstanceCount;
};

extern template class TLSAllocator<kAllocatorModeNormal>;
extern template class TLSAllocator<kAllocatorModeRecordCallstacks>;
