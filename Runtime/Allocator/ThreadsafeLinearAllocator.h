#pragma once
// The allocator of the job-temporary labels: memory that jobs on any thread allocate and free
// within a few frames. Allocation is one atomic add on a shared word, from a few large blocks; a
// block is reused once every byte handed out from it was freed, in whatever order. The lifetime in
// frames is checked and reported, not enforced: memory older than it is reported as a leak and
// never taken back.
//
// The leak-validation variant keeps each allocation's call stack and leak-guard depth in a larger
// header and serialises allocations, so that leaks can be listed with their call stacks.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/ChunkedAllocator.h"
#include "Runtime/Allocator/LowLevelVirtualAllocator.h"
#include "Runtime/Threads/Mutex.h"

namespace ThreadsafeLinearAllocatorDetail
{
// In front of the caller's pointer in the plain variant.
struct PlainHeader
{
    uint32_t totalSize; // requested size + alignment + 7
    uint16_t alignmentMinusOne;
    uint8_t blockIndex;
    uint8_t flags; // bits 0-3 frame index at allocation, bit 4 allocated
};

// In front of the caller's pointer in the leak-validation variant. The raw allocation starts with
// the 32-bit distance from its start to this header, so a block's allocations can be walked.
struct ValidationHeader
{
    uint32_t totalSize; // requested size + alignment + 187
    uint16_t alignmentMinusOne;
    uint8_t blockIndex;
    uint8_t flags;
    uint16_t leakGuardSection; // the leak-guard depth at allocation
    uint8_t unused[6];
    uint64_t rawEnd;
    void* callStack[20];
};
} // namespace ThreadsafeLinearAllocatorDetail

template <bool leakValidation>
class ThreadsafeLinearAllocator : public BaseAllocator
{
public:
    static constexpr size_t kMinBlockSize = 32;
    static constexpr size_t kMaxBlockSize = 0x8000000;
    static constexpr int kMaxLeakGuardDepth = 16;
    static constexpr int kCallStackFrames = 20;

    // blockSize is clamped to 32 bytes .. 128 MB; maxBlocks to 2 .. 64. Frame indexes wrap every 16
    // frames, so lifetimes up to 15 frames can be checked.
    ThreadsafeLinearAllocator(size_t blockSize, int maxBlocks, int lifetimeFrames, bool checkLifetime, const char* name,
                              LowLevelVirtualAllocator& lowLevelAllocator);

    static constexpr size_t AllocationHeaderSize() { return leakValidation ? 184 : 8; }

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* block, size_t size, int alignment) override;
    void Deallocate(void* block) override;
    bool TryDeallocate(void* block) override;
    bool Contains(const void* block) const override;
    size_t GetPtrSize(const void* block) const override;
    size_t GetRequestedPtrSize(const void* block) const override { return GetPtrSize(block); }
    size_t GetAllocatedMemorySize() const override;
    size_t GetReservedMemorySize() const override;
    void* GetProfilerHeader(const void*) const override { return nullptr; }
    void FrameMaintenance(bool cleanup) override;
    void BeginLeakGuard() override;
    void EndLeakGuardAndReportSummary() override;
    void PrintDetailedMemoryStatistics(int indent) const override;
    void WalkAllocations(AllocationCallback allocationCallback, RegionBeginCallback regionBeginCallback,
                         RegionEndCallback regionEndCallback) const override;

    // Logs every live allocation of all blocks in use, or of one block, made in frame frameIndex
    // (0-15), or all of them for -1.
    void PrintAllocations(int frameIndex) requires leakValidation;
    void PrintBlockAllocations(uint32_t block, int frameIndex) requires leakValidation;

    size_t GetTooLargeCount() const { return m_TooLargeCount.load(std::memory_order_relaxed); }
    size_t GetFullCount() const { return m_FullCount.load(std::memory_order_relaxed); }

private:
    using Header = std::conditional_t<leakValidation, ThreadsafeLinearAllocatorDetail::ValidationHeader,
                                      ThreadsafeLinearAllocatorDetail::PlainHeader>;
    // Bytes in front of the caller's pointer at least: the header and, with validation, the distance word.
    static constexpr size_t kPrefixSize = leakValidation ? 4 + sizeof(Header) : sizeof(Header);

    void* AllocateInternal(size_t size, int alignment);
    void PrintSingleAllocation(uint32_t block, const Header& header, const void* pointer) requires leakValidation;
    // Calls visit(block, header, headerAddress, pointer) for every live allocation of a block in use.
    template <typename Visit>
    void ForEachLiveAllocation(uint32_t block, Visit visit) requires leakValidation;

    uint32_t m_BlockSize;
    OxlenClassic::detail::chunked_allocator m_Chunks;
    LowLevelVirtualAllocator& m_LowLevelAllocator;
    uint32_t m_LifetimeFrames;
    Mutex m_Mutex;
    // Plain variant: the allocated size when the guard began. Validation variant: the guard's thread.
    uint64_t m_LeakGuardRecord = 0;
    int32_t m_LeakGuardDepth = 0;
    std::atomic<uint32_t> m_FrameCounter{0};
    bool m_CheckLifetime;
    bool m_StackTraces;
    uint64_t m_OverAgeBlocks = 0;
    std::atomic<size_t> m_TooLargeCount{0};
    std::atomic<size_t> m_FullCount{0};
    // Validation variant: where the last allocation of each block ends, the limit of its walk.
    uint64_t m_WalkEnd[leakValidation ? OxlenClassic::detail::chunked_allocator::kMaxBlocks : 1] = {};
};

// Storage the memory manager provides for one job-temporary allocator of either variant.
struct alignas(alignof(ThreadsafeLinearAllocator<true>)) ThreadsafeLinearAllocatorStorage
{
    unsigned char bytes[sizeof(ThreadsafeLinearAllocator<true>) > sizeof(ThreadsafeLinearAllocator<false>)
                            ? sizeof(ThreadsafeLinearAllocator<true>)
                            : sizeof(ThreadsafeLinearAllocator<false>)];
};

// Builds the leak-validation variant in `storage` when job-temporary leak validation is switched on
// (-diag-job-temp-memory-leak-validation), else the plain one.
BaseAllocator* createThreadsafeLinearAllocator(ThreadsafeLinearAllocatorStorage& storage, size_t blockSize,
                                               int maxBlocks, int lifetimeFrames, bool checkLifetime, const char* name,
                                               LowLevelVirtualAllocator& lowLevelAllocator);

extern template class ThreadsafeLinearAllocator<false>;
extern template class ThreadsafeLinearAllocator<true>;
