#include "Runtime/File/AsyncReadSamples.h"

#include <cstdio>

#include "Runtime/File/AsyncReadCommand.h"
#include "Runtime/Profiler/ProfilerSampling.h"

namespace
{
typedef profiling::Marker::MetadataDesc Desc;

constexpr uint8_t kString = kOxlenProfilerMarkerDataTypeString;
constexpr uint8_t kUInt64 = kOxlenProfilerMarkerDataTypeUInt64;
constexpr uint8_t kUndefined = kOxlenProfilerMarkerDataUnitUndefined;
constexpr uint8_t kBytes = kOxlenProfilerMarkerDataUnitBytes;
constexpr uint16_t kLoading = profiling::kProfilerCategoryLoading;

// Each marker has its own description records: the registry may relink a marker's list.
constinit Desc s_ReadAssetNameDesc{nullptr, kString, kUndefined, "Asset Name"};
constinit Desc s_ReadSubsystemDesc{&s_ReadAssetNameDesc, kString, kUndefined, "Subsystem"};
constinit Desc s_ReadSizeDesc{&s_ReadSubsystemDesc, kUInt64, kBytes, "Size"};
constinit Desc s_ReadFilenameDesc{&s_ReadSizeDesc, kString, kUndefined, "Filename"};
constinit Desc s_SyncAssetNameDesc{nullptr, kString, kUndefined, "Asset Name"};
constinit Desc s_SyncSubsystemDesc{&s_SyncAssetNameDesc, kString, kUndefined, "Subsystem"};
constinit Desc s_SyncSizeDesc{&s_SyncSubsystemDesc, kUInt64, kBytes, "Size"};
constinit Desc s_SyncFilenameDesc{&s_SyncSizeDesc, kString, kUndefined, "Filename"};
constinit Desc s_OpenHandleIdDesc{nullptr, kUInt64, kUndefined, "Handle ID"};
constinit Desc s_OpenFilenameDesc{&s_OpenHandleIdDesc, kString, kUndefined, "Filename"};
constinit Desc s_CloseFileFilenameDesc{nullptr, kString, kUndefined, "Filename"};
constinit Desc s_CloseHandleIdDesc{nullptr, kUInt64, kUndefined, "Handle ID"};
constinit Desc s_FileInfoFilenameDesc{nullptr, kString, kUndefined, "Filename"};
} // namespace

profiling::Marker gAsyncReadManagerBeginRequest(kLoading, "AsyncReadManager.BeginRequest", 0);
profiling::Marker gAsyncReadManagerReadFile(kLoading, "AsyncReadManager.ReadFile", 0, &s_ReadFilenameDesc);
profiling::Marker gAsyncReadManagerThreadedSyncRequest(kLoading, "AsyncReadManager.SyncRequest", 0,
                                                       &s_SyncFilenameDesc);
profiling::Marker gAsyncReadManagerOpenFile(kLoading, "AsyncReadManager.OpenAsync", 0, &s_OpenFilenameDesc);
profiling::Marker gAsyncReadManagerCloseFile(kLoading, "AsyncReadManager.CloseFileAsync", 0, &s_CloseFileFilenameDesc);
profiling::Marker gAsyncReadManagerCloseHandle(kLoading, "AsyncReadManager.CloseHandleAsync", 0, &s_CloseHandleIdDesc);
profiling::Marker gAsyncReadManagerFileInfo(kLoading, "AsyncReadManager.GetFileInfo", 0, &s_FileInfoFilenameDesc);
profiling::Marker gAsyncReadUpdateMetrics(kLoading, "AsyncReadManager.UpdateMetrics", 0);
profiling::Marker gAsyncReadClearMetrics(kLoading, "AsyncReadManager.ClearMetrics", 0);
profiling::Marker gAsyncReadMetricsSummary(kLoading, "AsyncReadManager.GetMetricsSummary", 0);

MetadataSample::MetadataSample(profiling::Marker& marker, std::initializer_list<ProfilerMarkerData> values)
    : m_Marker(marker)
{
    profiler_emit(&m_Marker, kOxlenProfilerMarkerEventTypeBegin, uint16_t(values.size()), values.begin());
}

MetadataSample::~MetadataSample()
{
    profiler_end(&m_Marker);
}

ProfilerMarkerData MetadataSample::String(const char* text)
{
    return ProfilerMarkerData{kString, {}, 0, text};
}

ProfilerMarkerData MetadataSample::UInt64(const uint64_t& value)
{
    return ProfilerMarkerData{kUInt64, {}, sizeof(uint64_t), &value};
}

ReadSample::ReadSample(profiling::Marker& marker, const AsyncReadCommand& command)
    : m_Size(command.size),
      m_Sample(marker, {MetadataSample::String(Filename(command, m_HandleName, sizeof(m_HandleName))),
                        MetadataSample::UInt64(m_Size),
                        MetadataSample::String(AssetContext::GetSubsystemName(command.assetContext.subsystem)),
                        MetadataSample::String(command.assetContext.assetName.c_str())})
{
}

const char* ReadSample::Filename(const AsyncReadCommand& command, char* handleName, int capacity)
{
    if (command.fileHandleId == 0)
        return command.path.c_str();
    snprintf(handleName, size_t(capacity), "HandleID %i", int(command.fileHandleId));
    return handleName;
}
