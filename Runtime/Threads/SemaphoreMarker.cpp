#include "Runtime/Threads/SemaphoreMarker.h"

// A wait before this runs sees a zero-filled marker, which samples nothing.
profiling::Marker gSemaphoreWaitForSignalMarker(profiling::kProfilerCategoryInternal, "Semaphore.WaitForSignal", 0x800);
