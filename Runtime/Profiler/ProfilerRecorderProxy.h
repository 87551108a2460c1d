#pragma once
// The native side of a recorder that scripts create: options in the managed form, turned into a
// recorder mode. Time markers may only be recorded per frame or on one thread (a recorder that
// takes every thread's samples one by one would interleave them), which creation enforces.
#include <cstdint>

namespace profiling
{
class ProfilerRecorder;

class ProfilerRecorderProxy
{
public:
    enum Options : uint32_t
    {
        kStartImmediately = 0x1,
        kKeepAliveDuringDomainUnload = 0x2,
        kCollectOnlyOnCurrentThread = 0x4,
        kWrapAround = 0x8,
        kSumAllSamplesInFrame = 0x10,
        kRecordTimestamps = 0x20,
        kGpuRecorder = 0x40,
        kShareable = 0x80,
    };

    // The handle that names no marker.
    static constexpr uint64_t kInvalidHandle = ~uint64_t(0);

    // Keep-alive recorders are always shareable.
    static uint32_t ModeFromOptions(uint32_t options);

    // A recorder of the marker the handle holds (a stopwatch for handle 0), or null: for the
    // invalid handle, and, with *exceptionMessage set to the NotSupportedException text, for a
    // time marker requested without "SumAllSamplesInFrame" or "CollectOnlyOnCurrentThread".
    static ProfilerRecorder* Create(uint64_t handle, uint32_t capacity, uint32_t options,
                                    const char** exceptionMessage);
};

extern const char* const kRecorderNeedsFilterOrSumMessage;
} // namespace profiling
