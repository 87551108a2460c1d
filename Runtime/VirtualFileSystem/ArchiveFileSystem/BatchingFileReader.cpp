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

bool BatchingFileReader::Read(void* buffer, uint64_t offset, uint64_t size, uint64_t& actual)
{
    actual = 0;
    if (size >= m_BatchSize || offset < m_BufferStart || offset >= m_RangeEnd)
        return m_Reader.ReadStorage(offset, size, buffer, actual);
    if (m_Buffer == nullptr)
    {
        // No refill reaches past the range, which is often much smaller than a batch.
        const uint64_t capacity = std::min(m_BatchSize, m_RangeEnd - m_BufferStart);
        m_Buffer = static_cast<uint8_t*>(malloc_internal(capacity, kDefaultMemoryAlignment, kMemTempBackgroundJobAlloc,
                                                         kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
        // Without the read-ahead buffer every request goes to the storage.
        if (m_Buffer == nullptr)
            return m_Reader.ReadStorage(offset, size, buffer, actual);
    }
    uint8_t* destination = static_cast<uint8_t*>(buffer);
    while (actual < size)
    {
        const uint64_t at = offset + actual;
        if (at < m_BufferStart || at >= m_BufferEnd)
        {
            if (at >= m_RangeEnd)
                break;
            uint64_t filled = 0;
            if (!m_Reader.ReadStorage(at, std::min(m_BatchSize, m_RangeEnd - at), m_Buffer, filled))
                return false;
            m_BufferStart = at;
            m_BufferEnd = at + filled;
            if (filled == 0)
                break;
        }
        const uint64_t count = std::min(size - actual, m_BufferEnd - at);
        memcpy(destination + actual, m_Buffer + (at - m_BufferStart), size_t(count));
        actual += count;
    }
    return true;
}
