#pragma once
// The profiler's own static markers and the head of the static-marker list.
#include <atomic>

#include "Runtime/Profiler/Marker.h"

namespace profiling
{
// Constant data, linked into the static-marker list before any code runs.
extern Marker g_FlushMemoryCountersMarker;
extern Marker g_FlushFileIOCountersMarker;
extern Marker g_FlushCountersWithFlushOnEndOfFrameMarker;
extern Marker g_SetSamplersEnabledMarker;
extern Marker g_GfxResourceUnregisterMarker;
extern Marker g_GfxResourceRegisterMarker;

// Constructed by the profiler's start-up code.
extern Marker g_ObjectRegisterMarker;
extern Marker g_ObjectUnregisterMarker;
extern Marker g_UninitializedMarker;
extern Marker g_MainThreadMarker;
extern Marker g_FlushCountersMarker;
extern Marker g_DefaultMarker;
extern Marker g_ObjectSetNameMarker;
extern Marker g_FrameMetadataMarker;
extern Marker g_SessionMetadataMarker;

namespace detail
{
// The most recently constructed static marker, or null.
extern std::atomic<Marker*> g_StaticMarkerListHead;
} // namespace detail
} // namespace profiling
