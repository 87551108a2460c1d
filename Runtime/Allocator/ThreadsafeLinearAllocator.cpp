#include "Runtime/Allocator/ThreadsafeLinearAllocator.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>

#include "Runtime/Diagnostics/Stacktrace.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Utilities/DiagnosticSwitches.h"
#include "Runtime/Utilities/MemoryUtilities.h"
#include "Runtime/Utilities/NumberText.h"

using OxlenClassic::detail::chunked_allocator;
using ThreadsafeLinearAllocatorDetail::PlainHeader;
using ThreadsafeLinearAllocatorDetail::ValidationHeader;

static_assert(sizeof(PlainHeader) == 8);
static_assert(sizeof(ValidationHeader) == 184);
static_assert(offsetof(ValidationHeader, flags) == 7);
static_assert(offsetof(ValidationHeader, leakGuardSection) == 8);
static_assert(offsetof(ValidationHeader, rawEnd) == 16);
static_assert(offsetof(ValidationHeader, callStack) == 24);

namespace
{
constexpr uint8_t kFrameIndexMask = 0xF;
constexpr uint8_t kAllocatedFlag = 0x10;
constexpr int kFrameIndexCount = 16;
// The allocation machinery's own frames, left out of recorded call stacks.
constexpr int kSkippedCallStackFrames = 6;
// The header stores alignment - 1 in 16 bits.
constexpr int kMaxAlignment = 65536;

const char* const kDebugHint = "To Debug, run app with -diag-job-temp-memory-leak-validation cmd line argument. This "
                               "will output the callstacks of the leaked allocations.";

template <typename Header>
Header ReadHeader(const void* pointer)
{
    Header header;
    memcpy(&header, static_cast<const char*>(pointer) - sizeof(Header), sizeof(Header));
    return header;
}

// The flags byte is read and changed by several threads; a byte is always suitably aligned.
template <typename Header>
std::atomic_ref<uint8_t> FlagsOf(const void* pointer)
{
    char* header = const_cast<char*>(static_cast<const char*>(pointer)) - sizeof(Header);
    return std::atomic_ref<uint8_t>(*reinterpret_cast<uint8_t*>(header + offsetof(Header, flags)));
}

int AgeInFrames(uint32_t now, uint32_t then)
{
    int age = static_cast<int>(now & kFrameIndexMask) - static_cast<int>(then & kFrameIndexMask);
    return age < 0 ? age + kFrameIndexCount : age;
}

size_t ClampBlockSize(size_t blockSize, size_t minimum, size_t maximum)
{
    return blockSize < minimum ? minimum : (blockSize > maximum ? maximum : blockSize);
}

void FormatPrefix(char (&prefix)[128], int indent)
{
    const int length = indent * 4 < 0 ? 0 : (indent * 4 < 127 ? indent * 4 : 127);
    memset(prefix, ' ', static_cast<size_t>(length));
    prefix[length] = '\0';
}
} // namespace

template <bool leakValidation>
ThreadsafeLinearAllocator<leakValidation>::ThreadsafeLinearAllocator(size_t blockSize, int maxBlocks,
                                                                     int lifetimeFrames, bool checkLifetime,
                                                                     const char* name,
                                                                     LowLevelVirtualAllocator& lowLevelAllocator)
    : BaseAllocator(name), m_BlockSize(static_cast<uint32_t>(ClampBlockSize(blockSize, kMinBlockSize, kMaxBlockSize))),
      m_Chunks(lowLevelAllocator, m_AllocatorIdentifier, m_BlockSize, maxBlocks < 0 ? 0 : maxBlocks),
      m_LowLevelAllocator(lowLevelAllocator), m_LifetimeFrames(static_cast<uint32_t>(lifetimeFrames)),
      m_CheckLifetime(checkLifetime), m_StackTraces(leakValidation)
{
}

template <bool leakValidation>
void* ThreadsafeLinearAllocator<leakValidation>::Allocate(size_t size, int alignment)
{
    if constexpr (leakValidation)
    {
        Mutex::AutoLock lock(m_Mutex);
        return AllocateInternal(size, alignment);
    }
    else
    {
        return AllocateInternal(size, alignment);
    }
}

template <bool leakValidation>
void* ThreadsafeLinearAllocator<leakValidation>::AllocateInternal(size_t size, int alignment)
{
    if (alignment < 1)
        alignment = 1;
    if (alignment > kMaxAlignment)
        return nullptr;
    const size_t maxRequest = m_Chunks.max_request();
    if (size > maxRequest)
    {
        m_TooLargeCount.fetch_add(1, std::memory_order_relaxed);
        return nullptr;
    }
    const size_t total = size + static_cast<size_t>(alignment) + kPrefixSize - 1;
    uint32_t block = 0;
    char* raw = static_cast<char*>(m_Chunks.allocate(total, block));
    if (raw == nullptr)
    {
        if (total > maxRequest)
            m_TooLargeCount.fetch_add(1, std::memory_order_relaxed);
        else
            m_FullCount.fetch_add(1, std::memory_order_relaxed);
        return nullptr;
    }

    const uintptr_t first = reinterpret_cast<uintptr_t>(raw) + kPrefixSize;
    char* pointer = reinterpret_cast<char*>((first + alignment - 1) / alignment * alignment);
    char* headerAddress = pointer - sizeof(Header);
    Header header = {};
    header.totalSize = static_cast<uint32_t>(total);
    header.alignmentMinusOne = static_cast<uint16_t>(alignment - 1);
    header.blockIndex = static_cast<uint8_t>(block);
    header.flags =
        static_cast<uint8_t>((m_FrameCounter.load(std::memory_order_relaxed) & kFrameIndexMask) | kAllocatedFlag);
    if constexpr (leakValidation)
    {
        header.leakGuardSection = static_cast<uint16_t>(m_LeakGuardDepth);
        header.rawEnd = reinterpret_cast<uintptr_t>(raw) + total;
        GetStacktracetNativeOption(header.callStack, kCallStackFrames, kSkippedCallStackFrames, false);
        const uint32_t distance = static_cast<uint32_t>(headerAddress - raw);
        memcpy(raw, &distance, sizeof(distance));
        m_WalkEnd[block] = static_cast<uint64_t>(raw + total - m_Chunks.block_base(block));
    }
    memcpy(headerAddress, &header, sizeof(header));
    return pointer;
}

template <bool leakValidation>
void* ThreadsafeLinearAllocator<leakValidation>::Reallocate(void* block, size_t size, int alignment)
{
    if (!Contains(block))
        return nullptr;
    const size_t usable = GetPtrSize(block);
    if (usable >= size && alignment > 0 && reinterpret_cast<uintptr_t>(block) % static_cast<uintptr_t>(alignment) == 0)
        return block;
    void* newBlock = Allocate(size, alignment);
    if (newBlock == nullptr)
        return nullptr;
    memcpy(newBlock, block, usable < size ? usable : size);
    Deallocate(block);
    return newBlock;
}

template <bool leakValidation>
void ThreadsafeLinearAllocator<leakValidation>::Deallocate(void* block)
{
    if (block == nullptr)
        return;
    // Clearing the bit first makes a second free of the same block fail here, even when both race.
    const uint8_t flags = FlagsOf<Header>(block).fetch_and(static_cast<uint8_t>(~kAllocatedFlag));
    if ((flags & kAllocatedFlag) == 0)
    {
        ErrorString("Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!");
        return;
    }
    if (m_CheckLifetime)
    {
        const int age = AgeInFrames(m_FrameCounter.load(std::memory_order_relaxed), flags);
        if (age > static_cast<int>(m_LifetimeFrames))
            WarningStringMsg(
                "Internal: deleting an allocation that is older than its permitted lifetime of %d frames (age = %d)",
                static_cast<int>(m_LifetimeFrames), age);
    }
    const Header header = ReadHeader<Header>(block);
    m_Chunks.deallocate(block, header.totalSize, header.blockIndex);
}

template <bool leakValidation>
bool ThreadsafeLinearAllocator<leakValidation>::TryDeallocate(void* block)
{
    if (!Contains(block))
        return false;
    Deallocate(block);
    return true;
}

template <bool leakValidation>
bool ThreadsafeLinearAllocator<leakValidation>::Contains(const void* block) const
{
    if (block == nullptr)
        return false;
    return LowLevelVirtualAllocator::GetOwner(m_LowLevelAllocator.GetBlockInfoFromPointer(block)) ==
           (m_AllocatorIdentifier & LowLevelVirtualAllocator::kOwnerMask);
}

template <bool leakValidation>
size_t ThreadsafeLinearAllocator<leakValidation>::GetPtrSize(const void* block) const
{
    const Header header = ReadHeader<Header>(block);
    return header.totalSize - header.alignmentMinusOne - kPrefixSize;
}

template <bool leakValidation>
size_t ThreadsafeLinearAllocator<leakValidation>::GetAllocatedMemorySize() const
{
    chunked_allocator::block_stat stats[chunked_allocator::kMaxBlocks];
    const uint32_t count = m_Chunks.block_stats(stats);
    int64_t total = 0;
    for (uint32_t i = 0; i < count; ++i)
        total += stats[i].liveBytes;
    return total > 0 ? static_cast<size_t>(total) : 0;
}

template <bool leakValidation>
size_t ThreadsafeLinearAllocator<leakValidation>::GetReservedMemorySize() const
{
    return static_cast<size_t>(m_Chunks.total_committed());
}

template <bool leakValidation>
void ThreadsafeLinearAllocator<leakValidation>::FrameMaintenance(bool cleanup)
{
    const uint32_t frame = m_FrameCounter.load(std::memory_order_relaxed);
    const uint8_t generation = static_cast<uint8_t>(frame & kFrameIndexMask);
    m_Chunks.set_current_generation(generation);
    m_Chunks.stamp_current_block(generation);

    if (m_CheckLifetime && frame >= m_LifetimeFrames)
    {
        chunked_allocator::block_stat stats[chunked_allocator::kMaxBlocks];
        const uint32_t count = m_Chunks.block_stats(stats);
        uint64_t inUse = 0;
        for (uint32_t i = 0; i < count; ++i)
            inUse |= uint64_t(1) << stats[i].index;
        m_OverAgeBlocks &= inUse;
        bool warned = false;
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint64_t bit = uint64_t(1) << stats[i].index;
            if ((m_OverAgeBlocks & bit) != 0 ||
                AgeInFrames(generation, stats[i].generation) < static_cast<int>(m_LifetimeFrames))
                continue;
            m_OverAgeBlocks |= bit;
            if (!warned)
            {
                WarningStringMsg("Internal: JobTempAlloc has allocations that are more than the maximum lifespan of "
                                 "%d frames old - this is not allowed and likely a leak",
                                 static_cast<int>(m_LifetimeFrames));
                WarningString(kDebugHint);
                warned = true;
            }
            // The block was last current lifetime frames ago: every allocation still in it is over age.
            if constexpr (leakValidation)
                PrintBlockAllocations(stats[i].index, -1);
        }
    }

    m_FrameCounter.store(frame + 1, std::memory_order_relaxed);

    if (cleanup && GetAllocatedMemorySize() != 0)
    {
        WarningString("Internal: There are remaining Allocations on the JobTempAlloc. This is a leak, and will "
                      "impact performance");
        WarningString(kDebugHint);
        if constexpr (leakValidation)
            PrintAllocations(-1);
        return;
    }
    BaseAllocator::FrameMaintenance(cleanup);
}

template <bool leakValidation>
void ThreadsafeLinearAllocator<leakValidation>::BeginLeakGuard()
{
    Mutex::AutoLock lock(m_Mutex);
    if constexpr (leakValidation)
    {
        const uint64_t thread = CurrentThread::GetID();
        if (m_LeakGuardDepth > 0 && m_LeakGuardRecord != thread)
        {
            WarningString("Nested leak guards are only allowed from a single thread.");
            return;
        }
        if (m_LeakGuardDepth >= kMaxLeakGuardDepth)
        {
            ErrorStringMsg("Too deep nesting of leak guards. We only support up to a nesting depth of %d.",
                           kMaxLeakGuardDepth);
            return;
        }
        m_LeakGuardRecord = thread;
        ++m_LeakGuardDepth;
    }
    else
    {
        if (++m_LeakGuardDepth >= 2)
        {
            WarningString("Only single guard can be active. To use nested one run app with "
                          "-diag-job-temp-memory-leak-validation cmd line argument.");
            return;
        }
        m_LeakGuardRecord = GetAllocatedMemorySize();
    }
}

template <bool leakValidation>
void ThreadsafeLinearAllocator<leakValidation>::EndLeakGuardAndReportSummary()
{
    Mutex::AutoLock lock(m_Mutex);
    if constexpr (leakValidation)
    {
        if (m_LeakGuardDepth == 0)
            return;
        if (m_LeakGuardRecord != CurrentThread::GetID())
        {
            WarningString("The end of leak guards must to be called from the same thread where it was started.");
            return;
        }
        if (--m_LeakGuardDepth == 0)
            m_LeakGuardRecord = 0;
        chunked_allocator::block_stat stats[chunked_allocator::kMaxBlocks];
        const uint32_t count = m_Chunks.block_stats(stats);
        for (uint32_t i = 0; i < count; ++i)
        {
            ForEachLiveAllocation(
                stats[i].index,
                [&](uint32_t block, Header& header, char* headerAddress, const void* pointer)
                {
                    if (header.leakGuardSection <= m_LeakGuardDepth)
                        return;
                    char text[4096];
                    int length = snprintf(
                        text, sizeof(text), "JobTempAlloc allocation of %i bytes at %08x in block %i was not released.",
                        static_cast<int>(GetPtrSize(pointer)),
                        static_cast<unsigned>(reinterpret_cast<uintptr_t>(pointer)), static_cast<int>(block));
                    if (length > 0 && length < static_cast<int>(sizeof(text)) - 1)
                    {
                        text[length++] = '\n';
                        GetReadableStackTrace(text + length, static_cast<int>(sizeof(text)) - length, header.callStack,
                                              kCallStackFrames);
                    }
                    LogString(text);
                    // The enclosing guard reports it again.
                    --header.leakGuardSection;
                    memcpy(headerAddress + offsetof(ValidationHeader, leakGuardSection), &header.leakGuardSection,
                           sizeof(header.leakGuardSection));
                });
        }
    }
    else
    {
        if (--m_LeakGuardDepth != 0)
            return;
        const size_t allocated = GetAllocatedMemorySize();
        if (allocated > m_LeakGuardRecord)
        {
            WarningStringMsg("Internal: JobTempAlloc did not fully recover status after leak guard. Allocation size "
                             "changed by %d.",
                             static_cast<int>(allocated - m_LeakGuardRecord));
            WarningString("To Debug, run app with -diag-job-temp-memory-leak-validation cmd line argument. This will "
                          "output the callstacks for any leaked allocations.");
        }
    }
}

template <bool leakValidation>
template <typename Visit>
void ThreadsafeLinearAllocator<leakValidation>::ForEachLiveAllocation(uint32_t block,
                                                                      Visit visit) requires leakValidation
{
    char* const base = m_Chunks.block_base(block);
    if (base == nullptr)
        return;
    const uintptr_t end = reinterpret_cast<uintptr_t>(base) + m_WalkEnd[block];
    uintptr_t raw = reinterpret_cast<uintptr_t>(base);
    while (raw + kPrefixSize <= end)
    {
        uint32_t distance;
        memcpy(&distance, reinterpret_cast<void*>(raw), sizeof(distance));
        char* headerAddress = reinterpret_cast<char*>(raw) + distance;
        Header header;
        memcpy(&header, headerAddress, sizeof(header));
        // Stop at anything that is not a well-formed allocation rather than read past it.
        if (header.rawEnd <= raw || header.rawEnd > end || header.rawEnd - raw != header.totalSize)
            return;
        const void* pointer = headerAddress + sizeof(Header);
        if ((FlagsOf<Header>(pointer).load(std::memory_order_acquire) & kAllocatedFlag) != 0)
            visit(block, header, headerAddress, pointer);
        raw = header.rawEnd;
    }
}

template <bool leakValidation>
void ThreadsafeLinearAllocator<leakValidation>::PrintAllocations(int frameIndex) requires leakValidation
{
    Mutex::AutoLock lock(m_Mutex);
    chunked_allocator::block_stat stats[chunked_allocator::kMaxBlocks];
    const uint32_t count = m_Chunks.block_stats(stats);
    for (uint32_t i = 0; i < count; ++i)
        PrintBlockAllocations(stats[i].index, frameIndex);
}

template <bool leakValidation>
void ThreadsafeLinearAllocator<leakValidation>::PrintBlockAllocations(uint32_t block,
                                                                      int frameIndex) requires leakValidation
{
    Mutex::AutoLock lock(m_Mutex);
    ForEachLiveAllocation(block,
                          [&](uint32_t index, Header& header, char*, const void* pointer)
                          {
                              if (frameIndex == -1 || (header.flags & kFrameIndexMask) == frameIndex)
                                  PrintSingleAllocation(index, header, pointer);
                          });
}

template <bool leakValidation>
void ThreadsafeLinearAllocator<leakValidation>::PrintSingleAllocation(uint32_t block, const Header& header,
                                                                      const void* pointer) requires leakValidation
{
    const int frameIndex = header.flags & kFrameIndexMask;
    const int age = AgeInFrames(m_FrameCounter.load(std::memory_order_relaxed), frameIndex);
    const size_t usable = GetPtrSize(pointer);
    char text[4096];
    int length = snprintf(text, sizeof(text),
                          "Allocation of %i bytes at %08x in block %i (frameIndex=%i, lifetime=%i, age=%i, state=%s)",
                          static_cast<int>(usable), static_cast<unsigned>(reinterpret_cast<uintptr_t>(pointer)),
                          static_cast<int>(block), frameIndex, static_cast<int>(m_LifetimeFrames), age,
                          age > static_cast<int>(m_LifetimeFrames) ? "EXPIRED" : "OK");
    if (length > 0 && length < static_cast<int>(sizeof(text)) - 1)
    {
        text[length++] = '\n';
        text[length] = '\0';
        if (m_StackTraces)
            GetReadableStackTrace(text + length, static_cast<int>(sizeof(text)) - length, header.callStack,
                                  kCallStackFrames);
    }
    LogString(text);
    print_memory(pointer, usable < 128 ? usable : 128, 16, 1);
}

template <bool leakValidation>
void ThreadsafeLinearAllocator<leakValidation>::PrintDetailedMemoryStatistics(int indent) const
{
    char prefix[128];
    FormatPrefix(prefix, indent);
    chunked_allocator::block_stat stats[chunked_allocator::kMaxBlocks];
    const uint32_t used = m_Chunks.block_stats(stats);
    printf_console("%s[%s]\n", prefix, m_Name);
    printf_console("%s  Initial Block Size %s\n", prefix, FormatBytes(static_cast<long long>(m_BlockSize)).c_str());
    printf_console("%s  Used Block Count %zu\n", prefix, static_cast<size_t>(used));
    printf_console("%s  Overflow Count (too large) %zu\n", prefix, GetTooLargeCount());
    printf_console("%s  Overflow Count (full) %zu\n", prefix, GetFullCount());
}

template <bool leakValidation>
void ThreadsafeLinearAllocator<leakValidation>::WalkAllocations(AllocationCallback,
                                                                RegionBeginCallback regionBeginCallback,
                                                                RegionEndCallback regionEndCallback) const
{
    if (regionBeginCallback == nullptr || regionEndCallback == nullptr)
        return;
    chunked_allocator::block_stat stats[chunked_allocator::kMaxBlocks];
    const uint32_t count = m_Chunks.block_stats(stats);
    for (uint32_t i = 0; i < count; ++i)
    {
        char name[256];
        snprintf(name, sizeof(name), "%s (block: %d) [%s]", m_Name, static_cast<int>(i),
                 stats[i].liveBytes > static_cast<int64_t>(m_BlockSize) ? "large" : "normal");
        MemoryRegionReportingData region = {};
        region.name = name;
        region.start = stats[i].base;
        region.size = stats[i].liveBytes > 0 ? static_cast<uint64_t>(stats[i].liveBytes) : 0;
        regionBeginCallback(region);
        regionEndCallback();
    }
}

template class ThreadsafeLinearAllocator<false>;
template class ThreadsafeLinearAllocator<true>;

BaseAllocator* createThreadsafeLinearAllocator(ThreadsafeLinearAllocatorStorage& storage, size_t blockSize,
                                               int maxBlocks, int lifetimeFrames, bool checkLifetime, const char* name,
                                               LowLevelVirtualAllocator& lowLevelAllocator)
{
    if (gDiagJobTempMemoryLeakValidation.GetValue())
        return new (storage.bytes) ThreadsafeLinearAllocator<true>(blockSize, maxBlocks, lifetimeFrames, checkLifetime,
                                                                   name, lowLevelAllocator);
    return new (storage.bytes)
        ThreadsafeLinearAllocator<false>(blockSize, maxBlocks, lifetimeFrames, checkLifetime, name, lowLevelAllocator);
}
