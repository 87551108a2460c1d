// Per-label counters and totals over all allocators.
#include "Runtime/Allocator/AllocatorThreadState.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"

int64_t MemoryManager::SumLabelBytes(MemLabelIdentifier identifier) const
{
    int64_t total = m_Labels[identifier].allocatedBytes.load(std::memory_order_relaxed);
    for (const AllocatorThreadState* state = AllocatorThreadState::First(); state != nullptr; state = state->Next())
        total += state->labelBytes[identifier].load(std::memory_order_relaxed);
    return total;
}

int64_t MemoryManager::SumLabelCount(MemLabelIdentifier identifier) const
{
    int64_t total = m_Labels[identifier].allocationCount.load(std::memory_order_relaxed);
    for (const AllocatorThreadState* state = AllocatorThreadState::First(); state != nullptr; state = state->Next())
        total += state->labelCount[identifier].load(std::memory_order_relaxed);
    return total;
}

void MemoryManager::RegisterAllocationBase(const AllocationLogDetails& details, BaseAllocator* allocator)
{
    AddLabelCounts(details.label.identifier, static_cast<int64_t>(details.size), 1);
    LogAllocation(details, allocator);
}

void MemoryManager::LogAllocation(const AllocationLogDetails& details, BaseAllocator* allocator)
{
    if (LogsAllocation(details.size))
        InvokeAllocationLog(details);
    if (allocator->IsConsoleLoggingEnabled())
    {
        const size_t total = allocator->GetAllocatedMemorySize();
        printf_console("Allocator(%s).%s (0x%p): %11zu\tTotal: %.2fMB (%zu) in %s:%d\n", allocator->GetName(),
                       details.operation, details.block, static_cast<size_t>(details.size), total / 1048576.0, total,
                       details.file != nullptr ? details.file : "", details.line);
    }
}

void MemoryManager::RegisterDeallocationBase(const AllocationLogDetails& details, BaseAllocator* allocator)
{
    AddLabelCounts(details.label.identifier, -static_cast<int64_t>(details.size), -1);
    LogDeallocation(details, allocator);
}

void MemoryManager::LogDeallocation(const AllocationLogDetails& details, BaseAllocator* allocator)
{
    if (LogsAllocation(details.size))
        InvokeDeallocationLog(details);
    if (allocator->IsConsoleLoggingEnabled())
    {
        const size_t total = allocator->GetAllocatedMemorySize();
        printf_console("Allocator(%s).%s (0x%p): -%11zu\tTotal: %.2fMB (%zu) in %s:%d\n", allocator->GetName(),
                       details.operation, details.block, static_cast<size_t>(details.size), total / 1048576.0, total,
                       details.file != nullptr ? details.file : "", details.line);
    }
}

namespace
{
// Set while the calling thread runs the log callbacks: what they allocate (console text) is not
// logged, which would otherwise recurse without end.
thread_local bool t_InLogCallback = false;
} // namespace

void MemoryManager::InvokeAllocationLog(const AllocationLogDetails& details)
{
    if (t_InLogCallback)
        return;
    t_InLogCallback = true;
    m_AllocationLogCallbacks.Invoke(details);
    t_InLogCallback = false;
}

void MemoryManager::InvokeDeallocationLog(const AllocationLogDetails& details)
{
    if (t_InLogCallback)
        return;
    t_InLogCallback = true;
    m_DeallocationLogCallbacks.Invoke(details);
    t_InLogCallback = false;
}

void MemoryManager::StartLoggingAllocations(size_t threshold, bool logTemporaryLabels)
{
    m_LoggingEnabled = true;
    m_LoggingThreshold = threshold;
    m_LogAllLabels = logTemporaryLabels;
}

void MemoryManager::StopLoggingAllocations()
{
    m_LoggingEnabled = false;
    m_LogAllLabels = false;
}

void MemoryManager::LogAllocationToConsole(const AllocationLogDetails& details)
{
    const size_t total = g_MemoryManager->GetTotalAllocatedMemory();
    printf_console("%s (0x%p): %11zu\tTotal: %.2fMB (%zu) in %s:%d\n", details.operation, details.block,
                   static_cast<size_t>(details.size), total / 1048576.0, total,
                   details.file != nullptr ? details.file : "", details.line);
}

void MemoryManager::LogDeallocationToConsole(const AllocationLogDetails& details)
{
    const size_t total = g_MemoryManager->GetTotalAllocatedMemory() - static_cast<size_t>(details.size);
    printf_console("%s (0x%p): -%11zu\tTotal: %.2fMB (%zu)\n", details.operation, details.block,
                   static_cast<size_t>(details.size), total / 1048576.0, total);
}

size_t MemoryManager::GetAllocatedMemory(const MemLabelId& label)
{
    if (label.identifier == kMemTempAllocId && m_FastTempAllocator != nullptr)
        return m_FastTempAllocator->GetAllocatedMemorySize();
    if (label.identifier >= 0 && label.identifier < kMemLabelCount)
        return static_cast<size_t>(SumLabelBytes(label.identifier));
    BaseAllocator* allocator = GetAllocator(label);
    return allocator != nullptr ? allocator->GetAllocatedMemorySize() : 0;
}

size_t MemoryManager::GetAllocCount(const MemLabelId& label)
{
    if (label.identifier >= 0 && label.identifier < kMemLabelCount)
        return static_cast<size_t>(SumLabelCount(label.identifier));
    BaseAllocator* allocator = GetAllocator(label);
    return allocator != nullptr ? allocator->GetNumberOfAllocations() : 0;
}

namespace
{
template <typename Query>
size_t SumOverAllocators(MemoryManager& manager, BaseAllocator* const* extra, int extraCount, Query query)
{
    size_t total = 0;
    for (int i = 0; i < extraCount; ++i)
    {
        if (extra[i] != nullptr)
            total += query(*extra[i]);
    }
    const int count = manager.GetAllocatorCount();
    for (int i = 0; i < count; ++i)
    {
        if (BaseAllocator* allocator = manager.GetAllocatorAtIndex(i))
            total += query(*allocator);
    }
    return total;
}
} // namespace

size_t MemoryManager::GetTotalAllocatedMemory()
{
    BaseAllocator* const extra[] = {m_SystemAllocator, m_MallocTracking, m_BucketAllocator, m_ProfilerBucketAllocator};
    return SumOverAllocators(*this, extra, 4, [](BaseAllocator& a) { return a.GetAllocatedMemorySize(); });
}

size_t MemoryManager::GetTotalReservedMemory()
{
    BaseAllocator* const extra[] = {m_SystemAllocator, m_MallocTracking, m_BucketAllocator, m_ProfilerBucketAllocator};
    return SumOverAllocators(*this, extra, 4, [](BaseAllocator& a) { return a.GetReservedMemorySize(); });
}

size_t MemoryManager::GetTotalAllocationCount()
{
    BaseAllocator* const extra[] = {m_SystemAllocator, m_MallocTracking, m_BucketAllocator, m_ProfilerBucketAllocator};
    return SumOverAllocators(*this, extra, 4, [](BaseAllocator& a) { return a.GetNumberOfAllocations(); });
}

size_t MemoryManager::GetTotalFragmentationInfo(int* counts, int count)
{
    BaseAllocator* const extra[] = {m_SystemAllocator, m_MallocTracking, m_BucketAllocator, m_ProfilerBucketAllocator};
    return SumOverAllocators(*this, extra, 4,
                             [counts, count](BaseAllocator& a) { return a.GetFragmentationInfo(counts, count); });
}

size_t MemoryManager::GetTotalProfilerMemory()
{
    size_t total = 0;
    for (const MemLabelId& label : {kMemProfiler, kMemMemoryProfiler})
    {
        if (BaseAllocator* allocator = GetAllocator(label))
            total += allocator->GetAllocatedMemorySize();
    }
    return total;
}

size_t MemoryManager::GetRequestedPointerSize(const void* block, const MemLabelId& label)
{
    BaseAllocator* allocator = GetAllocator(label);
    if (allocator == nullptr || !allocator->Contains(block))
        allocator = GetAllocatorContainingPtr(block);
    return allocator != nullptr ? allocator->GetPtrSize(block) : 0;
}

void MemoryManager::PrintDetailedMemoryStatistics()
{
    MemoryManager* manager = g_MemoryManager;
    if (manager == nullptr)
        return;
    printf_console("Memory Statistics:\n");
    const int count = manager->GetAllocatorCount();
    for (int i = 0; i < count; ++i)
    {
        if (BaseAllocator* allocator = manager->GetAllocatorAtIndex(i))
            allocator->PrintDetailedMemoryStatistics(0);
    }
}
