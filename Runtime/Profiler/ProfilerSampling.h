#pragma once
// The profiler_ functions through which engine code marks its work: begin and end a sample of a
// marker, emit an instant sample, record flows between threads, time GPU work, register threads.
// Samples reach the marker's listeners whenever they exist, on any thread and without a global
// lock; with no listener a sample costs one test of the marker's callback head.
//
// Recording into per-thread streams belongs to the profiler runtime. While no profiler exists,
// listeners are the only audience: nothing records, no profiler is active, and the thread
// functions have no profiler to register with.
#include <atomic>
#include <cstdint>

#include "Runtime/Profiler/Marker.h"
#include "Runtime/Profiler/ProfilerMarkerData.h"

class Object;

namespace profiling
{
struct Category;

// Calls each node of the marker's CPU list from the head, reading the list without a lock.
void InvokeMarkerCallbacksWithData(const Marker* marker, uint16_t eventType, uint16_t count,
                                   const ProfilerMarkerData* values);
// The same over the GPU list, with the timestamp as one UInt64 value.
void InvokeMarkerGpuCallbacksWithData(const Marker* marker, uint16_t eventType, uint64_t gpuTimestamp);

inline bool HasCallbacks(const Marker* marker)
{
    return marker->callbacks.load(std::memory_order_relaxed) != nullptr;
}
} // namespace profiling

// Memory-record mode bits (ProfilerMemoryRecordMode); 0 while allocation call stacks are not captured.
extern int32_t g_ProfilerMemoryRecordMode;

// The marker must not be null. Listeners are called first on begin and last on end.
inline void profiler_begin(profiling::Marker* marker)
{
    if (profiling::HasCallbacks(marker))
        profiling::InvokeMarkerCallbacksWithData(marker, kOxlenProfilerMarkerEventTypeBegin, 0, nullptr);
}

// A null marker calls no listener.
inline void profiler_end(profiling::Marker* marker)
{
    if (marker != nullptr && profiling::HasCallbacks(marker))
        profiling::InvokeMarkerCallbacksWithData(marker, kOxlenProfilerMarkerEventTypeEnd, 0, nullptr);
}

inline void profiler_sample(profiling::Marker* marker)
{
    if (profiling::HasCallbacks(marker))
        profiling::InvokeMarkerCallbacksWithData(marker, kOxlenProfilerMarkerEventTypeSingle, 0, nullptr);
}

// The instance id travels only in the recorded sample: listeners see a plain begin.
inline void profiler_begin_instance_id(profiling::Marker* marker, int32_t)
{
    profiler_begin(marker);
}

// A sample for an object (null for none); listeners see a plain begin.
inline void profiler_begin_object(profiling::Marker* marker, const Object*)
{
    profiler_begin(marker);
}

// A sample carrying `count` metadata values of the given event type (usually Begin, closed by profiler_end).
inline void profiler_emit(profiling::Marker* marker, uint16_t eventType, uint16_t count,
                          const ProfilerMarkerData* values)
{
    if (profiling::HasCallbacks(marker))
        profiling::InvokeMarkerCallbacksWithData(marker, eventType, count, values);
}

// GPU listeners receive the GPU timestamp; nothing is recorded.
inline void profiler_gpu_begin(profiling::Marker* marker, uint64_t gpuTimestamp)
{
    if (marker->gpuCallbacks.load(std::memory_order_relaxed) != nullptr)
        profiling::InvokeMarkerGpuCallbacksWithData(marker, kOxlenProfilerMarkerEventTypeBegin, gpuTimestamp);
}

inline void profiler_gpu_end(profiling::Marker* marker, uint64_t gpuTimestamp)
{
    if (marker->gpuCallbacks.load(std::memory_order_relaxed) != nullptr)
        profiling::InvokeMarkerGpuCallbacksWithData(marker, kOxlenProfilerMarkerEventTypeEnd, gpuTimestamp);
}

// Whether a profiler exists / records. Neither is the case before the profiler runtime starts.
inline bool profiler_is_available()
{
    return false;
}

inline bool profiler_is_enabled()
{
    return false;
}

// Attaches the call stack to the open sample of an active profiler; there is none to attach to.
inline void profiler_add_callstack_to_sample() {}

// 0 while no profiler is active and no flow listener exists; otherwise a new id (1, 2, 3, ...).
uint32_t profiler_flow_create();
// Calls every flow listener from the list head; nothing for flow id 0.
void profiler_flow_event(uint32_t flowId, uint8_t flowEventType);

// Emits "Object.SetName" as a single event with the instance id and the name.
void profiler_set_object_name(int32_t instanceId, const char* name);

// Null before the registry exists.
profiling::Category* profiler_get_or_create_category(const char* name, uint16_t color, uint16_t flags);
// Before the registry exists: the static marker "<Uninitialized ProfilerMarker>". The name is copied.
profiling::Marker* profiler_create_marker(const char* name, uint16_t category, uint16_t flags);
// True for an id that no category has.
bool profiler_is_category_enabled(uint16_t categoryId);

// Once per frame: flushes the registry's per-frame counters inside a "Profiler.FlushCounters" sample.
void profiler_flush_counters();

typedef void (*ProfilerThreadFrameCallback)(uint32_t frameIndex, void* userData);
// The calling thread's profiler thread id: 0 while no profiler exists to register threads.
uint64_t profiler_initialize_thread(const char* group, const char* name, ProfilerThreadFrameCallback callback,
                                    void* userData);
void profiler_cleanup_thread();
uint64_t profiler_get_thread_id();

void profiler_set_memory_record_mode(int32_t mode);

// Samples a marker for the duration of a block.
class ProfilerMarkerScope
{
public:
    explicit ProfilerMarkerScope(profiling::Marker& marker) : m_Marker(marker) { profiler_begin(&m_Marker); }
    ~ProfilerMarkerScope() { profiler_end(&m_Marker); }
    ProfilerMarkerScope(const ProfilerMarkerScope&) = delete;
    ProfilerMarkerScope& operator=(const ProfilerMarkerScope&) = delete;

private:
    profiling::Marker& m_Marker;
};
