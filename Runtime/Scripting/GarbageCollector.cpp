#include "Runtime/Scripting/GarbageCollector.h"

#include "External/platkit/Platkit_Timer.h"
#include "Runtime/Allocator/MemLabel.h"
#include "Runtime/Profiler/BuiltinCategories.h"
#include "Runtime/Profiler/Marker.h"
#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Profiler/ProfilerRecorder.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingProfiler.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
ScriptingGCMode s_GCMode = kScriptingGCModeEnabled;

profiling::Marker gCollectIncremental(profiling::kProfilerCategoryGC, "GarbageCollector.CollectIncremental",
                                      profiling::Marker::kFlagNone);

// The collector's collection marker, recorded for the whole run.
constexpr uint32_t kGCRecorderMode = 26;
profiling::ProfilerRecorder* s_GCRecorder = nullptr;

void CreateGCRecorder(void*)
{
    profiling::ProfilerManager* manager = profiling::GetProfilerManagerPtr();
    profiling::Marker* marker = profiling::ScriptingProfiler::GetGCCollectMarker();
    if (manager == nullptr || marker == nullptr)
        return;
    s_GCRecorder = manager->GetOrCreateProfilerRecorder(marker, 1, kGCRecorderMode);
    if (s_GCRecorder != nullptr)
        s_GCRecorder->Start();
}

void DisposeGCRecorder(void*)
{
    profiling::ProfilerManager* manager = profiling::GetProfilerManagerPtr();
    if (manager != nullptr && s_GCRecorder != nullptr)
        manager->DisposeProfilerRecorder(s_GCRecorder);
    s_GCRecorder = nullptr;
}

RegisterRuntimeInitializeAndCleanup s_GCRecorderInit(CreateGCRecorder, DisposeGCRecorder, 0);
} // namespace

namespace GarbageCollector
{
void SetMode(ScriptingGCMode mode)
{
    scripting_gc_set_mode(mode);
    s_GCMode = mode;
}

void SetMode(ScriptingGCMode mode, ScriptingExceptionPtr*)
{
    SetMode(mode);
}

ScriptingGCMode GetMode()
{
    return s_GCMode;
}

bool GetIncrementalEnabled()
{
    return scripting_gc_is_incremental();
}

void SetIncrementalTimeSliceNanoseconds(uint64_t nanoseconds)
{
    scripting_gc_set_max_time_slice_ns(nanoseconds);
}

uint64_t GetIncrementalTimeSliceNanoseconds()
{
    return scripting_gc_get_max_time_slice_ns();
}

bool CollectIncremental(uint64_t nanoseconds)
{
    ProfilerMarkerScope sample(gCollectIncremental);
    if (!scripting_gc_is_incremental())
        return false;
    const uint64_t timeSlice = scripting_gc_get_max_time_slice_ns();
    // A budget of 2^63 or more reads as negative: no work, as for 0.
    int64_t remaining = static_cast<int64_t>(nanoseconds);
    bool workRemains = true;
    while (remaining > 0)
    {
        const double start = OxlenClassic::Platkit_Timer_GetTimeSinceStartupInSeconds();
        scripting_gc_set_max_time_slice_ns(static_cast<uint64_t>(remaining));
        if (scripting_gc_collect_a_little() == 0)
        {
            workRemains = false;
            break;
        }
        const double elapsed = OxlenClassic::Platkit_Timer_GetTimeSinceStartupInSeconds() - start;
        remaining = static_cast<int64_t>(static_cast<double>(remaining) + elapsed * -1e9);
    }
    scripting_gc_set_max_time_slice_ns(timeSlice);
    return workRemains;
}

bool CollectIncrementalWrapper(uint64_t nanoseconds, ScriptingExceptionPtr*)
{
    scripting_gc_start_incremental_collection();
    return CollectIncremental(nanoseconds);
}
} // namespace GarbageCollector
