#pragma once
// The legacy statistics record the profiler emits once per frame (message type 4), and the GPU
// statistics availability the tool is told about. The record is thirteen blocks serialized in
// order into 316 words. Blocks of deprecated data stay zero; the modules that own the other blocks
// (network, audio, video, UI canvas, realtime GI) fill them, when present, through the collection.
//
// Built and serialized on the main thread, in the frame's counter flush.
#include <cstdint>

#include "Runtime/Profiler/ProfilerCategory.h"
#include "Runtime/Utilities/DynamicArray.h"

struct AllProfilerStats
{
    // Word kinds of the fixed parts of the deprecated blocks: 'i' a 32-bit value, 'K' a 64-bit byte
    // count written as one word of KiB.
    struct _Deprecated_MemoryStats
    {
        static constexpr char kLayout[] = "KKKKKKKKKKKKKKK"
                                          "iKiKiKiKiK"
                                          "iiii"
                                          "K"
                                          "ii"
                                          "K";
        static constexpr int kCounterCount = 16;

        uint64_t values[sizeof(kLayout) - 1] = {};
        // Objects per persistent class id; the non-zero ones are written as {class id, count}.
        dynamic_array<int32_t> classCounts{kMemProfiler};
        // Written as their low halves.
        uint64_t counters[kCounterCount] = {};
    };

    struct _Deprecated_DrawStats
    {
        static constexpr char kLayout[] = "iiiKKiiKKiiKKiiiKKiiKiKiiiKiKiKiKii";
        static constexpr int kExtraCount = 16;

        uint64_t values[sizeof(kLayout) - 1] = {};
        int32_t extra[kExtraCount] = {};
    };

    struct DebugStats
    {
        int32_t reserved[3] = {};
        uint32_t gpuStatistics = 0;
        int32_t runtimePlatform = 0;
        uint32_t engineVersion[5] = {};
    };

    _Deprecated_MemoryStats memoryStats;
    _Deprecated_DrawStats drawStats;
    int32_t unusedBlock3[15] = {};
    int32_t unusedBlock4[23] = {};
    int32_t networkOperationStats[19] = {};
    int32_t networkMessageStats[20] = {};
    DebugStats debugStats;
    int32_t audioStats[45] = {};
    int32_t videoStats[16] = {};
    int32_t unusedBlock10[19] = {};
    int32_t unusedBlock11[19] = {};
    int32_t uiCanvasStats[10] = {};
    int32_t giStats[18] = {};

    // The words of a record with no per-class counts.
    static constexpr int kSerializedWordCount = 316;

    // Appends the record's words (inside a "Profiler.SerializeStats" sample).
    void Serialize(dynamic_array<int>& out) const;
};

static_assert(sizeof(AllProfilerStats::_Deprecated_MemoryStats::kLayout) - 1 == 33);
static_assert(sizeof(AllProfilerStats::_Deprecated_DrawStats::kLayout) - 1 == 35);
static_assert(sizeof(AllProfilerStats::DebugStats) == 10 * sizeof(int32_t));

// Profiler mode bits (ProfilerModes) that select what the collection gathers.
enum ProfilerModeBits : profiling::ProfilerModes
{
    kProfilerModeGpu = 0x2,
    kProfilerModeRendering = 0x4,
    kProfilerModeMemory = 0x8,
    kProfilerModeAudio = 0x10,
    kProfilerModeVideo = 0x20,
    kProfilerModePhysics = 0x40,
    kProfilerModePhysics2D = 0x80,
    kProfilerModeNetworkMessages = 0x100,
    kProfilerModeNetworkOperations = 0x200,
    kProfilerModeUI = 0x400,
    kProfilerModeUIDetails = 0x800,
    kProfilerModeGlobalIllumination = 0x1000,
};

// Fills what the present modules offer for the modes asked; returns the modes actually collected.
profiling::ProfilerModes CollectProfilerStats(AllProfilerStats& stats, profiling::ProfilerModes modes);
// Bits telling the tool which GPU statistics this player can give; 0 while no graphics device exists.
uint32_t GetGpuProfilingStatisticsAvailabilityStatesForCurrentPlayer();
