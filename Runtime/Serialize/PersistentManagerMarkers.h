#pragma once
// The profiler markers that both halves of the persistent manager sample (its streams and queries,
// and its loading).
#include "Runtime/Profiler/Marker.h"

namespace persistentmanager
{
// A wait for the loading mutex.
extern profiling::Marker g_LockPersistentManagerMarker;
// A wait for the integration mutex while the loading thread fills the activation queue.
extern profiling::Marker g_LoadFromActivationQueueStalledMarker;
} // namespace persistentmanager
