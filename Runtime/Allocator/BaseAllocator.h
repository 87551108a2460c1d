#pragma once
// The interface every engine allocator implements and the memory manager talks to. It also
// holds the statistics counters most allocators update the same way and the per-frame
// peak-usage histogram. Counters are atomic: the manager reads them without locks.
#include <atomic>
#include <cstddef>
#include <cstdint>

class BaseAllocator
{
public:
    // One live block, as reported by WalkAllocations.
    struct AllocationReportingData
    {
        void* blockStart;
        uint64_t blockSize;
        int32_t overhead;
        uint32_t padding;
        void* profilerHeader;
    };

    // One region of allocator memory (heap block, table, buffer).
    struct MemoryRegionReportingData
    {
        const char* name;
        void* start;
        uint64_t size;
        uint32_t reserved0;
        uint32_t reserved1;
    };

    using AllocationCallback = void (*)(void* block, size_t requestedSize, void* const* callStack,
                                        size_t callStackDepth, const AllocationReportingData& data);
    using RegionBeginCallback = void (*)(const MemoryRegionReportingData& region);
    using RegionEndCallback = void (*)();

    static constexpr int kMaxNameLength = 63;
    static constexpr int kPeakHistogramSize = 32;

    explicit BaseAllocator(const char* name);
    virtual ~BaseAllocator();
    BaseAllocator(const BaseAllocator&) = delete;
    BaseAllocator& operator=(const BaseAllocator&) = delete;

    [[nodiscard]] virtual void* Allocate(size_t size, int alignment) = 0;
    [[nodiscard]] virtual void* Reallocate(void* block, size_t size, int alignment) = 0;
    virtual void Deallocate(void* block) = 0;
    virtual bool TryDeallocate(void* block);
    virtual bool Contains(const void* block) const = 0;
    virtual size_t GetPtrSize(const void* block) const = 0;
    virtual bool IsAssigned() const { return true; }

    virtual size_t GetAllocatedMemorySize() const { return m_TotalAllocatedBytes.load(std::memory_order_relaxed); }
    virtual size_t GetReservedMemorySize() const { return m_TotalReservedBytes.load(std::memory_order_relaxed); }
    virtual size_t GetPeakAllocatedMemorySize() const { return m_PeakAllocatedBytes.load(std::memory_order_relaxed); }
    virtual size_t GetBookKeepingMemorySize() const { return m_BookKeepingMemoryUsage.load(std::memory_order_relaxed); }
    virtual size_t GetNumberOfAllocations() const { return m_NumAllocations.load(std::memory_order_relaxed); }
    virtual size_t GetFragmentationInfo(int* counts, int count) const { return 0; }
    virtual void GetFreeBlockCount(int* counts, int count) const {}
    virtual void GetUsedBlockCount(int* counts, int count) const {}

    virtual void ThreadCleanup() {}
    virtual void FrameMaintenance(bool cleanup);
    virtual void EnableLeakDetection(bool enable) {}
    virtual void PrintDetailedMemoryStatistics(int indent) const;
    virtual void BeginLeakGuard() {}
    virtual void EndLeakGuardAndReportSummary() {}

    // Address of the block's 8-byte allocation-root word, or null when it keeps none.
    virtual void* GetProfilerHeader(const void* block) const = 0;
    virtual size_t GetRequestedPtrSize(const void* block) const = 0;
    virtual bool CheckIntegrity() { return true; }
    virtual bool ValidateIntegrity(const void* block) { return true; }
    virtual void WalkAllocations(AllocationCallback allocationCallback, RegionBeginCallback regionBeginCallback,
                                 RegionEndCallback regionEndCallback) const
    {
    }
    virtual bool IsDelayedRelease() const { return false; }
    virtual bool CanStompMemoryOnAlloc() const { return true; }

    const char* GetName() const { return m_Name; }
    uint16_t GetAllocatorIdentifier() const { return m_AllocatorIdentifier; }
    const int32_t* GetPeakHistogram() const { return m_PeakHistogram; }

    bool IsConsoleLoggingEnabled() const { return m_ConsoleLogEnabled; }
    void SetConsoleLoggingEnabled(bool enabled) { m_ConsoleLogEnabled = enabled; }
    bool IsExemptFromMemoryLock() const { return m_ExemptFromMemoryLock; }
    void SetExemptFromMemoryLock(bool exempt) { m_ExemptFromMemoryLock = exempt; }

    // Debugging walk callbacks.
    static void LogAllocationInfo(void* block, size_t requestedSize, void* const* callStack, size_t callStackDepth,
                                  const AllocationReportingData& data);
    static void LogBeginMemoryRegion(const MemoryRegionReportingData& region) {}
    static void LogEndMemoryRegion() {}

protected:
    // Shared statistics updates for allocators that keep the base counters.
    void RegisterAllocationData(size_t requestedSize, size_t overhead);
    void RegisterDeallocationData(size_t requestedSize, size_t overhead);
    void UpdatePeaks(size_t allocatedBytes);

    char m_Name[kMaxNameLength + 1];
    uint16_t m_AllocatorIdentifier;
    std::atomic<uint32_t> m_NumAllocations{0};
    std::atomic<uint64_t> m_TotalAllocatedBytes{0};
    std::atomic<uint64_t> m_TotalReservedBytes{0};
    std::atomic<uint64_t> m_PeakAllocatedBytes{0};
    std::atomic<uint64_t> m_BookKeepingMemoryUsage{0};
    std::atomic<uint64_t> m_FramePeakAllocatedBytes{0};
    int32_t m_PeakHistogram[kPeakHistogramSize] = {};
    bool m_ConsoleLogEnabled = false;
    bool m_ExemptFromMemoryLock = false;
};

// Size class of a frame's peak for the peak-usage histogram: 0 below 1 KB, else log2 - 9, at most 31.
int GetPeakHistogramSizeClass(uint64_t peakBytes);
