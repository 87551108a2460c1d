#pragma once
// The profiler markers of the read manager's operations and of its metrics, and the samples that
// carry their metadata for the duration of a block.
#include <cstdint>
#include <initializer_list>

#include "Runtime/Profiler/Marker.h"
#include "Runtime/Profiler/ProfilerMarkerData.h"

struct AsyncReadCommand;

extern profiling::Marker gAsyncReadManagerBeginRequest;
extern profiling::Marker gAsyncReadManagerReadFile;
extern profiling::Marker gAsyncReadManagerThreadedSyncRequest;
extern profiling::Marker gAsyncReadManagerOpenFile;
extern profiling::Marker gAsyncReadManagerCloseFile;
extern profiling::Marker gAsyncReadManagerCloseHandle;
extern profiling::Marker gAsyncReadManagerFileInfo;
// The read metrics' own.
extern profiling::Marker gAsyncReadUpdateMetrics;
extern profiling::Marker gAsyncReadClearMetrics;
extern profiling::Marker gAsyncReadMetricsSummary;

// The values are handed to the profiler at once; what they point to must live until then.
class MetadataSample
{
public:
    MetadataSample(profiling::Marker& marker, std::initializer_list<ProfilerMarkerData> values);
    ~MetadataSample();
    MetadataSample(const MetadataSample&) = delete;
    MetadataSample& operator=(const MetadataSample&) = delete;

    static ProfilerMarkerData String(const char* text);
    static ProfilerMarkerData UInt64(const uint64_t& value);

private:
    profiling::Marker& m_Marker;
};

// A read's sample: "Filename" (the path, or "HandleID <id>" for a read through a handle), "Size",
// "Subsystem" and "Asset Name".
class ReadSample
{
public:
    ReadSample(profiling::Marker& marker, const AsyncReadCommand& command);

private:
    static const char* Filename(const AsyncReadCommand& command, char* handleName, int capacity);

    char m_HandleName[32];
    uint64_t m_Size;
    MetadataSample m_Sample;
};
