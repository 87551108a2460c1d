#include "Modules/Profiler/MemorySnapshot/MemorySnapshotScriptCallbacks.h"

namespace profiling::memory
{
namespace
{
MemoryProfilerScriptCallbacks s_Callbacks;
} // namespace

void SetMemoryProfilerScriptCallbacks(const MemoryProfilerScriptCallbacks& callbacks)
{
    s_Callbacks = callbacks;
}

void PrepareMetadata(dynamic_array<uint8_t>& metadata)
{
    if (s_Callbacks.prepareMetadata != nullptr)
        s_Callbacks.prepareMetadata(metadata);
}

void FinalizeSnapshot(const core::string& path, bool success)
{
    if (s_Callbacks.finalizeSnapshot != nullptr)
        s_Callbacks.finalizeSnapshot(path, success);
}

void SaveScreenshotToDisk(const core::string& path, bool success, const uint8_t* pixels, uint32_t size, int32_t format,
                          int32_t width, int32_t height)
{
    if (s_Callbacks.saveScreenshotToDisk != nullptr)
        s_Callbacks.saveScreenshotToDisk(path, success, pixels, size, format, width, height);
}
} // namespace profiling::memory
