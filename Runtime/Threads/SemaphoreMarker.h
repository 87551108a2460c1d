#pragma once
// The profiler sample around every profiled semaphore wait.
#include "Runtime/Profiler/Marker.h"

extern profiling::Marker gSemaphoreWaitForSignalMarker;
