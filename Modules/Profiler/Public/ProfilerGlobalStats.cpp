// The per-frame global statistics the profiler writes on the main thread: the audio frame and the
// legacy statistics record.
#include "Modules/Profiler/Connection/AllProfilerStats.h"
#include "Modules/Profiler/Public/PerThreadProfiler.h"
#include "Modules/Profiler/Public/Profiler.h"
#include "Runtime/Profiler/ProfilerSampling.h"

namespace profiling
{
namespace
{
Marker s_CollectLegacyStatsMarker(kProfilerCategoryOverhead, "Profiler.CollectLegacyStats", 0);

// The calling thread's per-thread profiler while it records.
PerThreadProfiler* RecordingThread()
{
    PerThreadProfiler* profiler = Profiler::s_PerThreadProfiler;
    return profiler != nullptr && !profiler->IsDisabled() && IsRecording() ? profiler : nullptr;
}
} // namespace

void Profiler::EmitGlobalStats()
{
    PerThreadProfiler* thread = RecordingThread();
    if (thread == nullptr)
        return;
    ProfilerMarkerScope sample(s_CollectLegacyStatsMarker);
    // The audio frame would be captured here while the "Audio" category is enabled, but no audio
    // module offers its frame capture yet.
    AllProfilerStats stats;
    const ProfilerModes collected = CollectProfilerStats(stats, GetModesCategoriesState());
    dynamic_array<int> words(kMemTempAlloc);
    words.reserve(AllProfilerStats::kSerializedWordCount);
    stats.Serialize(words);
    thread->EmitAllProfilerStats(words.data(), words.size(), collected);
}

void Profiler::EmitAudioInstanceData(const uint32_t* groupWords, size_t groupWordCount, const uint32_t* dspWords,
                                     size_t dspWordCount, const uint32_t* clipWords, size_t clipWordCount,
                                     const uint8_t* names, size_t nameCount)
{
    if (PerThreadProfiler* thread = RecordingThread())
        thread->EmitAudioInstanceData(groupWords, groupWordCount, dspWords, dspWordCount, clipWords, clipWordCount,
                                      names, nameCount);
}
} // namespace profiling
