#pragma once
// The scheduler core's profiler markers.
#include "Runtime/Profiler/Marker.h"

extern profiling::Marker gUjobWaitForJobGroupIDMarker;
extern profiling::Marker gUjobIdleMarker;
extern profiling::Marker gUjobJobStealingMarker;
extern profiling::Marker gUjobCompleteAllJobsMarker;
