// The platform steps of MemorySnapshotProcess: the profile target's information and memory
// figures, and the process's committed memory regions.
#include "Modules/Profiler/MemorySnapshot/MemorySnapshotProcess.h"
#include "Modules/Profiler/MemorySnapshot/ProfileTargetRecords.h"

using namespace memoryprofiling;

namespace
{
constexpr uint32_t kSystemRegionsBeginMagic = 0x22030901;
constexpr uint32_t kSystemRegionsEndMagic = 0x22030902;
} // namespace

void MemorySnapshotProcess::SerializeProfileTargetInfo()
{
    if (m_Version < 11 || !BeginStep("Process Profile Target Info"))
        return;
    ProfileTargetInfo info = IsLive() ? GetProfileTargetInfo() : ProfileTargetInfo{};
    if (SerializeBytes(&info, sizeof(info)))
        AddFileEntry(kEntryProfileTargetInfo, &info, sizeof(info));
}

void MemorySnapshotProcess::SerializeProfileTargetMemoryStats()
{
    if (m_Failed)
        return;
    uint64_t committed = 0;
    if (IsLive() && m_Version >= 16)
    {
        GetCommittedMemoryRegions(m_SystemRegions);
        for (const SystemMemoryRegion& region : m_SystemRegions)
            committed += region.size;
    }
    if (m_Version < 11 || !BeginStep("Process Profile Target Memory Stats"))
        return;
    ProfileTargetMemoryStats stats = IsLive() ? GetProfileTargetMemoryStats(committed) : ProfileTargetMemoryStats{};
    if (SerializeBytes(&stats, sizeof(stats)))
        AddFileEntry(kEntryProfileTargetMemoryStats, &stats, sizeof(stats));
}

void MemorySnapshotProcess::SerializeSystemMemoryRegions()
{
    if (m_Version <= 15 || !BeginStep("System Memory Regions"))
        return;
    SerializeMagicBytes(kSystemRegionsBeginMagic);
    uint32_t count = IsLive() ? static_cast<uint32_t>(m_SystemRegions.size()) : 0;
    Serialize(count);
    for (uint32_t i = 0; i < count && !m_Failed; ++i)
    {
        SystemMemoryRegion empty(kMemTempAlloc);
        SystemMemoryRegion& region = IsLive() ? m_SystemRegions[i] : empty;
        Serialize(region.address, kEntrySystemMemoryRegionAddress);
        Serialize(region.size, kEntrySystemMemoryRegionSize);
        Serialize(region.residentBytes, kEntrySystemMemoryRegionResidentBytes);
        Serialize(region.type, kEntrySystemMemoryRegionType);
        if (IsLive())
            SerializeData(region.name.c_str(), static_cast<uint32_t>(region.name.size()), kEntrySystemMemoryRegionName);
        else
            SerializeData(nullptr, 0, kEntrySystemMemoryRegionName);
    }
    SerializeMagicBytes(kSystemRegionsEndMagic);
}
