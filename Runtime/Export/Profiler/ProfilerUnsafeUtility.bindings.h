#pragma once
// The native side of the script class Oxlen.Profiling.LowLevel.Unsafe.ProfilerUnsafeUtility
// (categories, markers and their samples, counters, flows and the timestamp clock) and of
// Oxlen.Profiling.Memory.MemoryProfiler.StartOperation. Any thread, job code included, except the
// marker-name query and the snapshot start, which are main-thread members. Markers and counters
// cross the boundary as their native addresses.
#include <cstddef>
#include <cstdint>

#include "Runtime/Scripting/InternalCallTable.h"

namespace profiling
{
struct Marker;
}

// A category as scripts read it; the colour is the category's RGBA bytes.
struct ProfilerCategoryDescription__
{
    uint16_t id;
    uint16_t flags;
    uint32_t color;
    int32_t reserved;
    int32_t nameLength;
    const char* name;
};

namespace ProfilerUnsafeUtility_Bindings
{
// The id of the category of that name, created with the colour when new; 1 ("Scripts") when the
// registry has no room or does not exist yet.
uint16_t CreateCategory(const char* name, size_t length, uint16_t color);
uint16_t GetCategoryByName(const char* name, size_t length);
// An id without category describes category 1 under the asked id.
ProfilerCategoryDescription__ GetCategoryDescription(uint16_t id);
// The marker of that name and category, flagged as made by scripts; null before the registry exists.
profiling::Marker* CreateMarker(const char* name, size_t length, uint16_t category, uint16_t flags);
// The counter's value record, which is also its value's address; null before the registry exists.
void* CreateCounterValue(profiling::Marker** marker, const char* name, size_t length, uint16_t category,
                         uint16_t markerFlags, uint8_t dataType, uint8_t unit, int dataSize, uint16_t counterFlags);
} // namespace ProfilerUnsafeUtility_Bindings

InternalCallTable GetProfilerUnsafeUtilityBindings();
InternalCallTable GetMemoryProfilerBindings();
