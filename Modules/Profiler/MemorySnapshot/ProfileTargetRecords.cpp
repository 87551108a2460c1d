#include "Modules/Profiler/MemorySnapshot/ProfileTargetRecords.h"

#include <cstring>

#include "External/platkit/Platkit_Timer.h"
#include "PlatformDependent/iPhonePlayer/SystemInfo.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Network/PlayerCommunicator/PlayerConnection.h"
#include "Runtime/Profiler/MemoryProfiler.h"
#include "Runtime/Profiler/MemoryProfilerStats.h"
#include "Runtime/Utilities/OxlenVersion.h"

namespace memoryprofiling
{
namespace
{
// The renderer type of the null device: no graphics device exists yet.
constexpr uint32_t kNullDeviceRendererType = 4;

template <size_t N>
uint32_t CopyText(char (&out)[N], const char* text, size_t length)
{
    const size_t copied = length < N ? length : N;
    memcpy(out, text, copied);
    return static_cast<uint32_t>(copied);
}
} // namespace

ProfileTargetInfo GetProfileTargetInfo()
{
    ProfileTargetInfo info;
    memset(&info, 0, sizeof(info));
    info.connectionId = DevConnectionGetLocalId();
    info.runtimePlatform = static_cast<uint32_t>(systeminfo::GetRuntimePlatform());
    info.graphicsDeviceType = kNullDeviceRendererType;
    info.physicalMemoryBytes = uint64_t(systeminfo::GetPhysicalMemoryMB()) << 20;
    // The null device has no graphics memory.
    info.graphicsMemoryBytes = 0;
    info.constantOne = 1;
    info.timeSinceStartup = OxlenClassic::Platkit_Timer_GetTimeSinceStartupInSeconds();
    const core::string version = OxlenVersion::kCurrentVersion.ToString();
    info.engineVersionLength = CopyText(info.engineVersion, version.c_str(), version.size());
    // No player settings exist yet: the product name is empty.
    info.productNameLength = 0;
    return info;
}

ProfileTargetMemoryStats GetProfileTargetMemoryStats(uint64_t committedRegionBytes)
{
    ProfileTargetMemoryStats stats;
    memset(&stats, 0, sizeof(stats));
    MemoryManager* manager = MemoryManager::InitializeMemoryLazily();
    int64_t value = 0;
    stats.committedBytes = committedRegionBytes != 0 ? committedRegionBytes : systeminfo::GetAppCommittedMemorySize();
    stats.trackedUsedBytes = uint64_t(MemoryProfilerStats::GetTrackedUsedMemory(value));
    stats.trackedReservedBytes = uint64_t(MemoryProfilerStats::GetTrackedReservedMemory(value));
    stats.tempAllocatorSize = manager->GetTempAllocatorSize();
    stats.externalGfxBytes = MemoryProfiler::s_ExternalGfxAllocationsSize;
    stats.audioBytes = uint64_t(MemoryProfilerStats::GetAudioUsedMemory(value));
    stats.managedHeapUsedBytes = uint64_t(MemoryProfilerStats::GetGCUsedMemorySize(value));
    stats.managedHeapSize = uint64_t(MemoryProfilerStats::GetGCReservedMemorySize(value));
    stats.profilerUsedBytes = uint64_t(MemoryProfilerStats::GetProfilerUsedMemory(value));
    stats.profilerReservedBytes = uint64_t(MemoryProfilerStats::GetProfilerReservedMemory(value));
    if (const BaseAllocator* allocator = manager->GetAllocator(kMemMemoryProfiler))
    {
        stats.memoryProfilerUsedBytes = allocator->GetAllocatedMemorySize();
        stats.memoryProfilerReservedBytes = allocator->GetReservedMemorySize();
    }
    stats.fragmentationBinCount = ProfileTargetMemoryStats::kFragmentationBinCount;
    manager->GetTotalFragmentationInfo(stats.fragmentationBins, ProfileTargetMemoryStats::kFragmentationBinCount);
    return stats;
}
} // namespace memoryprofiling
