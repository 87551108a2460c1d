#include "Modules/Profiler/Public/PerThreadProfiler.h"

#include <algorithm>

#include "External/platkit/Platkit_Timer.h"
#include "Modules/Profiler/Dispatch/Dispatcher.h"
#include "Runtime/Profiler/ProfilerMarkerData.h"
#include "Runtime/Threads/CurrentThread.h"

namespace profiling
{
namespace
{
// Each reservation leaves a little room beyond its message, so that the common records never need
// a second bounds check.
constexpr size_t kSampleReservation = 20;
constexpr size_t kSampleWithInstanceIdReservation = 24;
constexpr size_t kSampleWithMetadataReservation = 24;
constexpr size_t kFlowEventReservation = 12;
constexpr size_t kFrameReservation = 20;
constexpr size_t kCleanupThreadReservation = 12;
constexpr size_t kThreadInfoReservation = 32;
constexpr size_t kAllProfilerStatsReservation = 12;
constexpr size_t kAudioInstanceDataReservation = 20;
// A primitive metadata value: the type byte and up to 11 value bytes.
constexpr size_t kPrimitiveMetadataReservation = 12;
// Texts and blobs: the type byte and the u32 length never straddle blocks.
constexpr size_t kSplitMetadataHeader = 5;
} // namespace

PerThreadProfiler::PerThreadProfiler(Dispatcher* dispatcher, const MemLabelId& label)
    : BufferSerializer(CurrentThread::GetID()), m_Dispatcher(dispatcher), m_GroupName(label), m_ThreadName(label)
{
}

PerThreadProfiler::~PerThreadProfiler()
{
    Flush();
}

DispatchBuffer* PerThreadProfiler::AcquireBuffer(size_t size)
{
    return m_Dispatcher->AcquireFreeBuffer(size);
}

void PerThreadProfiler::ReleaseBuffer(DispatchBuffer* buffer)
{
    m_Dispatcher->EnqueueForDispatch(buffer);
}

void PerThreadProfiler::EmitSample(uint16_t messageType, uint32_t markerId, uint64_t time)
{
    LockScope lock(*this);
    if (Reserve(kSampleReservation))
        WriteRecord(proto::Sample{messageType, proto::Sample::kNone, markerId, time});
}

void PerThreadProfiler::EmitSampleWithInstanceId(uint32_t markerId, uint64_t time, int32_t instanceId)
{
    LockScope lock(*this);
    if (Reserve(kSampleWithInstanceIdReservation))
        WriteRecord(proto::SampleWithInstanceId{
            {proto::kMessageBeginSampleWithInstanceId, proto::Sample::kNone, markerId, time}, instanceId});
}

void PerThreadProfiler::EmitFlowEvent(uint32_t flowId, uint8_t flowEventType)
{
    LockScope lock(*this);
    if (Reserve(kFlowEventReservation))
        WriteRecord(proto::FlowEventMessage{proto::kMessageFlowEvent, flowEventType, flowId});
}

bool PerThreadProfiler::EmitSampleWithMetadata(uint16_t messageType, uint32_t markerId, uint64_t time, uint8_t count)
{
    LockScope lock(*this);
    const bool reserved = Reserve(kSampleWithMetadataReservation);
    if (reserved)
        WriteRecord(proto::SampleWithMetadata{{messageType, proto::Sample::kNone, markerId, time}, count});
    return reserved;
}

void PerThreadProfiler::EmitMetaData(uint8_t type, const void* data, size_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    LockScope lock(*this);
    switch (type)
    {
        case kOxlenProfilerMarkerDataTypeString:
        case kOxlenProfilerMarkerDataTypeString16:
        case kOxlenProfilerMarkerDataTypeBlob8:
        {
            // Texts are stored without their terminator.
            const size_t terminator = type == kOxlenProfilerMarkerDataTypeString     ? 1
                                      : type == kOxlenProfilerMarkerDataTypeString16 ? 2
                                                                                     : 0;
            const size_t length = size >= terminator ? size - terminator : 0;
            if (Reserve(kSplitMetadataHeader))
            {
                WriteValue(type);
                WriteValue(uint32_t(length));
                WriteSplitBytes(bytes, length);
            }
            break;
        }
        default:
            // Whole values only: a value larger than a primitive still fits its reservation.
            if (Reserve(std::max(kPrimitiveMetadataReservation, 1 + size)))
            {
                WriteValue(type);
                WriteBytes(bytes, size);
            }
            break;
    }
}

void PerThreadProfiler::EmitThreadInfo(uint32_t flags)
{
    const uint64_t now = OxlenClassic::Platkit_Timer_GetHighPrecisionTimerTicks();
    LockScope lock(*this);
    if (Reserve(m_GroupName.size() + m_ThreadName.size() + kThreadInfoReservation))
    {
        WriteRecord(proto::ThreadInfoMessage{proto::kMessageThreadInfo, GetThreadId(), now, flags});
        WriteString(m_GroupName.c_str());
        WriteString(m_ThreadName.c_str());
    }
}

void PerThreadProfiler::EmitFrame(uint64_t ticks, uint32_t frameIndex)
{
    LockScope lock(*this);
    if (GetPayloadSize() != 0)
        BufferSerializer::ReleaseBuffer();
    if (Reserve(kFrameReservation))
    {
        WriteRecord(proto::FrameMessage{proto::kMessageFrame, frameIndex, ticks});
        BufferSerializer::ReleaseBuffer();
    }
}

void PerThreadProfiler::EmitCleanupThread(uint64_t ticks)
{
    LockScope lock(*this);
    if (Reserve(kCleanupThreadReservation))
        WriteRecord(proto::CleanupThreadMessage{proto::kMessageCleanupThread, ticks});
}

void PerThreadProfiler::EmitCallstack(const uint64_t* frames, uint8_t frameCount)
{
    LockScope lock(*this);
    if (Reserve(sizeof(proto::CallstackMessage) + sizeof(uint64_t) * frameCount))
    {
        WriteRecord(proto::CallstackMessage{proto::kMessageCallstack, 0, frameCount});
        WriteBytes(frames, sizeof(uint64_t) * frameCount);
    }
}

void PerThreadProfiler::EmitAllProfilerStats(const int* words, size_t wordCount, uint32_t collectedModes)
{
    LockScope lock(*this);
    if (Reserve(sizeof(int) * wordCount + kAllProfilerStatsReservation))
    {
        WriteRecord(
            proto::AllProfilerStatsMessage{proto::kMessageAllProfilerStats, collectedModes, uint32_t(wordCount)});
        WriteBytes(words, sizeof(int) * wordCount);
    }
}

void PerThreadProfiler::EmitAudioInstanceData(const uint32_t* groupWords, size_t groupWordCount,
                                              const uint32_t* dspWords, size_t dspWordCount, const uint32_t* clipWords,
                                              size_t clipWordCount, const uint8_t* names, size_t nameCount)
{
    const size_t words = groupWordCount + dspWordCount + clipWordCount;
    LockScope lock(*this);
    if (Reserve(sizeof(uint32_t) * words + nameCount + kAudioInstanceDataReservation))
    {
        WriteValue(uint16_t(proto::kMessageAudioInstanceData));
        WriteValue(uint32_t(groupWordCount));
        WriteBytes(groupWords, sizeof(uint32_t) * groupWordCount);
        WriteValue(uint32_t(dspWordCount));
        WriteBytes(dspWords, sizeof(uint32_t) * dspWordCount);
        WriteValue(uint32_t(clipWordCount));
        WriteBytes(clipWords, sizeof(uint32_t) * clipWordCount);
        WriteValue(uint32_t(nameCount));
        WriteBytes(names, nameCount);
    }
}
} // namespace profiling
