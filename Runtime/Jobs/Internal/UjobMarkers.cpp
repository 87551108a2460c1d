#include "Runtime/Jobs/Internal/UjobMarkers.h"

profiling::Marker gUjobWaitForJobGroupIDMarker(profiling::kProfilerCategoryInternal, "WaitForJobGroupID", 0);
profiling::Marker gUjobIdleMarker(profiling::kProfilerCategoryInternal, "Idle", 0);
// Listed with the others for profiler tools; stealing is not sampled.
profiling::Marker gUjobJobStealingMarker(profiling::kProfilerCategoryLighting, "JobStealing", 0);
profiling::Marker gUjobCompleteAllJobsMarker(profiling::kProfilerCategoryInternal, "CompleteAllJobs", 0);
