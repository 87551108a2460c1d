#include <atomic>
#include <cstring>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Profiler/BuiltinMarkers.h"
#include "Runtime/Profiler/MemoryProfilerStats.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Threads/CurrentThread.h"

class GameObject;

namespace
{
void AddToCounter(int index, int64_t delta)
{
    MemoryProfilerStats* stats = gMemoryProfilerStats;
    if (stats == nullptr)
        return;
    // Int32 counters are read as the low half, which two's complement keeps right.
    std::atomic_ref<uint64_t>(stats->GetCounter(index)->value).fetch_add(uint64_t(delta), std::memory_order_relaxed);
}

// Assets are counted apart from scene objects, and game objects among the scene objects.
void CountObject(const Object& object, bool persistent, int64_t delta)
{
    if (persistent)
    {
        AddToCounter(MemoryProfilerStats::kAssetCount, delta);
        return;
    }
    AddToCounter(MemoryProfilerStats::kSceneObjectCount, delta);
    if (object.GetRuntimeTypeIndex() == TypeOf<GameObject>()->typeIndex)
        AddToCounter(MemoryProfilerStats::kGameObjectCount, delta);
}
} // namespace

void profiler_register_object(Object* object)
{
    CountObject(*object, object->IsPersistent(), 1);
    const int32_t instanceID = object->GetInstanceID();
    const uint32_t typeIndex = object->GetRuntimeTypeIndex();
    uint64_t root;
    static_assert(sizeof(root) == sizeof(AllocationRootWithSalt));
    memcpy(&root, &object->GetMemoryLabel().rootReference, sizeof(root));
    const ProfilerMarkerData metadata[3] = {
        {kOxlenProfilerMarkerDataTypeInstanceId, {}, sizeof(instanceID), &instanceID},
        {kOxlenProfilerMarkerDataTypeUInt32, {}, sizeof(typeIndex), &typeIndex},
        {kOxlenProfilerMarkerDataTypeUInt64, {}, sizeof(root), &root}};
    profiler_emit(&profiling::g_ObjectRegisterMarker, kOxlenProfilerMarkerEventTypeBegin, 3, metadata);
    profiler_end(&profiling::g_ObjectRegisterMarker);
}

void profiler_unregister_object(Object* object)
{
    CountObject(*object, object->IsPersistent(), -1);
    const int32_t instanceID = object->GetInstanceID();
    const ProfilerMarkerData metadata[1] = {
        {kOxlenProfilerMarkerDataTypeInstanceId, {}, sizeof(instanceID), &instanceID}};
    profiler_emit(&profiling::g_ObjectUnregisterMarker, kOxlenProfilerMarkerEventTypeBegin, 1, metadata);
    profiler_end(&profiling::g_ObjectUnregisterMarker);
}

void profiler_change_persistence(int32_t instanceID, bool wasPersistent, bool isPersistent)
{
    if (wasPersistent == isPersistent || !CurrentThread::IsMainThread())
        return;
    const Object* object = Object::IDToPointer(instanceID);
    if (object == nullptr)
        return;
    CountObject(*object, wasPersistent, -1);
    CountObject(*object, isPersistent, 1);
}
