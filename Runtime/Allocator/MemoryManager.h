#pragma once
// The one owner of every allocator of the process. It routes each allocation by its label
// through the label table, keeps per-label counters and retries under fallback labels.
//
// It is built in three stages: on the first allocation of the process with the system
// allocator only (every label served by the system heap); at engine start (StaticInitialize)
// with the real allocator set; at shutdown (StaticDestroy) every label returns to the system
// allocator, so frees and allocations made by later static destructors still work.
// The label table is written only in those stages and read without locks.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/AllocatorThreadState.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/TLSAllocatorBase.h"
#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Threads/Mutex.h"

class BucketAllocator;
class DynamicHeapAllocator;
template <class UnderlyingAllocator>
class DualThreadAllocator;

class MemoryManager
{
public:
    class VirtualAllocator;
    class MemoryLock;

    static constexpr int kMaxAllocators = 16;

    // One allocation, free or transfer, as the statistics, the profiler and the log see it.
    struct AllocationLogDetails
    {
        void* block;
        uint64_t size;
        uint64_t alignment; // all bits set for frees
        MemLabelId label;
        const char* operation;
        const char* file;
        int32_t line;
    };

    using AllocationLogCallbacks = CallbackArray1<const AllocationLogDetails&>;

    static MemoryManager* g_MemoryManager;

    static MemoryManager* InitializeMemoryLazily();
    static void StaticInitialize();
    static void LateStaticInitialize() {}
    static void StaticDestroy();

    // Allocation paths.
    void* Allocate(size_t size, size_t alignment, const MemLabelId& label, AllocateOptions options, const char* file,
                   int line);
    void* Reallocate(void* block, size_t size, size_t alignment, const MemLabelId& label, AllocateOptions options,
                     const char* file, int line);
    void Deallocate(void* block, const MemLabelId& label, const char* file, int line);
    // Label-less free: finds the owning allocator by address.
    void Deallocate(void* block, const char* file, int line);
    bool TryTransferMemoryBetweenLabels(void* block, const MemLabelId& from, const MemLabelId& to, size_t size,
                                        size_t alignment, AllocateOptions options, const char* file, int line);

    // Routing.
    BaseAllocator* GetAllocator(const MemLabelId& label)
    {
        // A negative number is no built-in label: the custom look-up refuses it.
        if (static_cast<uint32_t>(label.identifier) < static_cast<uint32_t>(kMemLabelCount))
            return m_DebugAllocatorInUse ? m_Allocators[0] : m_Labels[label.identifier].allocator;
        return GetCustomAllocator(label);
    }
    BaseAllocator* GetAllocatorContainingPtr(const void* block);
    int GetAllocatorCount();
    BaseAllocator* GetAllocatorAtIndex(int index);
    MemLabelId GetFallbackLabel(const MemLabelId& label);
    void SetFallbackLabel(const MemLabelId& label, MemLabelIdentifier mainFallback, MemLabelIdentifier workerFallback);
    MemLabelId GetCorrespondingThreadLabel(const MemLabelId& label) const;
    static const char* GetMemcatName(const MemLabelId& label);

    // Gives the calling thread its temporary allocator (every engine thread at its start).
    void ThreadInitialize(size_t size, const char* name);
    void ThreadCleanup();

    // The calling thread's temporary allocator: its block size (0 without one), a new block size
    // (applied once the thread's stack is empty) and its per-frame upkeep.
    size_t GetTempAllocatorSize();
    void SetTempAllocatorSize(size_t size);
    // As SetTempAllocatorSize, but never below the main thread's configured size; false when there
    // is no temporary allocator.
    bool SetTempAllocatorRequestedSize(size_t size);
    void ThreadTempAllocFrameMaintenance();

    // Once per frame on the main thread (cleanup false) and at engine clean-up (cleanup true):
    // native leak detection first, then every listed allocator.
    void FrameMaintenance(bool cleanup);
    void BeginLeakGuard();
    void EndLeakGuardAndReportSummary();
    // While the managed world is stopped, an allocation can wait forever for a thread that will
    // not run. Check builds report every allocation between these two on the calling thread as an
    // assertion (the allocation still happens); other builds only keep the count. They nest.
    void DisallowAllocationsOnThisThread();
    void ReallowAllocationsOnThisThread();

    // The "memorysetup-" boot options and their values.
    static void PrintConfigSetup();

    // Custom allocators serve labels 166 and up; the allocator stays owned by the caller.
    MemLabelId AddCustomAllocator(BaseAllocator* allocator);
    BaseAllocator* RemoveCustomAllocator(const MemLabelId& label);

    uint16_t RegisterAllocator(BaseAllocator* allocator);
    void UnregisterAllocator(uint16_t identifier);
    VirtualAllocator& GetVirtualAllocator() { return *m_VirtualAllocator; }
    BaseAllocator* GetSystemAllocator() const { return m_SystemAllocator; }
    // The allocators outside the list: the shared bucket allocator of the dual-thread heaps and
    // the profiler's bucket allocator; null when not built.
    BaseAllocator* GetSharedBucketAllocator() const { return m_BucketAllocator; }
    BaseAllocator* GetProfilerBucketAllocator() const { return m_ProfilerBucketAllocator; }
    bool IsReady() const { return m_Ready; }
    // The debug allocator serves every built-in label.
    bool IsDebugAllocatorInUse() const { return m_DebugAllocatorInUse; }
    bool IsStaticallyInitialized() const { return m_StaticallyInitialized; }

    // Allocation logging: records of blocks of at least `threshold` bytes go to the callbacks
    // (the console by default); temporary labels only when asked. Register callbacks before
    // logging starts: the arrays take no lock.
    void StartLoggingAllocations(size_t threshold, bool logTemporaryLabels);
    void StopLoggingAllocations();
    AllocationLogCallbacks& GetAllocationLogCallbacks() { return m_AllocationLogCallbacks; }
    AllocationLogCallbacks& GetDeallocationLogCallbacks() { return m_DeallocationLogCallbacks; }
    static void LogAllocationToConsole(const AllocationLogDetails& details);
    static void LogDeallocationToConsole(const AllocationLogDetails& details);

    // Statistics.
    size_t GetAllocatedMemory(const MemLabelId& label);
    size_t GetAllocCount(const MemLabelId& label);
    size_t GetTotalAllocatedMemory();
    size_t GetTotalReservedMemory();
    size_t GetTotalUnusedReservedMemory() { return GetTotalReservedMemory() - GetTotalAllocatedMemory(); }
    size_t GetTotalAllocationCount();
    size_t GetTotalFragmentationInfo(int* counts, int count);
    size_t GetTotalProfilerMemory();
    size_t GetRequestedPointerSize(const void* block, const MemLabelId& label);
    static void PrintDetailedMemoryStatistics();

    // Memory lock: a memory snapshot stops every regular-label operation while it walks the heaps.
    static void LockAllOperations(void (*callback)(BaseAllocator*));
    static void UnlockAllOperations();

    // Raw system-heap blocks for allocator tables, counted in MallocTrackingManager.
    static void* LowLevelAllocate(size_t size, int alignment);
    static void* LowLevelCAllocate(size_t count, size_t size);
    static void* LowLevelReallocate(void* block, size_t size, size_t oldSize);
    static void LowLevelFree(void* block, size_t size);

private:
    struct LabelInfo
    {
        BaseAllocator* allocator;
        int32_t threadLabel;
        int32_t mainThreadFallback;
        int32_t workerThreadFallback;
        // The counts of threads without an AllocatorThreadState; every other thread counts in
        // its own state, and the label's figures are the sums.
        std::atomic<int64_t> allocatedBytes;
        std::atomic<int64_t> allocationCount;
        // The label's allocator when it is one of the dual-thread allocators this manager built:
        // small requests then go straight to its bucket allocator, as the allocator would send them.
        DualThreadAllocator<DynamicHeapAllocator>* dualThreadAllocator;
    };

    MemoryManager();
    static void InitializeMemory();
    BaseAllocator* GetCustomAllocator(const MemLabelId& label);
    void InitializeFallbackAllocators();
    void InitializeInitialAllocators();
    void InitializeDebugAllocator();
    void InitializeDefaultAllocators();
    void InitializeJobTempAllocators(bool lowMemory);
    // Appends a dual-thread allocator over two new heaps (the shared bucket allocator in front)
    // and files the heaps at its list position, to be destroyed after it.
    BaseAllocator* AppendDualThreadHeap(const char* name, const char* mainName, const char* threadName,
                                        unsigned long long mainBlockSize, unsigned long long threadBlockSize);
    void AppendAllocator(BaseAllocator* allocator);
    void PointAllLabelsAt(BaseAllocator* allocator);
    // Fills the labels' dual-thread shortcuts once the label table is complete.
    void ResolveDualThreadLabels();
    DualThreadAllocator<DynamicHeapAllocator>* GetDualThreadAllocator(const MemLabelId& label) const
    {
        return static_cast<uint32_t>(label.identifier) < static_cast<uint32_t>(kMemLabelCount) && !m_DebugAllocatorInUse
                   ? m_Labels[label.identifier].dualThreadAllocator
                   : nullptr;
    }

    // The common small allocation and free of a dual-thread label, from and to the calling
    // thread's bucket cache: the same work as the full paths below, for as long as nothing calls
    // for more (no logging, no call-stack recording, no tracked root, the memory lock open, an
    // element at hand). Null / false when the full path has to run; nothing was done then.
    inline void* TryAllocateFromThreadCache(size_t size, size_t alignment, const MemLabelId& label);
    inline bool TryDeallocateToThreadCache(void* block, const MemLabelId& label);
    inline BucketAllocator* GetSmallBlockBucket(const MemLabelId& label) const;
    void* AllocateFullPath(size_t size, size_t alignment, const MemLabelId& label, AllocateOptions options,
                           const char* file, int line);
    void DeallocateFullPath(void* block, const MemLabelId& label, const char* file, int line);
    void* FallbackAllocate(size_t size, size_t alignment, const MemLabelId& label, const char* file, int line);
    void FallbackDeallocate(void* block, const MemLabelId& label, const char* file, int line);
    void* ReallocateFallbackToAllocateDeallocate(void* block, size_t size, size_t alignment, const MemLabelId& label,
                                                 AllocateOptions options, const char* file, int line);
    void RegisterAllocation(const AllocationLogDetails& details, BaseAllocator* allocator);
    void RegisterDeallocation(const AllocationLogDetails& details, BaseAllocator* allocator);
    void RegisterAllocationBase(const AllocationLogDetails& details, BaseAllocator* allocator);
    // Per-label counters, kept per thread without read-modify-writes (AllocatorThreadState).
    void AddLabelCounts(MemLabelIdentifier identifier, int64_t bytes, int64_t count)
    {
        AddLabelCounts(AllocatorThreadState::Get(), identifier, bytes, count);
    }
    // `state` is the calling thread's AllocatorThreadState::Get().
    void AddLabelCounts(AllocatorThreadState* state, MemLabelIdentifier identifier, int64_t bytes, int64_t count)
    {
        if (identifier < 0 || identifier >= kMemLabelCount)
            return;
        if (state != nullptr)
        {
            AllocatorThreadState::Add(state->labelBytes[identifier], bytes);
            AllocatorThreadState::Add(state->labelCount[identifier], count);
            return;
        }
        m_Labels[identifier].allocatedBytes.fetch_add(bytes, std::memory_order_relaxed);
        m_Labels[identifier].allocationCount.fetch_add(count, std::memory_order_relaxed);
    }
    // The registration of a block of a dual-thread allocator, whose header and size are known.
    inline void RegisterDualThreadAllocation(void* block, uint64_t size, size_t alignment, const MemLabelId& label,
                                             const char* file, int line, BaseAllocator* allocator,
                                             AllocatorThreadState* state);
    inline void RegisterDualThreadDeallocation(void* block, uint64_t size, const MemLabelId& label, const char* file,
                                               int line, BaseAllocator* allocator, AllocatorThreadState* state);
    int64_t SumLabelBytes(MemLabelIdentifier identifier) const;
    int64_t SumLabelCount(MemLabelIdentifier identifier) const;
    void RegisterDeallocationBase(const AllocationLogDetails& details, BaseAllocator* allocator);
    void TransferAllocation(const AllocationLogDetails& from, const AllocationLogDetails& to);
    // The allocation log and the allocator's console log, when either is on.
    void LogAllocation(const AllocationLogDetails& details, BaseAllocator* allocator);
    void LogDeallocation(const AllocationLogDetails& details, BaseAllocator* allocator);
    void InvokeAllocationLog(const AllocationLogDetails& details);
    void InvokeDeallocationLog(const AllocationLogDetails& details);
    bool LogsAllocation(size_t size) const { return m_LoggingEnabled && size >= m_LoggingThreshold; }
    bool LogsTemporaryAllocation(size_t size) const { return m_LogAllLabels && LogsAllocation(size); }
    void OutOfMemoryError(size_t size, size_t alignment, const MemLabelId& label, const char* file, int line);
    static void WarnAdditionOverflow(AllocateOptions options);
    static bool IsValidLabel(const MemLabelId& label)
    {
        return label.identifier >= 0 && label.identifier < kMemFirstCustomLabel + kMemMaxCustomAllocators;
    }
    // At least 16 and a power of two: the system heap and the headers can only serve those.
    static size_t NormalizeAlignment(size_t alignment)
    {
        return alignment <= 16 ? 16 : size_t(1) << (64 - __builtin_clzll(alignment - 1));
    }

    AllocationLogCallbacks m_AllocationLogCallbacks;
    AllocationLogCallbacks m_DeallocationLogCallbacks;
    bool m_LoggingEnabled = false;
    bool m_LogAllLabels = false;
    uint64_t m_LoggingThreshold = 0;
    int32_t m_AllocatorCount = 0;
    bool m_StaticallyInitialized = false;
    bool m_Ready = false;
    bool m_DebugAllocatorInUse = false;
    TLSAllocatorBase* m_TempAllocator = nullptr;
    BaseAllocator* m_FastTempAllocator = nullptr;
    BaseAllocator* m_BucketAllocator = nullptr;
    // The bucket allocator in front of the dual-thread labels and its largest size, for a quick
    // test of whether an operation can take the thread-cache path; null and 0 without one.
    BucketAllocator* m_SmallBlocks = nullptr;
    size_t m_SmallBlockLimit = 0;
    BaseAllocator* m_SystemAllocator = nullptr;
    BaseAllocator* m_MallocTracking = nullptr;
    BaseAllocator* m_Allocators[kMaxAllocators] = {};
    BaseAllocator* m_MainThreadAllocators[kMaxAllocators] = {};
    BaseAllocator* m_ThreadAllocators[kMaxAllocators] = {};
    BaseAllocator* m_ProfilerBucketAllocator = nullptr;
    int32_t m_CustomAllocatorCount = 0;
    Mutex m_CustomAllocatorMutex;
    // A value above kMaxCustomAllocators is an allocator; otherwise the next free slot.
    uintptr_t m_CustomAllocators[kMemMaxCustomAllocators];
    int32_t m_CustomAllocatorFallbacks[kMemMaxCustomAllocators];
    uintptr_t m_FirstFreeCustomSlot = 0;
    LabelInfo m_Labels[kMemLabelCount];
    VirtualAllocator* m_VirtualAllocator = nullptr;
};

// The global manager pointer, possibly null before the first allocation.
inline MemoryManager* GetMemoryManagerPtr()
{
    return MemoryManager::g_MemoryManager;
}
