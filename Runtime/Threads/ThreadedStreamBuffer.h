#pragma once
// ThreadedStreamBuffer: a byte stream from one writer thread to one reader thread. The writer appends
// fixed-size values and blobs, the reader takes them in the same order with the same sizes and
// alignments, so both sides find every value at the same place.
//
// In the threaded mode the storage is a ring. The writer submits (publishes its position) when it
// chooses, so that many small values cost one publication; the reader releases what it has read the
// same way. A writer that catches up with the reader, and a reader that finds nothing published,
// spin and then sleep until the other side moves. A value never straddles the end of the ring: one
// that does not fit before the end starts again at offset 0, and the reader, reading the same value,
// skips the same bytes.
//
// The same class serves one thread as a growable buffer (written, then read back), and as a
// read-only view of existing bytes. ThreadedBlockAllocatingBuffer replaces the ring by a chain of
// blocks so that its writer never waits.
//
//     writer:  stream.WriteValueType<uint32_t>(command);
//              stream.WriteValueType(parameters);
//              stream.WriteSubmitData();
//     reader:  const uint32_t command = stream.ReadValueType<uint32_t>();
//              const Parameters parameters = stream.ReadValueType<Parameters>();
//              stream.ReadReleaseData();
//
// Every value takes a multiple of 4 bytes. The writer must submit before its unsubmitted values fill
// the ring (the reader cannot free space it has not been given), and a single value must fit in the
// ring: larger payloads go through WriteStreamingData in chunks no larger than
// GetMaxNonStreamSize().
#include <atomic>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Runtime/Allocator/MemLabel.h"

class Semaphore;
namespace profiling
{
struct Marker;
}

class alignas(64) ThreadedStreamBuffer
{
public:
    enum Mode
    {
        kModeThreaded = 0,       // a ring between a writer and a reader thread
        kModeReadOnly = 1,       // reads bytes that already exist; nothing is written
        kModeGrowable = 2,       // written and read by one thread; the storage doubles when full
        kModeBlockAllocating = 3 // ThreadedBlockAllocatingBuffer's chain of blocks
    };

    // How a streaming call signals the other side at its end.
    enum SignalMode
    {
        kSignalIfWaiting = 0, // read the other side's waiting flag first; exchange it only when set
        kSignalAlways = 1     // always exchange the flag (a full barrier on every call)
    };

    // A byte range in the current buffer of one side.
    struct DataOffsets
    {
        uint32_t begin;
        uint32_t end;
    };

    // Called with 1 before the side sleeps and with 0 after it woke.
    using WaitHook = void (*)(int sleeping);
    // True while the reader should keep spinning (its spin rounds start again).
    using PollFunction = bool (*)();
    // Called by the reader with the buffer on every spin round and around every sleep.
    using IdleHook = void (*)(ThreadedStreamBuffer& buffer);

    ThreadedStreamBuffer(Mode mode, uint32_t size, const MemLabelId& label);
    explicit ThreadedStreamBuffer(const MemLabelId& label);
    virtual ~ThreadedStreamBuffer();
    ThreadedStreamBuffer(const ThreadedStreamBuffer&) = delete;
    ThreadedStreamBuffer& operator=(const ThreadedStreamBuffer&) = delete;

    // (Re)allocates `size` bytes and resets both sides. Neither thread may be using the buffer.
    void Create(Mode mode, uint32_t size);
    // A read-only view of `size` caller-owned bytes, which must outlive the buffer's use of them.
    void CreateReadOnly(const void* data, uint32_t size);
    // Half of `size` in the threaded and block modes, no limit (2,147,483,647) otherwise.
    void SetupMaxNonStreamSize(uint32_t size);
    int32_t GetMaxNonStreamSize() const { return m_MaxNonStreamSize; }

    // Writer: room for `size` bytes at `alignment` (a power of two); valid until the next write.
    void* GetWriteDataPointer(uint32_t size, uint32_t alignment)
    {
        DataOffsets range = ValueRange(m_Writer.position, size, alignment);
        if (range.end > m_Writer.limit)
            range = HandleOutOfBufferToWriteTo(range);
        m_Writer.position = range.end;
        return m_Writer.buffer + range.begin;
    }
    template <typename T>
    void WriteValueType(const T& value, uint32_t alignment = alignof(T))
    {
        static_assert(std::is_trivially_copyable_v<T>, "stream values are copied as bytes");
        memcpy(GetWriteDataPointer(sizeof(T), alignment), &value, sizeof(T));
    }
    // Writer: publishes everything written so far and wakes a sleeping reader.
    void WriteSubmitData()
    {
        PublishWritePosition();
        SignalReaderIfWaiting();
    }

    // Reader: the next `size` bytes at `alignment`, written with the same size and alignment; valid
    // until ReadReleaseData.
    const void* GetReadDataPointer(uint32_t size, uint32_t alignment)
    {
        DataOffsets range = ValueRange(m_Reader.position, size, alignment);
        if (range.end > m_Reader.limit)
            range = HandleOutOfBufferToReadFromMaybeWithProfiler(range);
        m_Reader.position = range.end;
        return m_Reader.buffer + range.begin;
    }
    template <typename T>
    T ReadValueType(uint32_t alignment = alignof(T))
    {
        static_assert(std::is_trivially_copyable_v<T>, "stream values are copied as bytes");
        T value;
        memcpy(&value, GetReadDataPointer(sizeof(T), alignment), sizeof(T));
        return value;
    }
    // Reader: hands everything read so far back to the writer and wakes it if it sleeps.
    void ReadReleaseData()
    {
        PublishReadPosition();
        SignalWriterIfWaiting();
    }

    // Writer: a 4-byte size, then the blob in chunks of at most `chunkSize` bytes, each published as
    // soon as it is copied so that the reader can take it while the next one is written.
    void WriteStreamingData(const void* data, uint32_t size, SignalMode signalMode, uint32_t alignment,
                            uint32_t chunkSize);
    // Reader: the counterpart of WriteStreamingData with the same arguments; a null destination
    // skips the bytes.
    void ReadStreamingData(void* data, uint32_t size, SignalMode signalMode, uint32_t alignment, uint32_t chunkSize);

    // Published bytes not yet read.
    bool HasDataToRead() const
    {
        return int32_t(m_WriterShared.published.load() - (m_Reader.position + m_Reader.base)) > 0;
    }
    // Growable mode: the bytes written; otherwise the size of the writer's buffer.
    uint32_t GetCurrentSize() const { return m_Mode == kModeGrowable ? m_Writer.position : m_Writer.size; }
    // The reader's buffer.
    void* GetBuffer() const { return m_Reader.buffer; }

    // Wake the writer or the reader if it has announced that it sleeps.
    void SendReadSignal();
    void SendWriteSignal();
    virtual void WakeConsumerThread();

    // Optional hooks of the owner, set before the threads use the buffer.
    void SetReaderWaitHook(WaitHook hook) { m_Reader.waitHook = hook; }
    void SetWriterWaitHook(WaitHook hook) { m_Writer.waitHook = hook; }
    void SetReaderPollFunction(PollFunction poll) { m_Reader.poll = poll; }
    void SetReaderIdleHook(IdleHook hook) { m_ReaderIdleHook = hook; }
    // A profiler sample around every reader wait.
    void SetReaderWaitMarker(profiling::Marker* marker) { m_ReaderWaitMarker = marker; }

protected:
    // Called when a value passes the side's limit; returns the range to use instead.
    virtual DataOffsets HandleOutOfBufferToReadFrom(DataOffsets range);
    virtual DataOffsets HandleOutOfBufferToWriteTo(DataOffsets range);
    DataOffsets HandleOutOfBufferToReadFromWithProfiler(DataOffsets range);
    DataOffsets HandleOutOfBufferToReadFromMaybeWithProfiler(DataOffsets range);

    void CreateSemaphores();
    void DestroySemaphores();
    // Both sides back to offset 0 of no buffer, nothing published, no one waiting.
    void ResetPositions();
    // The reader or the writer moves to `buffer` of `size` bytes; the old buffer counts as passed.
    void SetReaderBuffer(void* buffer, uint32_t size);
    void SetWriterBuffer(void* buffer, uint32_t size);
    // Spin, then sleep, until the writer has published up to `end` in the reader's buffer.
    void WaitForDataToRead(uint32_t end);
    // Stops the process when a value of the range can never fit in `capacity` bytes.
    void CheckValueFits(DataOffsets range, uint32_t capacity) const;
    void SetMode(Mode mode) { m_Mode = mode; }
    uint32_t GetReaderBufferSize() const { return m_Reader.size; }
    void MoveWriterToLimit() { m_Writer.position = m_Writer.limit; }
    void CallReaderIdleHook()
    {
        if (m_ReaderIdleHook != nullptr)
            m_ReaderIdleHook(*this);
    }

    Semaphore* m_WriterWake = nullptr;
    Semaphore* m_ReaderWake = nullptr;

private:
    struct alignas(64) ReaderShared
    {
        std::atomic<uint32_t> published{0}; // bytes consumed, counted across laps
        std::atomic<int32_t> writerWaiting{0};
    };
    struct alignas(64) WriterShared
    {
        std::atomic<uint32_t> published{0}; // bytes produced, counted across laps
        std::atomic<int32_t> readerWaiting{0};
    };
    struct alignas(64) BufferState
    {
        char* buffer = nullptr;
        uint32_t position = 0; // offset in the current buffer
        uint32_t limit = 0;    // offset up to which the side may go without asking
        uint32_t size = 0;
        uint32_t base = 0; // bytes of all earlier laps or blocks
        WaitHook waitHook = nullptr;
        PollFunction poll = nullptr; // the reader's only
    };

    // A value at `position`: aligned when the alignment is above 4, its size rounded up to the
    // larger of the alignment and 4. An end past 32 bits saturates, which no buffer holds.
    static DataOffsets ValueRange(uint32_t position, uint32_t size, uint32_t alignment)
    {
        const uint64_t unit = alignment > 4 ? alignment : 4;
        const uint64_t begin =
            alignment > 4 ? (uint64_t(position) + alignment - 1) & ~uint64_t(alignment - 1) : position;
        const uint64_t end = begin + ((uint64_t(size) + unit - 1) & ~(unit - 1));
        return {uint32_t(begin), end > UINT32_MAX ? UINT32_MAX : uint32_t(end)};
    }

    void PublishWritePosition() { m_WriterShared.published.store(m_Writer.base + m_Writer.position); }
    void PublishReadPosition() { m_ReaderShared.published.store(m_Reader.base + m_Reader.position); }
    // The publication above is sequentially consistent, so this plain read of the flag cannot miss a
    // side that raised it before looking at the position.
    void SignalReaderIfWaiting()
    {
        if (m_WriterShared.readerWaiting.load() != 0)
            SendWriteSignal();
    }
    void SignalWriterIfWaiting()
    {
        if (m_ReaderShared.writerWaiting.load() != 0)
            SendReadSignal();
    }
    void WaitForSpaceToWrite(uint32_t end);
    void Grow(uint32_t end);
    uint32_t StreamChunkSize(uint32_t chunkSize) const;
    void FreeStorage();

    // Header.
    Mode m_Mode = kModeThreaded;
    int32_t m_MaxNonStreamSize = 0;
    char* m_Storage = nullptr;
    MemLabelId m_Label;
    profiling::Marker* m_ReaderWaitMarker = nullptr;
    int m_SpinCount = 10000;

    ReaderShared m_ReaderShared;
    WriterShared m_WriterShared;
    BufferState m_Reader;
    BufferState m_Writer;
    alignas(64) IdleHook m_ReaderIdleHook = nullptr;
};
