#include "Modules/Profiler/Public/ProfilingSessionMetaData.h"

#include "External/platkit/Platkit_Timer.h"
#include "Modules/Profiler/Public/Profiler.h"
#include "PlatformDependent/iPhonePlayer/SystemInfo.h"
#include "Runtime/Network/PlayerCommunicator/PlayerConnection.h"
#include "Runtime/Profiler/BuiltinMarkers.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Utilities/OxlenVersion.h"

namespace profiling
{
// {0x2f22172f, ...}: each word's eight digits begin with its lowest nibble.
const OxlenGUID g_profiler_internal_session_meta_data_guid(0xf27122f2, 0x4fb75613, 0x36b538b1, 0xd1226a27);

namespace
{
// The renderer type of a missing or invalid graphics device: the null device.
constexpr int32_t kNullDeviceRendererType = 4;

// One entry: a sample with the {id, tag, data} values, closed by its end sample, then a flush, so
// the entry reaches the outputs at once.
void EmitSessionEntry(const OxlenGUID& guid, int32_t tag, const void* data, size_t count, size_t elementSize)
{
    const uint32_t markerId = g_SessionMetadataMarker.id;
    if (Profiler::EmitSampleWithMetadata(markerId, proto::kMessageBeginSampleWithMetadata, 3))
    {
        Profiler::EmitMetaData(kOxlenProfilerMarkerDataTypeBlob8, &guid, sizeof(guid));
        Profiler::EmitMetaData(kOxlenProfilerMarkerDataTypeInt32, &tag, sizeof(tag));
        Profiler::EmitMetaData(kOxlenProfilerMarkerDataTypeBlob8, data, count * elementSize);
    }
    profiler_end(&g_SessionMetadataMarker);
    Profiler::FlushCurrentThread();
}

template <typename Value>
void EmitSessionValue(const OxlenGUID& guid, int32_t tag, Value value)
{
    EmitSessionEntry(guid, tag, &value, 1, sizeof(value));
}
} // namespace

void AddProfilingSessionMetaDataToStream(const OxlenGUID& guid)
{
    EmitSessionValue(guid, kSessionEntryVersion, kCurrentProfilingSessionMetaDataEntryVersion);
    EmitSessionValue(guid, kSessionConnectionId, DevConnectionGetLocalId());
    EmitSessionValue(guid, kSessionRuntimePlatform, int32_t(systeminfo::GetRuntimePlatform()));
    // No graphics device exists: the null device, which has no graphics memory.
    EmitSessionValue(guid, kSessionGraphicsDeviceType, kNullDeviceRendererType);
    EmitSessionValue(guid, kSessionPhysicalMemory, uint64_t(systeminfo::GetPhysicalMemoryMB()) << 20);
    EmitSessionValue(guid, kSessionGraphicsMemory, uint64_t(0));
    EmitSessionValue(guid, kSessionConstantOne, int32_t(1));
    EmitSessionValue(guid, kSessionTimeSinceStartup, OxlenClassic::Platkit_Timer_GetTimeSinceStartupInSeconds());
    // No time manager exists: frame count 0.
    EmitSessionValue(guid, kSessionFrameCount, uint64_t(0));
    const core::string version = OxlenVersion::kCurrentVersion.ToString();
    EmitSessionEntry(guid, kSessionEngineVersion, version.c_str(), version.size(), 1);
    // No player settings exist: an empty product name.
    EmitSessionEntry(guid, kSessionProductName, "", 0, 1);
}
} // namespace profiling
