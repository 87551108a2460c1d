#include "Modules/Profiler/Connection/AllProfilerStats.h"

#include "Modules/Profiler/Connection/IntArrayWriter.h"
#include "PlatformDependent/iPhonePlayer/SystemInfo.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Interfaces/IEnlighten.h"
#include "Runtime/Interfaces/INetwork.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Interfaces/IUISystem.h"
#include "Runtime/Interfaces/IVideo.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Utilities/OxlenVersion.h"

namespace
{
profiling::Marker s_SerializeStatsMarker(profiling::kProfilerCategoryOverhead, "Profiler.SerializeStats", 0);
profiling::Marker s_CollectAudioStatsMarker(profiling::kProfilerCategoryOverhead, "Profiler.CollectAudioStats", 0);
profiling::Marker s_CollectVideoStatsMarker(profiling::kProfilerCategoryOverhead, "Profiler.CollectVideoStats", 0);
profiling::Marker s_CollectNetworkOperationStatsMarker(profiling::kProfilerCategoryOverhead,
                                                       "Profiler.CollectNetworkOperationStats", 0);
profiling::Marker s_CollectNetworkMessagesStatsMarker(profiling::kProfilerCategoryOverhead,
                                                      "Profiler.CollectNetworkMessagesStats", 0);
profiling::Marker s_CollectUICanvasStatsMarker(profiling::kProfilerCategoryOverhead, "Profiler.CollectUICanvasStats",
                                               0);
profiling::Marker s_CollectGIStatsMarker(profiling::kProfilerCategoryOverhead, "Profiler.CollectGIStats", 0);

constexpr uint32_t kGpuStatisticsRequested = 2;

template <size_t Count>
void WriteWords(dynamic_array<int>& out, const int32_t (&words)[Count])
{
    WriteIntArray(out, words, int(Count));
}

// The fixed part of a deprecated block, one word per layout letter.
void WriteLayout(dynamic_array<int>& out, const char* layout, const uint64_t* values)
{
    for (size_t i = 0; layout[i] != '\0'; ++i)
        out.push_back(layout[i] == 'K' ? int(uint32_t(values[i] >> 10)) : int(uint32_t(values[i])));
}
} // namespace

void AllProfilerStats::Serialize(dynamic_array<int>& out) const
{
    ProfilerMarkerScope sample(s_SerializeStatsMarker);

    WriteLayout(out, _Deprecated_MemoryStats::kLayout, memoryStats.values);
    out.push_back(int(memoryStats.classCounts.size()));
    for (size_t classId = 0; classId < memoryStats.classCounts.size(); ++classId)
    {
        if (memoryStats.classCounts[classId] == 0)
            continue;
        out.push_back(int(classId));
        out.push_back(memoryStats.classCounts[classId]);
    }
    out.push_back(-1);
    for (uint64_t counter : memoryStats.counters)
        out.push_back(int(uint32_t(counter)));

    WriteLayout(out, _Deprecated_DrawStats::kLayout, drawStats.values);
    WriteWords(out, drawStats.extra);
    WriteWords(out, unusedBlock3);
    WriteWords(out, unusedBlock4);
    WriteWords(out, networkOperationStats);
    WriteWords(out, networkMessageStats);

    WriteWords(out, debugStats.reserved);
    out.push_back(int(debugStats.gpuStatistics));
    out.push_back(debugStats.runtimePlatform);
    for (uint32_t word : debugStats.engineVersion)
        out.push_back(int(word));

    WriteWords(out, audioStats);
    WriteWords(out, videoStats);
    WriteWords(out, unusedBlock10);
    WriteWords(out, unusedBlock11);
    WriteWords(out, uiCanvasStats);
    WriteWords(out, giStats);
}

// The modules that own the statistics blocks are looked up in the interface registry. None of their
// interfaces offers its statistics yet, so a present module's block stays zero.
profiling::ProfilerModes CollectProfilerStats(AllProfilerStats& stats, profiling::ProfilerModes modes)
{
    AllProfilerStats::DebugStats& debug = stats.debugStats;
    debug.gpuStatistics = (modes & kProfilerModeGpu) != 0 ? kGpuStatisticsRequested : 0;
    debug.gpuStatistics |= GetGpuProfilingStatisticsAvailabilityStatesForCurrentPlayer();
    debug.runtimePlatform = systeminfo::GetRuntimePlatform();
    for (int field = 0; field < OxlenVersion::kFieldCount; ++field)
        debug.engineVersion[field] = OxlenVersion::kCurrentVersion.GetField(static_cast<OxlenVersion::Field>(field));

    // No graphics device exists, so rendering statistics are never collected.
    profiling::ProfilerModes collected = modes & kProfilerModeMemory;
    if ((modes & kProfilerModeAudio) != 0 && GetIAudio() != nullptr)
    {
        ProfilerMarkerScope sample(s_CollectAudioStatsMarker);
        collected |= kProfilerModeAudio;
    }
    if ((modes & kProfilerModeVideo) != 0 && GetIVideo() != nullptr)
    {
        ProfilerMarkerScope sample(s_CollectVideoStatsMarker);
        collected |= kProfilerModeVideo;
    }
    if ((modes & kProfilerModePhysics) != 0 && GetIPhysics() != nullptr)
        collected |= kProfilerModePhysics;
    if ((modes & kProfilerModePhysics2D) != 0 && GetIPhysics2D() != nullptr)
        collected |= kProfilerModePhysics2D;
    if (GetINetwork() != nullptr)
    {
        if ((modes & kProfilerModeNetworkOperations) != 0)
        {
            ProfilerMarkerScope sample(s_CollectNetworkOperationStatsMarker);
            collected |= kProfilerModeNetworkOperations;
        }
        if ((modes & kProfilerModeNetworkMessages) != 0)
        {
            ProfilerMarkerScope sample(s_CollectNetworkMessagesStatsMarker);
            collected |= kProfilerModeNetworkMessages;
        }
    }
    if (GetIUISystem() != nullptr)
    {
        if ((modes & kProfilerModeUIDetails) != 0)
        {
            ProfilerMarkerScope sample(s_CollectUICanvasStatsMarker);
            collected |= kProfilerModeUIDetails;
        }
        collected |= modes & kProfilerModeUI;
    }
    if ((modes & kProfilerModeGlobalIllumination) != 0 && GetIEnlighten() != nullptr)
    {
        ProfilerMarkerScope sample(s_CollectGIStatsMarker);
        collected |= kProfilerModeGlobalIllumination;
    }
    return collected;
}

uint32_t GetGpuProfilingStatisticsAvailabilityStatesForCurrentPlayer()
{
    // Nothing is available without a graphics device, and none exists yet.
    return 0;
}
