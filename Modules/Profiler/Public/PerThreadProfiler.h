#pragma once
// The serializer of one recording thread. Its buffers come from the dispatcher and go back to the
// dispatcher's queue when full; besides the samples that the sampling functions append it writes
// the thread's names, frame boundaries, call stacks and its clean-up.
//
// Only the owning thread writes. With `locked` set (threads the main thread flushes at frame
// boundaries) every write holds the spin lock; a self-flushing thread writes without it.
#include <cstddef>
#include <cstdint>

#include "Modules/Profiler/Dispatch/BufferSerializer.h"
#include "Runtime/Core/Containers/String.h"

namespace profiling
{
class Dispatcher;

class alignas(64) PerThreadProfiler : public BufferSerializer
{
public:
    PerThreadProfiler(Dispatcher* dispatcher, const MemLabelId& label);
    // Hands on what is still buffered.
    ~PerThreadProfiler() override;

    using BufferSerializer::ReleaseBuffer;

    // The sampling records: begin, end and instant samples (15 bytes), with an instance id (19),
    // flow events (7).
    void EmitSample(uint16_t messageType, uint32_t markerId, uint64_t time);
    void EmitSampleWithInstanceId(uint32_t markerId, uint64_t time, int32_t instanceId);
    void EmitFlowEvent(uint32_t flowId, uint8_t flowEventType);
    // The message that announces `count` metadata values; false when it was dropped.
    bool EmitSampleWithMetadata(uint16_t messageType, uint32_t markerId, uint64_t time, uint8_t count);
    // One metadata value. Texts and blobs may continue in the thread's next block.
    void EmitMetaData(uint8_t type, const void* data, size_t size);

    void EmitThreadInfo(uint32_t flags);
    // A frame message always stands alone in its block, released at once.
    void EmitFrame(uint64_t ticks, uint32_t frameIndex);
    void EmitCleanupThread(uint64_t ticks);
    void EmitCallstack(const uint64_t* frames, uint8_t frameCount);
    // The legacy statistics words (4) and the audio frame's records and names (5); dropped whole when
    // they exceed the largest buffer.
    void EmitAllProfilerStats(const int* words, size_t wordCount, uint32_t collectedModes);
    void EmitAudioInstanceData(const uint32_t* groupWords, size_t groupWordCount, const uint32_t* dspWords,
                               size_t dspWordCount, const uint32_t* clipWords, size_t clipWordCount,
                               const uint8_t* names, size_t nameCount);

    const core::string& GetGroupName() const { return m_GroupName; }
    const core::string& GetThreadName() const { return m_ThreadName; }
    void SetGroupName(const char* name) { m_GroupName.assign(name); }
    void SetThreadName(const char* name) { m_ThreadName.assign(name); }
    bool IsInternal() const { return m_Internal; }
    void SetInternal(bool internal) { m_Internal = internal; }

protected:
    DispatchBuffer* AcquireBuffer(size_t size) override;
    void ReleaseBuffer(DispatchBuffer* buffer) override;

private:
    Dispatcher* m_Dispatcher;
    core::string m_GroupName;
    core::string m_ThreadName;
    bool m_Internal = false;
};
} // namespace profiling
