#pragma once
// The native side of the script structs Oxlen.Profiling.ProfilerRecorder and
// Oxlen.Profiling.LowLevel.Unsafe.ProfilerRecorderHandle: recorders of markers and counters created,
// controlled and read by scripts, and the handles that name the markers. Any thread, job code
// included: no thread check. Recorders and markers cross the boundary as their native addresses.
#include <cstdint>

#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Scripting/ScriptingTypes.h"

namespace profiling
{
class ProfilerRecorder;
}
class ScriptingExceptionPtr;

// A stored sample as scripts read it.
struct ProfilerRecorderSample__
{
    int64_t value;
    int64_t count;
    int64_t reserved;

    static constexpr const char* kAssembly = "OxlenEngine.CoreModule.dll";
    static constexpr const char* kNamespace = "Oxlen.Profiling";
    static constexpr const char* kName = "ProfilerRecorderSample";
};
static_assert(sizeof(ProfilerRecorderSample__) == 24);

// What a handle's marker is: the counter's value type and unit, or Int64 nanoseconds for a time marker.
struct ProfilerRecorderDescription__
{
    uint16_t category;
    uint16_t flags;
    uint8_t dataType;
    uint8_t unit;
    int32_t reserved;
    int32_t nameLength;
    const char* name;
};

namespace ProfilerRecorder_Bindings
{
// The invalid handle gives null without exception; a time marker without a per-frame sum or a
// thread filter gives null and a NotSupportedException in the slot.
profiling::ProfilerRecorder* Create(uint64_t handle, int capacity, uint32_t options, ScriptingExceptionPtr* exception);
void Control(profiling::ProfilerRecorder* recorder, int control);
// An index outside the stored samples leaves an out-of-range exception in the slot and answers zeros.
ProfilerRecorderSample__ GetSampleInternal(profiling::ProfilerRecorder& recorder, int index,
                                           ScriptingExceptionPtr* exception);
// The stored samples from position 0, at most `count`; returns how many were written.
int CopyTo(profiling::ProfilerRecorder& recorder, ProfilerRecorderSample__* destination, int count, bool reset);
// The managed list becomes the stored samples (its array replaced when too short).
void CopyTo_List(profiling::ProfilerRecorder& recorder, ScriptingObjectPtr list, bool reset);
} // namespace ProfilerRecorder_Bindings

namespace ProfilerRecorderHandle_Bindings
{
// Fills the managed list with a handle per registered marker that is not precreated.
void GetAvailable(ScriptingObjectPtr list);
uint64_t GetByName(uint16_t category, const char* name, size_t length);
ProfilerRecorderDescription__ GetDescriptionInternal(uint64_t handle);
} // namespace ProfilerRecorderHandle_Bindings

InternalCallTable GetProfilerRecorderBindings();
InternalCallTable GetProfilerRecorderHandleBindings();
