#pragma once
// The typed values that travel with a marker's events, and the event kinds listeners receive.
// These are the plug-in interface's own values: they pass to plug-ins unchanged.
#include <cstddef>
#include <cstdint>

enum OxlenProfilerMarkerEventType_ : uint16_t
{
    kOxlenProfilerMarkerEventTypeBegin = 0,
    kOxlenProfilerMarkerEventTypeEnd = 1,
    // An instant event: counter values and single samples.
    kOxlenProfilerMarkerEventTypeSingle = 2,
};

enum OxlenProfilerMarkerDataType_ : uint8_t
{
    kOxlenProfilerMarkerDataTypeInstanceId = 1,
    kOxlenProfilerMarkerDataTypeInt32 = 2,
    kOxlenProfilerMarkerDataTypeUInt32 = 3,
    kOxlenProfilerMarkerDataTypeInt64 = 4,
    kOxlenProfilerMarkerDataTypeUInt64 = 5,
    kOxlenProfilerMarkerDataTypeFloat = 6,
    kOxlenProfilerMarkerDataTypeDouble = 7,
    // NUL-terminated UTF-8; a size of 0 means "up to the terminator".
    kOxlenProfilerMarkerDataTypeString = 8,
    // UTF-16 code units; the size counts bytes including the terminating unit.
    kOxlenProfilerMarkerDataTypeString16 = 9,
    kOxlenProfilerMarkerDataTypeBlob8 = 11,
};

enum OxlenProfilerMarkerDataUnit_ : uint8_t
{
    kOxlenProfilerMarkerDataUnitUndefined = 0,
    kOxlenProfilerMarkerDataUnitTimeNanoseconds = 1,
    kOxlenProfilerMarkerDataUnitBytes = 2,
    kOxlenProfilerMarkerDataUnitCount = 3,
};

// One metadata value of an event: events pass arrays of these.
struct ProfilerMarkerData
{
    uint8_t type; // OxlenProfilerMarkerDataType_
    uint8_t reserved[3];
    uint32_t size; // bytes of the value
    const void* ptr;
};

static_assert(sizeof(ProfilerMarkerData) == 16);
static_assert(offsetof(ProfilerMarkerData, size) == 4 && offsetof(ProfilerMarkerData, ptr) == 8);
