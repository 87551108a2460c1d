#include "Runtime/Profiler/Marker.h"

#include <new>

#include "Runtime/Profiler/BuiltinMarkers.h"
#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Profiler/RecordAllocator.h"
#include "Runtime/Threads/Mutex.h"

namespace profiling
{
Marker::Marker(uint16_t category, const char* markerName, uint16_t markerFlags, MetadataDesc* markerMetadata)
    : flags(markerFlags), categoryId(category), name(markerName), metadata(markerMetadata), link(nullptr)
{
    // Markers may be constructed on several threads at once (function-local statics).
    Marker* head = detail::g_StaticMarkerListHead.load(std::memory_order_acquire);
    do
    {
        link = head;
    } while (!detail::g_StaticMarkerListHead.compare_exchange_weak(head, this, std::memory_order_acq_rel));

    // Linked first: a registry starting meanwhile either walks this marker or is seen here.
    // Registering a marker twice is harmless: it keeps the id it has.
    if (ProfilerManager* manager = GetProfilerManagerPtr())
        manager->RegisterMarker(this);
}

void Marker::AddMetadataParam(MetadataDesc* desc)
{
    MetadataDesc** slot = &metadata;
    while (*slot != nullptr)
        slot = &(*slot)->next;
    *slot = desc;
}

Marker* Marker::AllocateMarker(Mutex& mutex, RecordAllocator& allocator, uint32_t id, uint16_t category,
                               core::string_ref markerName, uint16_t markerFlags)
{
    const char* nameCopy;
    void* block = AllocateRecordWithName(mutex, allocator, sizeof(Marker), alignof(Marker), markerName, nameCopy);
    Marker* marker = new (block) Marker(kRecord, category, nameCopy, markerFlags, nullptr, nullptr);
    marker->id = id;
    return marker;
}

Marker::MetadataDesc* Marker::AllocateMarkerMetadataDesc(Mutex& mutex, RecordAllocator& allocator,
                                                         core::string_ref descName, uint8_t type, uint8_t unit)
{
    const char* nameCopy;
    void* block =
        AllocateRecordWithName(mutex, allocator, sizeof(MetadataDesc), alignof(MetadataDesc), descName, nameCopy);
    return new (block) MetadataDesc{nullptr, type, unit, nameCopy};
}

Marker* Marker::GetStaticMarkerListHead()
{
    return detail::g_StaticMarkerListHead.load(std::memory_order_acquire);
}
} // namespace profiling
