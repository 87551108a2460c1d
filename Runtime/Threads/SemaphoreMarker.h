#pragma once
// The profiler sample around every profiled semaphore wait.
#include "Runtime/Profiler/ProfilerSampling.h"

extern profiling::Marker gSemaphoreWaitForSignalMarker;
