#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <algorithm>
#include <initializer_list>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/Assert.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"

namespace
{
constexpr uint32_t kNoMaxNonStreamSize = 2147483647;
// Positions are 32-bit counts compared by signed difference: no buffer may reach 2 GB.
constexpr uint64_t kMaxBufferSize = 0x7FFFFFC0;
constexpr uint32_t kFirstGrowableSize = 4096;

// The limit a side may go to: the signed distance to the other side, clamped to [0, size].
uint32_t ClampLimit(uint32_t distance, uint32_t size)
{
    const int32_t signedDistance = int32_t(distance);
    if (signedDistance < 0)
        return 0;
    return std::min(uint32_t(signedDistance), size);
}
} // namespace

ThreadedStreamBuffer::ThreadedStreamBuffer(Mode mode, uint32_t size, const MemLabelId& label) : m_Label(label)
{
    Create(mode, size);
}

ThreadedStreamBuffer::ThreadedStreamBuffer(const MemLabelId& label) : m_Label(label) {}

ThreadedStreamBuffer::~ThreadedStreamBuffer()
{
    FreeStorage();
    DestroySemaphores();
}

void ThreadedStreamBuffer::Create(Mode mode, uint32_t size)
{
    AssertMsg(mode == kModeThreaded || mode == kModeGrowable,
              "ThreadedStreamBuffer::Create makes threaded and growable buffers only");
    FreeStorage();
    if (size != 0)
        m_Storage = static_cast<char*>(OXLEN_MALLOC_ALIGNED(m_Label, size, 64));
    m_Mode = mode;
    ResetPositions();
    m_Reader.buffer = m_Writer.buffer = m_Storage;
    m_Reader.size = m_Writer.size = size;
    m_Writer.limit = size;
    m_SpinCount = 10000;
    SetupMaxNonStreamSize(size);
    if (mode == kModeThreaded)
        CreateSemaphores();
}

void ThreadedStreamBuffer::CreateReadOnly(const void* data, uint32_t size)
{
    FreeStorage();
    m_Mode = kModeReadOnly;
    ResetPositions();
    m_Reader.buffer = static_cast<char*>(const_cast<void*>(data));
    m_Reader.limit = m_Reader.size = size;
    m_WriterShared.published.store(size);
    SetupMaxNonStreamSize(size);
}

void ThreadedStreamBuffer::SetupMaxNonStreamSize(uint32_t size)
{
    const bool ring = m_Mode == kModeThreaded || m_Mode == kModeBlockAllocating;
    m_MaxNonStreamSize = int32_t(ring ? size / 2 : kNoMaxNonStreamSize);
}

void ThreadedStreamBuffer::ResetPositions()
{
    m_ReaderShared.published.store(0);
    m_ReaderShared.writerWaiting.store(0);
    m_WriterShared.published.store(0);
    m_WriterShared.readerWaiting.store(0);
    for (BufferState* side : {&m_Reader, &m_Writer})
    {
        side->buffer = nullptr;
        side->position = side->limit = side->size = side->base = 0;
    }
}

void ThreadedStreamBuffer::SetReaderBuffer(void* buffer, uint32_t size)
{
    m_Reader.base += m_Reader.size;
    m_Reader.buffer = static_cast<char*>(buffer);
    m_Reader.size = size;
    m_Reader.position = m_Reader.limit = 0;
}

void ThreadedStreamBuffer::SetWriterBuffer(void* buffer, uint32_t size)
{
    m_Writer.base += m_Writer.size;
    m_Writer.buffer = static_cast<char*>(buffer);
    m_Writer.size = m_Writer.limit = size;
    m_Writer.position = 0;
}

void ThreadedStreamBuffer::FreeStorage()
{
    OXLEN_FREE(m_Label, m_Storage);
    m_Storage = nullptr;
}

void ThreadedStreamBuffer::CreateSemaphores()
{
    if (m_WriterWake == nullptr)
        m_WriterWake = OXLEN_NEW(Semaphore, kMemThread)();
    if (m_ReaderWake == nullptr)
        m_ReaderWake = OXLEN_NEW(Semaphore, kMemThread)();
}

void ThreadedStreamBuffer::DestroySemaphores()
{
    OXLEN_DELETE(m_WriterWake, kMemThread);
    OXLEN_DELETE(m_ReaderWake, kMemThread);
}

void ThreadedStreamBuffer::SendReadSignal()
{
    if (m_ReaderShared.writerWaiting.exchange(0) == 1)
        m_WriterWake->Signal();
}

void ThreadedStreamBuffer::SendWriteSignal()
{
    if (m_WriterShared.readerWaiting.exchange(0) == 1)
        m_ReaderWake->Signal();
}

void ThreadedStreamBuffer::WakeConsumerThread()
{
    SendWriteSignal();
}

void ThreadedStreamBuffer::CheckValueFits(DataOffsets range, uint32_t capacity) const
{
    const uint32_t length = range.end - range.begin;
    if (length > capacity)
        FatalErrorMsg("A value of %u bytes does not fit in a ThreadedStreamBuffer of %u bytes", length, capacity);
}

ThreadedStreamBuffer::DataOffsets ThreadedStreamBuffer::HandleOutOfBufferToWriteTo(DataOffsets range)
{
    if (m_Mode == kModeReadOnly)
    {
        FatalErrorString("Not allowed to write to a readonly ThreadedStreamBuffer");
        return range;
    }
    if (m_Mode == kModeGrowable)
    {
        Grow(range.end);
        return range;
    }
    CheckValueFits(range, m_Writer.size);
    if (range.end > m_Writer.size)
    {
        // The rest of this lap is skipped; the reader skips it when it reads the same value.
        m_Writer.position = 0;
        m_Writer.base += m_Writer.size;
        range = {0, range.end - range.begin};
    }
    WaitForSpaceToWrite(range.end);
    return range;
}

void ThreadedStreamBuffer::Grow(uint32_t end)
{
    const uint64_t wanted = end <= kFirstGrowableSize ? kFirstGrowableSize : end;
    const uint64_t size = std::min(std::max(2 * uint64_t(m_Writer.size), wanted), kMaxBufferSize);
    CheckValueFits({0, end}, uint32_t(size));
    m_Storage = static_cast<char*>(OXLEN_REALLOC_ALIGNED(m_Label, m_Storage, size, 64));
    m_Reader.buffer = m_Writer.buffer = m_Storage;
    m_Reader.size = m_Writer.size = m_Writer.limit = uint32_t(size);
}

void ThreadedStreamBuffer::WaitForSpaceToWrite(uint32_t end)
{
    int spins = m_SpinCount;
    for (;;)
    {
        const uint32_t published = m_ReaderShared.published.load();
        const uint32_t limit = ClampLimit(published + m_Writer.size - m_Writer.base, m_Writer.size);
        if (limit >= end)
        {
            m_Writer.limit = limit;
            return;
        }
        if (spins > 0)
        {
            --spins;
            Thread::YieldProcessor();
            continue;
        }
        // Announce the sleep, then look once more: a reader that moved before seeing the flag sends
        // no signal, so the flag is taken back unless the reader already took it (and signals).
        m_ReaderShared.writerWaiting.store(1);
        if (m_ReaderShared.published.load() != published && m_ReaderShared.writerWaiting.exchange(0) == 1)
            continue;
        SignalReaderIfWaiting();
        if (m_Writer.waitHook != nullptr)
            m_Writer.waitHook(1);
        m_WriterWake->WaitForSignal();
        if (m_Writer.waitHook != nullptr)
            m_Writer.waitHook(0);
    }
}

ThreadedStreamBuffer::DataOffsets ThreadedStreamBuffer::HandleOutOfBufferToReadFrom(DataOffsets range)
{
    if (m_Mode == kModeReadOnly || m_Mode == kModeGrowable)
    {
        // No other thread writes: what is not there now never comes.
        const uint32_t limit = ClampLimit(m_WriterShared.published.load() - m_Reader.base, m_Reader.size);
        if (range.end > limit)
            FatalErrorString("Not allowed to read past the written data of a single-threaded ThreadedStreamBuffer");
        m_Reader.limit = limit;
        return range;
    }
    CheckValueFits(range, m_Reader.size);
    if (range.end > m_Reader.size)
    {
        m_Reader.position = 0;
        m_Reader.base += m_Reader.size;
        range = {0, range.end - range.begin};
    }
    WaitForDataToRead(range.end);
    return range;
}

ThreadedStreamBuffer::DataOffsets ThreadedStreamBuffer::HandleOutOfBufferToReadFromWithProfiler(DataOffsets range)
{
    profiler_begin(m_ReaderWaitMarker);
    const DataOffsets result = HandleOutOfBufferToReadFrom(range);
    profiler_end(m_ReaderWaitMarker);
    return result;
}

ThreadedStreamBuffer::DataOffsets ThreadedStreamBuffer::HandleOutOfBufferToReadFromMaybeWithProfiler(DataOffsets range)
{
    if (m_ReaderWaitMarker != nullptr)
        return HandleOutOfBufferToReadFromWithProfiler(range);
    return HandleOutOfBufferToReadFrom(range);
}

void ThreadedStreamBuffer::WaitForDataToRead(uint32_t end)
{
    int spins = m_SpinCount;
    for (;;)
    {
        const uint32_t published = m_WriterShared.published.load();
        const uint32_t limit = ClampLimit(published - m_Reader.base, m_Reader.size);
        if (limit >= end)
        {
            m_Reader.limit = limit;
            return;
        }
        CallReaderIdleHook();
        if (m_Reader.poll != nullptr)
        {
            if (m_Reader.poll())
            {
                spins = m_SpinCount;
                continue;
            }
            Thread::YieldProcessor();
        }
        if (spins > 0)
        {
            --spins;
            Thread::YieldProcessor();
            continue;
        }
        // As the writer does: announce, look again, take the flag back if the writer did not.
        m_WriterShared.readerWaiting.store(1);
        if (m_WriterShared.published.load() != published && m_WriterShared.readerWaiting.exchange(0) == 1)
            continue;
        SignalWriterIfWaiting();
        if (m_Reader.waitHook != nullptr)
            m_Reader.waitHook(1);
        CallReaderIdleHook();
        m_ReaderWake->WaitForSignal();
        CallReaderIdleHook();
        if (m_Reader.waitHook != nullptr)
            m_Reader.waitHook(0);
    }
}

uint32_t ThreadedStreamBuffer::StreamChunkSize(uint32_t chunkSize) const
{
    AssertMsg(chunkSize != 0, "ThreadedStreamBuffer streaming needs a chunk size");
    // Both sides apply the same substitute, so the stream stays in step.
    return chunkSize != 0 ? chunkSize : uint32_t(m_MaxNonStreamSize);
}

void ThreadedStreamBuffer::WriteStreamingData(const void* data, uint32_t size, SignalMode signalMode,
                                              uint32_t alignment, uint32_t chunkSize)
{
    WriteValueType<uint32_t>(size);
    const uint32_t chunk = StreamChunkSize(chunkSize);
    const char* source = static_cast<const char*>(data);
    for (uint32_t offset = 0; offset < size;)
    {
        const uint32_t length = std::min(chunk, size - offset);
        memcpy(GetWriteDataPointer(length, alignment), source + offset, length);
        WriteSubmitData();
        offset += length;
    }
    PublishWritePosition();
    if (signalMode == kSignalAlways)
        SendWriteSignal();
    else
        SignalReaderIfWaiting();
}

void ThreadedStreamBuffer::ReadStreamingData(void* data, uint32_t size, SignalMode signalMode, uint32_t alignment,
                                             uint32_t chunkSize)
{
    GetReadDataPointer(sizeof(uint32_t), alignof(uint32_t));
    const uint32_t chunk = StreamChunkSize(chunkSize);
    char* destination = static_cast<char*>(data);
    for (uint32_t offset = 0; offset < size;)
    {
        const uint32_t length = std::min(chunk, size - offset);
        const void* source = GetReadDataPointer(length, alignment);
        if (destination != nullptr)
            memcpy(destination + offset, source, length);
        ReadReleaseData();
        offset += length;
    }
    PublishReadPosition();
    if (signalMode == kSignalAlways)
        SendReadSignal();
    else
        SignalWriterIfWaiting();
}
