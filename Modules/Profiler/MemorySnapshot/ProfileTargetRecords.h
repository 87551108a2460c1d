#pragma once
// The two fixed records a memory snapshot carries about the player: what it runs on (entry 59) and
// its memory figures at capture time (entry 60). Unused bytes are zero.
#include <cstddef>
#include <cstdint>

namespace memoryprofiling
{
struct ProfileTargetInfo
{
    uint32_t connectionId;
    uint32_t runtimePlatform;
    uint32_t graphicsDeviceType;
    uint32_t reserved0;
    uint64_t physicalMemoryBytes;
    uint64_t graphicsMemoryBytes;
    uint32_t constantOne;
    uint32_t reserved1;
    double timeSinceStartup;
    uint32_t engineVersionLength;
    char engineVersion[16];
    uint32_t productNameLength;
    char productName[256];
    uint8_t unused[192];
};
static_assert(sizeof(ProfileTargetInfo) == 520);
static_assert(offsetof(ProfileTargetInfo, physicalMemoryBytes) == 16);
static_assert(offsetof(ProfileTargetInfo, timeSinceStartup) == 40);
static_assert(offsetof(ProfileTargetInfo, engineVersionLength) == 48);
static_assert(offsetof(ProfileTargetInfo, productNameLength) == 68);
static_assert(offsetof(ProfileTargetInfo, productName) == 72);

struct ProfileTargetMemoryStats
{
    static constexpr uint32_t kFragmentationBinCount = 32;

    uint64_t committedBytes;
    uint64_t trackedUsedBytes;
    uint64_t trackedReservedBytes;
    uint64_t tempAllocatorSize;
    uint64_t externalGfxBytes;
    uint64_t audioBytes;
    uint64_t managedHeapUsedBytes;
    uint64_t managedHeapSize;
    uint64_t profilerUsedBytes;
    uint64_t profilerReservedBytes;
    uint64_t memoryProfilerUsedBytes;
    uint64_t memoryProfilerReservedBytes;
    uint32_t fragmentationBinCount;
    int32_t fragmentationBins[kFragmentationBinCount];
    uint8_t unused[36];
};
static_assert(sizeof(ProfileTargetMemoryStats) == 264);
static_assert(offsetof(ProfileTargetMemoryStats, fragmentationBinCount) == 96);
static_assert(offsetof(ProfileTargetMemoryStats, fragmentationBins) == 100);

// The player as it runs now.
ProfileTargetInfo GetProfileTargetInfo();
// The memory figures now; committedBytes as given (the committed regions' sum, or the platform's
// figure when 0).
ProfileTargetMemoryStats GetProfileTargetMemoryStats(uint64_t committedRegionBytes);
} // namespace memoryprofiling
