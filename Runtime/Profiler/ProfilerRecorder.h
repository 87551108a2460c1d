#pragma once
// A recorder reads the measurements of one marker at run time, with or without a connected tool
// and whether or not the profiler records: the duration of each sample, the total time per frame,
// or the values a counter reports. It listens through its own callback node and writes into a
// fixed-capacity sample array: one sample per event (optionally as a ring) or one summed sample per
// frame. A recorder without a marker is a stopwatch between its Start and Stop.
//
// Recorders are created, shared and released through the registry (ProfilerManager), which also
// closes the frames of summing recorders and frees released recorders one frame later. Event
// callbacks run on any sampling thread: summing recorders serialise on their own spin lock; the
// others are meant for one thread (filtered to it) and only the write index is atomic.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemLabel.h"
#include "Runtime/Profiler/Marker.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"

namespace profiling
{
class alignas(64) ProfilerRecorder
{
public:
    enum Mode : uint32_t
    {
        kKeepAliveDuringDomainUnload = 0x2,
        kWrapAround = 0x8,
        kSumAllSamplesInFrame = 0x10,
        kRecordTimestamps = 0x20,
        kGpuRecorder = 0x40,
        kShareable = 0x80,
        kRunning = 0x10000,
        // The bits that recorders must agree in to be shared.
        kSharingModeMask =
            kKeepAliveDuringDomainUnload | kWrapAround | kSumAllSamplesInFrame | kGpuRecorder | kShareable,
    };

    // A time sample holds nanoseconds once complete, and its negated begin ticks while open.
    struct Sample
    {
        int64_t value;
        uint64_t timestamp;
        int32_t count;
    };

    ProfilerRecorder(const MemLabelId& label, Marker* marker, uint32_t capacity, uint32_t mode);
    ~ProfilerRecorder();
    ProfilerRecorder(const ProfilerRecorder&) = delete;
    ProfilerRecorder& operator=(const ProfilerRecorder&) = delete;

    void Start();
    void Stop();
    // Forgets the counts; the sample array keeps its contents.
    void Reset();
    void FilterToCurrentThread();
    void CollectFromAllThreads();

    // Closes the frame of a summing recorder at `time` (ticks, or GPU time for a GPU recorder).
    void NewFrame(uint64_t time);
    // The sample the next event writes, or null when a recorder that does not wrap is full.
    Sample* GetNextWriteSample();

    // The running value: a stopwatch's elapsed time, a counter's live value, a summing recorder's
    // time so far in this frame.
    template <typename T>
    T GetCurrent();
    // The newest stored sample; 0 before the first.
    template <typename T>
    T GetLast();
    template <typename T>
    static T ToNumber(int64_t value, uint8_t type);

    // A counter's type and unit (its first metadata description); otherwise Int64 nanoseconds.
    uint8_t GetValueType() const;
    uint8_t GetValueUnit() const;

    // The samples a reader sees: the capacity once wrapped, else what was written, at most the capacity.
    uint32_t GetCount() const;
    uint32_t GetCapacity() const { return m_Capacity; }
    uint64_t GetWriteIndex() const { return m_WriteIndex.load(std::memory_order_acquire); }
    const Sample& GetSample(uint32_t index) const { return m_Samples[index]; }
    bool IsWrapped() const { return m_Wrapped; }
    bool IsRunning() const { return (m_Mode & kRunning) != 0; }
    uint32_t GetMode() const { return m_Mode; }
    Marker* GetMarker() const { return m_Marker; }
    uint64_t GetThreadFilter() const { return m_ThreadFilter; }
    uint64_t GetRefCount() const { return m_RefCount; }
    Marker::Callback* GetCallbackNode() { return &m_Node; }

    static void SampleCallback(const Marker* marker, uint16_t eventType, uint16_t count,
                               const ProfilerMarkerData* values, void* recorder);
    static void GpuSampleCallback(const Marker* marker, uint16_t eventType, uint16_t count,
                                  const ProfilerMarkerData* values, void* recorder);

private:
    friend class ProfilerManager;

    bool IsCounter() const { return m_Marker != nullptr && m_Marker->HasAnyFlag(Marker::kCounter); }
    bool IsSumming() const { return (m_Mode & kSumAllSamplesInFrame) != 0; }
    bool IsGpu() const { return (m_Mode & kGpuRecorder) != 0; }
    void RecordCurrentBeginEndAccumulator(uint64_t time);

    uint64_t m_ThreadFilter = 0;
    uint32_t m_Mode;
    uint32_t m_Depth = 0;
    alignas(64) ReadWriteSpinLock m_Lock;
    alignas(64) Sample m_Accumulator = {};
    std::atomic<uint64_t> m_WriteIndex{0};
    Sample* m_Samples;
    uint32_t m_Capacity;
    bool m_Wrapped = false;
    Marker* m_Marker;
    Marker::Callback m_Node;
    uint64_t m_RefCount = 1;
    MemLabelId m_Label;
};
} // namespace profiling
