#pragma once
// The stored bytes of one read of an archive reader: a read that spans several blocks reads ahead
// in large batches, one inside a single block reads exactly what it needs. Lives for one read, on
// one thread.
#include <cstdint>

class ArchiveStorageReader;

class BatchingFileReader
{
public:
    static constexpr uint64_t kBatchSize = 4 * 1024 * 1024;

    // The stored range (relative to the data start) of the blocks the read touches; a batch size of
    // 0 reads every request straight from the storage.
    BatchingFileReader(ArchiveStorageReader& reader, uint64_t rangeStart, uint64_t rangeEnd, uint64_t batchSize);
    ~BatchingFileReader();
    BatchingFileReader(const BatchingFileReader&) = delete;
    BatchingFileReader& operator=(const BatchingFileReader&) = delete;

    // False when the storage fails; fewer bytes than asked when it ends.
    bool Read(void* buffer, uint64_t offset, uint64_t size, uint64_t& actual);
    // The bytes in place in the read-ahead buffer, refilled from the offset when they are not in it,
    // so that a whole block decodes without another copy: null when the read is not batched, the
    // bytes do not fit a batch or the storage did not deliver them. Valid until the next call.
    const uint8_t* View(uint64_t offset, uint64_t size);

private:
    // The buffer is allocated on first use; false when it cannot be.
    bool HasBuffer();
    bool Refill(uint64_t offset);

    ArchiveStorageReader& m_Reader;
    uint64_t m_BatchSize;
    uint64_t m_RangeEnd;
    uint64_t m_BufferStart;
    uint64_t m_BufferEnd;
    uint8_t* m_Buffer;
};
