#pragma once
// The native side of the script class OxlenEngine.Profiling.Profiler: switching the profiler, its
// areas and categories, the capture file and memory limit, script samples on "Profiler.Default",
// managed thread names, global metadata in the capture, and memory figures. Most members are
// main-thread members; every profiler member answers a neutral value while no profiler exists.
#include <cstddef>
#include <cstdint>

#include "Runtime/Scripting/InternalCallTable.h"

namespace Profiler_Bindings
{
// Three values, the caller's id bytes ("Id"), the tag ("Tag") and count x elementSize data bytes
// ("Data"), emitted on "Profiler.FrameMetadata" for a frame, else on "Profiler.SessionMetadata",
// and sent on at once.
void EmitGlobalMetaData(const void* id, int idSize, int tag, const void* data, int count, int elementSize, bool frame);
// A script sample of "Profiler.Default": the UTF-16 name, its length and the target's instance id.
void BeginSample(const uint16_t* name, int length, int32_t instanceID);
void EndSample();
} // namespace Profiler_Bindings

InternalCallTable GetProfilerBindings();
