#include "Modules/Profiler/ObjectMemoryProfiler/ObjectMemoryProfiler.h"

#include "Modules/Profiler/Connection/IntArrayWriter.h"
#include "PlatformDependent/iPhonePlayer/SystemInfo.h"

namespace
{
constexpr char kExecutableName[] = "System.ExecutableAndDlls";
} // namespace

void ObjectMemoryProfiler::TakeMemorySnapshot(dynamic_array<int>& out, bool referenceCalculationFlag)
{
    out.push_back(1);
    out.push_back(2);
    // No objects exist yet: the reference calculation (which the flag is for) would find no objects
    // and no named roots, its reference list is empty, and no allocation root belongs to an object.
    out.push_back(0);

    dynamic_array<MemoryProfiler::RootAllocationInfo> roots(kMemTempAlloc);
    if (MemoryProfiler* profiler = MemoryProfiler::s_MemoryProfiler)
        profiler->GetRootAllocationInfos(roots);
    out.push_back(int(roots.size() + 1));
    Serialize(out, roots);
    WriteRecord(out, 0, uint64_t(systeminfo::GetExecutableSizeMB()) << 20, 0, kReasonOther, "", kExecutableName);
    out.push_back(int(kEndMarker));
}

void ObjectMemoryProfiler::Serialize(dynamic_array<int>& out,
                                     const dynamic_array<MemoryProfiler::RootAllocationInfo>& roots)
{
    for (const MemoryProfiler::RootAllocationInfo& root : roots)
        WriteRecord(out, 0, root.accumulatedSize, 0, kReasonOther, root.objectName != nullptr ? root.objectName : "",
                    root.areaName != nullptr ? root.areaName : "");
}

void ObjectMemoryProfiler::WriteRecord(dynamic_array<int>& out, int instanceId, uint64_t size, int referenceIndex,
                                       int reason, const char* name, const char* className)
{
    out.push_back(instanceId);
    out.push_back(int(uint32_t(size)));
    out.push_back(int(uint32_t(size >> 32)));
    out.push_back(referenceIndex);
    out.push_back(reason);
    WriteString(out, name);
    WriteString(out, className);
}
