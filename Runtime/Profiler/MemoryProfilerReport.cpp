// What the memory profiler reports: the live roots, the memory per label and the leak report
// written at runtime clean-up.
#include "Runtime/Profiler/MemoryProfiler.h"

#include <cinttypes>
#include <cstdio>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/StackTraceSettings.h"

void MemoryProfiler::GetRootAllocationInfos(dynamic_array<RootAllocationInfo>& out)
{
    AutoReadLockT<ReadWriteSpinLock> lock(m_RootLock);
    for (size_t i = 0; i < m_Roots.size(); ++i)
    {
        const AllocationRootReference& reference = m_Roots[i];
        const uint64_t size = reference.m_AccumulatedSize.load(std::memory_order_relaxed);
        if (size == 0)
            continue;
        out.push_back({reference.m_AreaName, reference.GetObjectName(), size, reference.m_Index, reference.m_Salt,
                       reference.m_Index});
    }
}

size_t MemoryProfiler::GetMemLabelAllocations(dynamic_array<LabelAllocation>& out, const MemLabelIdentifier* excluded,
                                              size_t excludedCount)
{
    MemoryManager* manager = GetMemoryManagerPtr();
    size_t total = 0;
    for (int number = 0; number < kMemLabelCount; ++number)
    {
        bool skip = false;
        for (size_t i = 0; i < excludedCount && !skip; ++i)
            skip = excluded[i] == number;
        if (skip)
            continue;
        const MemLabelIdentifier label = static_cast<MemLabelIdentifier>(number);
        const size_t bytes = manager->GetAllocatedMemory(MemLabelId(label));
        if (bytes == 0)
            continue;
        out.push_back({label, bytes});
        total += bytes;
    }
    return total;
}

void MemoryProfiler::ReportAllocatedMemory()
{
    static const MemLabelIdentifier kExcluded[] = {kMemTempAllocId, kMemTempJobAllocId, kMemTempOverflowId,
                                                   kMemLogId,       kMemProfilerId,     kMemMemoryProfilerId};
    dynamic_array<LabelAllocation> labels(kMemMemoryProfiler);
    const size_t total = GetMemLabelAllocations(labels, kExcluded, sizeof(kExcluded) / sizeof(kExcluded[0]));

    // Label names are identifiers: they need no escaping in the JSON text.
    core::string report(kMemMemoryProfiler);
    char number[32];
    snprintf(number, sizeof(number), "%zu", total);
    report += "{\"kind\":\"MemoryLeaks\",\"allocatedMemory\":";
    report += number;
    report += ",\"memoryLabels\":{";
    for (size_t i = 0; i < labels.size(); ++i)
    {
        snprintf(number, sizeof(number), "%zu", labels[i].bytes);
        if (i != 0)
            report += ",";
        report += "\"";
        report += MemoryManager::GetMemcatName(MemLabelId(labels[i].label));
        report += "\":";
        report += number;
    }
    report += "}}";

    const StackTraceLogType previous = GetStackTraceLogType(LogType_Log);
    SetStackTraceLogType(LogType_Log, kStackTraceLogNone);
    LogString(report.c_str());
    SetStackTraceLogType(LogType_Log, previous);
}

void MemoryProfiler::ShrinkMemoryUsage()
{
    {
        AutoWriteLockT<ReadWriteLock> lock(m_ExternalGfxLock);
        m_ExternalGfxAllocations.shrink_to_fit();
    }
    AutoWriteLockT<ReadWriteLock> lock(m_GfxResourceLock);
    m_GfxResources.shrink_to_fit();
}
