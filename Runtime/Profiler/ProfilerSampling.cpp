#include "Runtime/Profiler/ProfilerSampling.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Profiler/BuiltinMarkers.h"
#include "Runtime/Profiler/ProfilerCategory.h"
#include "Runtime/Profiler/ProfilerManager.h"

int32_t g_ProfilerMemoryRecordMode = 0;

namespace
{
// Process-wide and never reset: flow ids stay unique across profiler sessions.
constinit std::atomic<uint32_t> s_FlowEventId{1};
} // namespace

namespace profiling
{
constinit std::atomic<Profiler*> ProfilerRecordingInterface::s_ProfilerInstance{nullptr};
constinit std::atomic<Profiler*> ProfilerRecordingInterface::s_ActiveProfilerInstance{nullptr};
ThreadSpecificValue<PerThreadProfiler*> ProfilerRecordingInterface::s_PerThreadProfiler;

void InvokeMarkerCallbacksWithData(const Marker* marker, uint16_t eventType, uint16_t count,
                                   const ProfilerMarkerData* values)
{
    for (Marker::Callback* node = marker->GetCallbackRelaxed(); node != nullptr;
         node = node->next.load(std::memory_order_acquire))
        node->function(marker, eventType, count, values, node->userData);
}

void InvokeMarkerGpuCallbacksWithData(const Marker* marker, uint16_t eventType, uint64_t gpuTimestamp)
{
    const ProfilerMarkerData value = {kOxlenProfilerMarkerDataTypeUInt64, {}, sizeof(gpuTimestamp), &gpuTimestamp};
    for (Marker::Callback* node = marker->GetGpuCallbackRelaxed(); node != nullptr;
         node = node->next.load(std::memory_order_acquire))
        node->function(marker, eventType, 1, &value, node->userData);
}
} // namespace profiling

uint32_t profiler_flow_create()
{
    if (!profiling::IsRecording() && profiling::g_FlowEventCallback.load(std::memory_order_acquire) == nullptr)
        return 0;
    return s_FlowEventId.fetch_add(1, std::memory_order_relaxed);
}

void profiler_flow_event(uint32_t flowId, uint8_t flowEventType)
{
    if (flowId == 0)
        return;
    if (profiling::IsRecording())
        profiling::detail::RecordFlowEvent(flowId, flowEventType);
    for (profiling::ProfilerManager::FlowEventCallback* node =
             profiling::g_FlowEventCallback.load(std::memory_order_acquire);
         node != nullptr; node = node->next.load(std::memory_order_acquire))
        node->function(flowEventType, flowId, node->userData);
}

void profiler_begin_object(profiling::Marker* marker, const Object* object)
{
    profiler_begin_instance_id(marker, object != nullptr ? object->GetInstanceID() : 0);
}

void profiler_set_object_name(int32_t instanceId, const char* name)
{
    const ProfilerMarkerData values[2] = {
        {kOxlenProfilerMarkerDataTypeInstanceId, {}, sizeof(instanceId), &instanceId},
        {kOxlenProfilerMarkerDataTypeString, {}, 0, name},
    };
    profiler_emit(&profiling::g_ObjectSetNameMarker, kOxlenProfilerMarkerEventTypeSingle, 2, values);
}

profiling::Category* profiler_get_or_create_category(const char* name, uint16_t color, uint16_t flags)
{
    profiling::ProfilerManager* manager = profiling::GetProfilerManagerPtr();
    return manager != nullptr ? manager->GetOrCreateCategory(name, color, flags) : nullptr;
}

profiling::Marker* profiler_create_marker(const char* name, uint16_t category, uint16_t flags)
{
    profiling::ProfilerManager* manager = profiling::GetProfilerManagerPtr();
    if (manager == nullptr)
        return &profiling::g_UninitializedMarker;
    return manager->GetOrCreateMarker(category, name, flags);
}

bool profiler_is_category_enabled(uint16_t categoryId)
{
    const profiling::Category* category = nullptr;
    if (profiling::ProfilerManager* manager = profiling::GetProfilerManagerPtr())
        category = manager->GetCategory(categoryId);
    else if (categoryId < profiling::kCategoriesCount)
        category = profiling::Category::GetBuiltinCategory(categoryId);
    return category == nullptr || category->IsEnabled();
}

void profiler_set_memory_record_mode(int32_t mode)
{
    g_ProfilerMemoryRecordMode = mode;
}
