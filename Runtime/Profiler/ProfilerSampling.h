#pragma once
// The profiler_ functions through which engine code marks its work: begin and end a sample of a
// marker, emit an instant sample, record flows between threads, time GPU work, register threads,
// start frames, and switch the profiler itself. Every sampling function serves two audiences:
// the marker's listeners whenever they exist, and, while the profiler records, the calling
// thread's own buffer. With neither, a sample costs two pointer tests.
//
// The recording half belongs to the profiler runtime (Modules/Profiler): the inline tests read the
// state it publishes through ProfilerRecordingInterface, and it implements the record, frame,
// thread and control functions declared here. Before the runtime starts, or after it is gone,
// nothing records.
#include <atomic>
#include <cstdint>

#include "Runtime/Profiler/Marker.h"
#include "Runtime/Profiler/ProfilerMarkerData.h"
#include "Runtime/Profiler/ProfilerRecordingInterface.h"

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

inline bool IsRecording()
{
    return ProfilerRecordingInterface::s_ActiveProfilerInstance.load(std::memory_order_acquire) != nullptr;
}

namespace detail
{
// Message types of the records the sampling functions append.
constexpr uint16_t kRecordBeginSample = 36;
constexpr uint16_t kRecordEndSample = 37;
constexpr uint16_t kRecordSample = 38;
// Plus the marker event type.
constexpr uint16_t kRecordSampleWithMetadata = 42;

// Each appends one record to the calling thread's buffer when that thread records (its per-thread
// profiler exists and is enabled); the time stamp is read before the buffer is touched.
void RecordSample(uint16_t messageType, uint32_t markerId);
void RecordSampleWithInstanceId(uint32_t markerId, int32_t instanceId);
void RecordFlowEvent(uint32_t flowId, uint8_t flowEventType);
// The sample-with-metadata message and its values; a String value of size 0 is sent with its
// terminator.
void RecordSampleWithMetadata(uint32_t markerId, uint16_t eventType, uint16_t count, const ProfilerMarkerData* values);
void RecordCallstack();
} // namespace detail
} // namespace profiling

// Memory-record mode bits (ProfilerMemoryRecordMode); 0 while allocation call stacks are not captured.
extern int32_t g_ProfilerMemoryRecordMode;

// The marker must not be null. Listeners are called first on begin and last on end; the marker id
// is read after the listeners ran (one of them may register the marker).
inline void profiler_begin(profiling::Marker* marker)
{
    if (profiling::HasCallbacks(marker))
        profiling::InvokeMarkerCallbacksWithData(marker, kOxlenProfilerMarkerEventTypeBegin, 0, nullptr);
    if (profiling::IsRecording())
        profiling::detail::RecordSample(profiling::detail::kRecordBeginSample, marker->id);
}

// A null marker calls no listener and is recorded with the id 0xFFFFFFFF.
inline void profiler_end(profiling::Marker* marker)
{
    if (profiling::IsRecording())
        profiling::detail::RecordSample(profiling::detail::kRecordEndSample,
                                        marker != nullptr ? marker->id : profiling::Marker::kInvalidId);
    if (marker != nullptr && profiling::HasCallbacks(marker))
        profiling::InvokeMarkerCallbacksWithData(marker, kOxlenProfilerMarkerEventTypeEnd, 0, nullptr);
}

inline void profiler_sample(profiling::Marker* marker)
{
    if (profiling::HasCallbacks(marker))
        profiling::InvokeMarkerCallbacksWithData(marker, kOxlenProfilerMarkerEventTypeSingle, 0, nullptr);
    if (profiling::IsRecording())
        profiling::detail::RecordSample(profiling::detail::kRecordSample, marker->id);
}

// The instance id travels only in the recorded sample: listeners see a plain begin.
inline void profiler_begin_instance_id(profiling::Marker* marker, int32_t instanceId)
{
    if (profiling::HasCallbacks(marker))
        profiling::InvokeMarkerCallbacksWithData(marker, kOxlenProfilerMarkerEventTypeBegin, 0, nullptr);
    if (profiling::IsRecording())
        profiling::detail::RecordSampleWithInstanceId(marker->id, instanceId);
}

// A sample for an object; it carries the object's instance id (0 for null).
void profiler_begin_object(profiling::Marker* marker, const Object* object);

// A sample carrying `count` metadata values of the given event type (usually Begin, closed by
// profiler_end).
inline void profiler_emit(profiling::Marker* marker, uint16_t eventType, uint16_t count,
                          const ProfilerMarkerData* values)
{
    if (profiling::HasCallbacks(marker))
        profiling::InvokeMarkerCallbacksWithData(marker, eventType, count, values);
    if (profiling::IsRecording())
        profiling::detail::RecordSampleWithMetadata(marker->id, eventType, count, values);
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

// Whether a profiler exists / records.
inline bool profiler_is_available()
{
    return profiling::ProfilerRecordingInterface::s_ProfilerInstance.load(std::memory_order_acquire) != nullptr;
}

inline bool profiler_is_enabled()
{
    return profiling::IsRecording();
}

// Attaches the current call stack (at most 32 frames) to the open sample while the profiler records.
inline void profiler_add_callstack_to_sample()
{
    if (profiling::IsRecording())
        profiling::detail::RecordCallstack();
}

// 0 while no profiler is active and no flow listener exists; otherwise a new id (1, 2, 3, ...).
uint32_t profiler_flow_create();
// Records the event, then calls every flow listener from the list head; nothing for flow id 0.
void profiler_flow_event(uint32_t flowId, uint8_t flowEventType);

// Emits "Object.SetName" as a single event with the instance id and the name.
void profiler_set_object_name(int32_t instanceId, const char* name);

// Null before the registry exists.
profiling::Category* profiler_get_or_create_category(const char* name, uint16_t color, uint16_t flags);
// Before the registry exists: the static marker "<Uninitialized ProfilerMarker>". The name is copied.
profiling::Marker* profiler_create_marker(const char* name, uint16_t category, uint16_t flags);
// True for an id that no category has.
bool profiler_is_category_enabled(uint16_t categoryId);

// Once per frame, inside a "Profiler.FlushCounters" sample: the profiler's global statistics, then
// the registry's per-frame counters.
void profiler_flush_counters();

// Once per main-thread frame: closes the recorders' frame, then the profiler's. While nothing
// records, listeners still see each frame as one "Main Thread" sample.
void profiler_start_new_frame();
// Render-thread and GPU frames close the recorders of GPU-sampled markers.
void profiler_start_new_render_frame();
void profiler_gpu_start_new_frame(uint64_t gpuTimestamp);
// A frame of the calling thread's own frame sequence (or a flush command) at the current time.
void profiler_start_new_frame_separate_thread(uint32_t frameIndex);

typedef void (*ProfilerThreadFrameCallback)(uint32_t frameIndex, void* userData);
// Registers the calling thread, with an optional frame callback (the thread then flushes itself);
// returns its profiler thread id, 0 while no profiler exists.
uint64_t profiler_initialize_thread(const char* group, const char* name, ProfilerThreadFrameCallback callback,
                                    void* userData);
void profiler_cleanup_thread();
void profiler_cleanup_thread_by_id(uint64_t threadId);
uint64_t profiler_get_thread_id();
void profiler_set_active_separate_thread(bool enabled);
bool profiler_is_separate_thread_active();
// Hands the calling thread's buffer to the dispatcher now.
void profiler_flush_separate_thread();

void profiler_set_marker_filtering(const char* filter);
void profiler_set_enabled(bool enabled);
// Does not switch recording on while the profiler has no output.
void profiler_set_enabled_fast(bool enabled);
// Nothing while no profiler exists.
void profiler_set_category_enable(uint16_t categoryId, bool enabled);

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
