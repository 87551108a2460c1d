#pragma once
// What managed code hears of snapshots and screenshots: the metadata it adds to a snapshot, and
// the end of each snapshot and screenshot. The memory profiler's generated script proxy answers
// these once the scripting bridge exists; until then they go to installable functions (none by
// default: no metadata, nothing told). Main thread only.
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/DynamicArray.h"

namespace profiling::memory
{
struct MemoryProfilerScriptCallbacks
{
    void (*prepareMetadata)(dynamic_array<uint8_t>& metadata) = nullptr;
    void (*finalizeSnapshot)(const core::string& path, bool success) = nullptr;
    void (*saveScreenshotToDisk)(const core::string& path, bool success, const uint8_t* pixels, uint32_t size,
                                 int32_t format, int32_t width, int32_t height) = nullptr;
};

void SetMemoryProfilerScriptCallbacks(const MemoryProfilerScriptCallbacks& callbacks);

// The metadata blob, copied as managed code returns it (empty without one).
void PrepareMetadata(dynamic_array<uint8_t>& metadata);
void FinalizeSnapshot(const core::string& path, bool success);
void SaveScreenshotToDisk(const core::string& path, bool success, const uint8_t* pixels, uint32_t size, int32_t format,
                          int32_t width, int32_t height);
} // namespace profiling::memory
