#pragma once
// Ids of the built-in profiler categories: samples name their category by these.
#include <cstdint>

namespace profiling
{
enum BuiltinCategory : uint16_t
{
    kProfilerCategoryRender = 0,
    kProfilerCategoryScripts = 1,
    kProfilerCategoryManagedJobs = 2,
    kProfilerCategoryFervoJobs = 3,
    kProfilerCategoryGui = 4,
    kProfilerCategoryPhysics = 5,
    kProfilerCategoryAnimation = 6,
    kProfilerCategoryAi = 7,
    kProfilerCategoryAudio = 8,
    kProfilerCategoryAudioJob = 9,
    kProfilerCategoryAudioUpdateJob = 10,
    kProfilerCategoryVideo = 11,
    kProfilerCategoryParticles = 12,
    kProfilerCategoryLighting = 13,
    kProfilerCategoryNetwork = 14,
    kProfilerCategoryLoading = 15,
    kProfilerCategoryOther = 16,
    kProfilerCategoryGC = 17,
    kProfilerCategoryVSync = 18,
    kProfilerCategoryOverhead = 19,
    kProfilerCategoryPlayerLoop = 20,
    kProfilerCategoryDirector = 21,
    kProfilerCategoryVr = 22,
    kProfilerCategoryMemory = 23,
    kProfilerCategoryInternal = 24,
    kProfilerCategoryFileIO = 25,
    kProfilerCategoryUILayout = 26,
    kProfilerCategoryUIRender = 27,
    kProfilerCategoryVFX = 28,
    kProfilerCategoryBuildInterface = 29,
    kProfilerCategoryInput = 30,
    kProfilerCategoryVirtualTexturing = 31,
    kProfilerCategoryGPU = 32,
    kProfilerCategoryPhysics2D = 33,
    kProfilerCategoryNetworkOperations = 34,
    kProfilerCategoryUIDetails = 35,
    kProfilerCategoryDebug = 36,

    kCategoriesCount = 37,
    // Stands for "any category" in lookups by name.
    kProfilerCategoryAny = 0xFFFF,
};
} // namespace profiling
