#include "Runtime/Profiler/Marker.h"

// No recorder exists yet: samples are accepted and dropped.
bool g_ProfilerEnabled = false;
uint32_t g_ProfilerMemoryRecordMode = 0;

namespace profiling::detail
{
void BeginSampleSlow(profiling::Marker*, int, const ProfilerMarkerData*) {}

void EndSampleSlow(profiling::Marker*) {}
} // namespace profiling::detail

void profiler_add_callstack_to_sample() {}
