#include "Runtime/Allocator/BaseAllocator.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Diagnostics/Stacktrace.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/NumberText.h"

namespace
{
void RaiseToAtLeast(std::atomic<uint64_t>& peak, uint64_t value)
{
    uint64_t current = peak.load(std::memory_order_relaxed);
    while (current < value && !peak.compare_exchange_weak(current, value, std::memory_order_relaxed))
    {
    }
}
} // namespace

BaseAllocator::BaseAllocator(const char* name)
{
    strncpy(m_Name, name, kMaxNameLength);
    m_Name[kMaxNameLength] = '\0';
    MemoryManager* manager = MemoryManager::g_MemoryManager;
    if (manager == nullptr)
        manager = MemoryManager::InitializeMemoryLazily();
    m_AllocatorIdentifier = manager->RegisterAllocator(this);
}

BaseAllocator::~BaseAllocator()
{
    if (MemoryManager* manager = MemoryManager::g_MemoryManager)
        manager->UnregisterAllocator(m_AllocatorIdentifier);
}

bool BaseAllocator::TryDeallocate(void* block)
{
    if (!Contains(block))
        return false;
    Deallocate(block);
    return true;
}

void BaseAllocator::UpdatePeaks(size_t allocatedBytes)
{
    RaiseToAtLeast(m_PeakAllocatedBytes, allocatedBytes);
    RaiseToAtLeast(m_FramePeakAllocatedBytes, allocatedBytes);
}

void BaseAllocator::RegisterAllocationData(size_t requestedSize, size_t overhead)
{
    m_NumAllocations.fetch_add(1, std::memory_order_relaxed);
    m_BookKeepingMemoryUsage.fetch_add(overhead, std::memory_order_relaxed);
    m_TotalReservedBytes.fetch_add(requestedSize + overhead, std::memory_order_relaxed);
    const uint64_t allocated =
        m_TotalAllocatedBytes.fetch_add(requestedSize, std::memory_order_relaxed) + requestedSize;
    UpdatePeaks(allocated);
}

void BaseAllocator::RegisterDeallocationData(size_t requestedSize, size_t overhead)
{
    m_NumAllocations.fetch_sub(1, std::memory_order_relaxed);
    m_BookKeepingMemoryUsage.fetch_sub(overhead, std::memory_order_relaxed);
    m_TotalReservedBytes.fetch_sub(requestedSize + overhead, std::memory_order_relaxed);
    m_TotalAllocatedBytes.fetch_sub(requestedSize, std::memory_order_relaxed);
}

int GetPeakHistogramSizeClass(uint64_t peakBytes)
{
    if (peakBytes < 1024)
        return 0;
    const int log2 = 63 - __builtin_clzll(peakBytes);
    const int sizeClass = log2 - 9;
    return sizeClass > 31 ? 31 : sizeClass;
}

void BaseAllocator::FrameMaintenance(bool)
{
    const uint64_t peak = m_FramePeakAllocatedBytes.load(std::memory_order_relaxed);
    m_PeakHistogram[GetPeakHistogramSizeClass(peak)]++;
    m_FramePeakAllocatedBytes.store(GetAllocatedMemorySize(), std::memory_order_relaxed);
}

void BaseAllocator::PrintDetailedMemoryStatistics(int indent) const
{
    char prefix[128];
    const int prefixLength = indent * 4 < 127 ? indent * 4 : 127;
    memset(prefix, ' ', prefixLength);
    prefix[prefixLength] = '\0';

    printf_console("%s[%s]\n", prefix, m_Name);

    bool anyFrames = false;
    for (int count : m_PeakHistogram)
        anyFrames |= count != 0;
    if (!anyFrames)
        return;

    printf_console("%s  Peak usage frame count: ", prefix);
    const char* separator = "";
    for (int sizeClass = 0; sizeClass < kPeakHistogramSize; ++sizeClass)
    {
        if (m_PeakHistogram[sizeClass] == 0)
            continue;
        const core::string low = sizeClass == 0 ? core::string("0") : FormatBytes(512LL << sizeClass);
        const core::string high = FormatBytes(1024LL << sizeClass);
        printf_console("%s[%s-%s]: %i frames", separator, low.c_str(), high.c_str(), m_PeakHistogram[sizeClass]);
        separator = ", ";
    }
    printf_console("\n");
}

void BaseAllocator::LogAllocationInfo(void* block, size_t requestedSize, void* const* callStack, size_t callStackDepth,
                                      const AllocationReportingData&)
{
    char text[4096];
    int length = snprintf(text, sizeof(text), "Allocation of %i bytes at %p", static_cast<int>(requestedSize), block);
    if (length < 0)
        return;
    if (callStack != nullptr && callStackDepth != 0 && length < static_cast<int>(sizeof(text)) - 1)
    {
        text[length++] = '\n';
        GetReadableStackTrace(text + length, static_cast<int>(sizeof(text)) - length, callStack,
                              static_cast<int>(callStackDepth));
    }
    LogString(text);
}
