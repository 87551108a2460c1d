#include "Runtime/VirtualFileSystem/ArchiveFileSystem/BatchingFileReader.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"

BatchingFileReader::BatchingFileReader(ArchiveStorageReader& reader, uint64_t rangeStart, uint64_t rangeEnd,
                                       uint64_t batchSize)
    : m_Reader(reader), m_BatchSize(batchSize), m_RangeEnd(rangeEnd), m_BufferStart(rangeStart),
      m_BufferEnd(rangeStart), m_Buffer(nullptr)
{
}

BatchingFileReader::~BatchingFileReader()
{
    if (m_Buffer != nullptr)
        OXLEN_FREE(kMemTempBackgroundJobAlloc, m_Buffer);
}

bool BatchingFileReader::HasBuffer()
{
    if (m_Buffer == nullptr)
    {
        // No refill reaches past the range, which is often much smaller than a batch.
        const uint64_t capacity = std::min(m_BatchSize, m_RangeEnd - m_BufferStart);
        m_Buffer = static_cast<uint8_t*>(malloc_internal(capacity, kDefaultMemoryAlignment, kMemTempBackgroundJobAlloc,
                                                         kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    }
    return m_Buffer != nullptr;
}

bool BatchingFileReader::Refill(uint64_t offset)
{
    uint64_t filled = 0;
    if (!m_Reader.ReadStorage(offset, std::min(m_BatchSize, m_RangeEnd - offset), m_Buffer, filled))
        return false;
    m_BufferStart = offset;
    m_BufferEnd = offset + filled;
    return true;
}

bool BatchingFileReader::Read(void* buffer, uint64_t offset, uint64_t size, uint64_t& actual)
{
    actual = 0;
    // Without the read-ahead buffer every request goes to the storage.
    if (size >= m_BatchSize || offset < m_BufferStart || offset >= m_RangeEnd || !HasBuffer())
        return m_Reader.ReadStorage(offset, size, buffer, actual);
    uint8_t* destination = static_cast<uint8_t*>(buffer);
    while (actual < size)
    {
        const uint64_t at = offset + actual;
        if (at < m_BufferStart || at >= m_BufferEnd)
        {
            if (at >= m_RangeEnd)
                break;
            if (!Refill(at))
                return false;
            if (m_BufferEnd == at)
                break;
        }
        const uint64_t count = std::min(size - actual, m_BufferEnd - at);
        memcpy(destination + actual, m_Buffer + (at - m_BufferStart), size_t(count));
        actual += count;
    }
    return true;
}

const uint8_t* BatchingFileReader::View(uint64_t offset, uint64_t size)
{
    if (m_BatchSize == 0 || size > m_BatchSize || offset < m_BufferStart || size > m_RangeEnd - std::min(offset, m_RangeEnd) ||
        !HasBuffer())
        return nullptr;
    if (offset + size > m_BufferEnd && (!Refill(offset) || offset + size > m_BufferEnd))
        return nullptr;
    return m_Buffer + (offset - m_BufferStart);
}
