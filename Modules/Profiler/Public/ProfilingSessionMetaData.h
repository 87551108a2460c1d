#pragma once
// The session metadata that opens every recording: eleven entries describing the player (format
// version, connection id, platform, renderer, memory sizes, time, frame count, engine version and
// product name), each a "Profiler.SessionMetadata" sample on the thread that switched recording on.
#include <cstdint>

#include "Runtime/Utilities/OxlenGUID.h"

namespace profiling
{
// The id every session-metadata entry carries ("2f22172f31657bf41b835b6372a6221d").
extern const OxlenGUID g_profiler_internal_session_meta_data_guid;
constexpr uint32_t kCurrentProfilingSessionMetaDataEntryVersion = 0;

enum ProfilingSessionMetaDataTag : int32_t
{
    kSessionEntryVersion = 0,
    kSessionConnectionId = 1,
    kSessionRuntimePlatform = 2,
    kSessionGraphicsDeviceType = 3,
    kSessionPhysicalMemory = 4,
    kSessionGraphicsMemory = 5,
    kSessionConstantOne = 6,
    kSessionTimeSinceStartup = 7,
    kSessionFrameCount = 8,
    kSessionEngineVersion = 9,
    kSessionProductName = 10,
};

void AddProfilingSessionMetaDataToStream(const OxlenGUID& guid);
} // namespace profiling
