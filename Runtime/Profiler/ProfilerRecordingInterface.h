#pragma once
// The state every sampling call tests before it records: the profiler runtime (Modules/Profiler)
// derives `profiling::Profiler` from this class, so these are `Profiler::s_ProfilerInstance` and the
// others. Keeping them here lets the inline sampling functions test them without the runtime's
// headers. The runtime sets them and implements the two emit functions.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Threads/ThreadSpecificValue.h"

namespace profiling
{
class PerThreadProfiler;
class Profiler;

class ProfilerRecordingInterface
{
public:
    // The profiler once it was created, else null.
    static std::atomic<Profiler*> s_ProfilerInstance;
    // The profiler while it records, else null. Switching publishes it with a full barrier.
    static std::atomic<Profiler*> s_ActiveProfilerInstance;
    // The calling thread's per-thread profiler, or null for a thread that does not record.
    static ThreadSpecificValue<PerThreadProfiler*> s_PerThreadProfiler;

    // On the calling thread's enabled per-thread profiler: writes the sample-with-metadata message
    // (type 42 plus the event type) and returns true; the caller then emits the values. False, with
    // nothing written, for a thread that does not record.
    static bool EmitSampleWithMetadata(uint32_t markerId, uint16_t messageType, size_t metadataCount);
    // One metadata value on the calling thread's per-thread profiler, if it has one.
    static void EmitMetaData(uint8_t type, const void* data, size_t size);

protected:
    ProfilerRecordingInterface() = default;
};
} // namespace profiling
