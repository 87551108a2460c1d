#include "Runtime/Threads/MultiWriterSingleReaderAtomicCircularBuffer.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/CurrentThread.h"

MultiWriterSingleReaderAtomicCircularBuffer::MultiWriterSingleReaderAtomicCircularBuffer(int32_t size)
{
    if (size <= 0 || (size & (size - 1)) != 0)
    {
        ErrorStringMsg("MultiWriterSingleReaderAtomicCircularBuffer: size %d is not a power of two", size);
        return;
    }
    m_Buffer = static_cast<char*>(OXLEN_MALLOC_ALIGNED(kMemThread, size, 16));
    m_BufferEnd = m_Buffer + size;
    m_Size = size;
}

MultiWriterSingleReaderAtomicCircularBuffer::~MultiWriterSingleReaderAtomicCircularBuffer()
{
    if (m_Buffer != nullptr)
        OXLEN_FREE(kMemThread, m_Buffer);
}

AtomicCircularBufferHandle MultiWriterSingleReaderAtomicCircularBuffer::ReserveSpaceForData(int32_t length)
{
    // A record as large as the ring would wrap onto itself; the checks below assume it cannot.
    if (length < 0 || length > m_Size - 8)
        return nullptr;

    const int32_t recordSize = RecordSize(length);
    int32_t reserved = m_ReservedOffset.load(std::memory_order_relaxed);
    for (;;)
    {
        const int32_t read = m_ReadOffset.load(std::memory_order_acquire);
        const int32_t end = reserved + recordSize;
        const int32_t maskedEnd = end & (m_Size - 1);
        // Ending at the read offset is refused too, so a full ring never looks empty.
        if (reserved < read && end >= read)
            return nullptr;
        if (maskedEnd != end && reserved >= read && maskedEnd >= read)
            return nullptr;
        if (m_ReservedOffset.compare_exchange_weak(reserved, maskedEnd, std::memory_order_relaxed))
            break;
    }
    int32_t* lengthWord = reinterpret_cast<int32_t*>(m_Buffer + reserved);
    *lengthWord = length;
    return lengthWord;
}

void MultiWriterSingleReaderAtomicCircularBuffer::CopyDataToBuffer(AtomicCircularBufferHandle handle,
                                                                   const void* source, int32_t offset, int32_t length)
{
    const int32_t payloadLength = *static_cast<int32_t*>(handle);
    if (offset < 0 || length < 0 || length > payloadLength - offset)
    {
        ErrorStringMsg("MultiWriterSingleReaderAtomicCircularBuffer: %d bytes at offset %d do not fit a record of %d "
                       "bytes",
                       length, offset, payloadLength);
        return;
    }
    if (length == 0)
        return;

    char* destination = static_cast<char*>(handle) + 4 + offset;
    if (destination >= m_BufferEnd)
        destination -= m_Size;
    const int32_t beforeEnd = std::min<int32_t>(length, static_cast<int32_t>(m_BufferEnd - destination));
    memcpy(destination, source, beforeEnd);
    memcpy(m_Buffer, static_cast<const char*>(source) + beforeEnd, length - beforeEnd);
}

void MultiWriterSingleReaderAtomicCircularBuffer::CopyDataAndMakeAvailableForRead(AtomicCircularBufferHandle handle,
                                                                                  const void* source, int32_t offset,
                                                                                  int32_t length)
{
    if (source != nullptr && length > 0)
        CopyDataToBuffer(handle, source, offset, length);

    const int32_t recordOffset = OffsetOf(handle);
    const int32_t recordEnd = (recordOffset + RecordSize(*static_cast<int32_t*>(handle))) & (m_Size - 1);
    // Publish in reservation order: the writers that reserved before this one go first.
    int32_t expected = recordOffset;
    while (!m_CommittedOffset.compare_exchange_strong(expected, recordEnd, std::memory_order_release,
                                                      std::memory_order_relaxed))
    {
        expected = recordOffset;
        CurrentThread::SleepForSeconds(0.000001);
    }
}

int32_t MultiWriterSingleReaderAtomicCircularBuffer::GetNextPayloadSize()
{
    const int32_t read = m_ReadOffset.load(std::memory_order_relaxed);
    if (read == m_CommittedOffset.load(std::memory_order_acquire))
        return 0;
    return *reinterpret_cast<int32_t*>(m_Buffer + read);
}

bool MultiWriterSingleReaderAtomicCircularBuffer::ReadNextPayload(void* destination, int32_t capacity)
{
    const int32_t read = m_ReadOffset.load(std::memory_order_relaxed);
    if (read == m_CommittedOffset.load(std::memory_order_acquire))
        return false;

    const int32_t length = *reinterpret_cast<int32_t*>(m_Buffer + read);
    const int32_t copied = std::clamp(capacity, 0, length);
    if (copied > 0)
    {
        const int32_t payloadOffset = (read + 4) & (m_Size - 1);
        const int32_t beforeEnd = std::min(copied, m_Size - payloadOffset);
        memcpy(destination, m_Buffer + payloadOffset, beforeEnd);
        memcpy(static_cast<char*>(destination) + beforeEnd, m_Buffer, copied - beforeEnd);
    }

    m_ReadOffset.store((read + RecordSize(length)) & (m_Size - 1), std::memory_order_release);
    return true;
}
