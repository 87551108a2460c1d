#pragma once
// A byte ring of variable-size records written by any number of threads and read by exactly one.
// A record is a 32-bit payload length followed by the payload, padded to a multiple of 4 bytes;
// its payload may run past the buffer end and continue at the start. Records become readable
// strictly in the order their space was reserved.
//
//     AtomicCircularBufferHandle record = ring.ReserveSpaceForData(sizeof(event));
//     if (record != nullptr)
//         ring.CopyDataAndMakeAvailableForRead(record, &event, 0, sizeof(event));
#include <atomic>
#include <cstdint>

// The address of a reserved record's length word.
using AtomicCircularBufferHandle = void*;

class MultiWriterSingleReaderAtomicCircularBuffer
{
public:
    // `size` must be a power of two; any other size logs an error and gives a ring that
    // refuses every record.
    explicit MultiWriterSingleReaderAtomicCircularBuffer(int32_t size);
    ~MultiWriterSingleReaderAtomicCircularBuffer();
    MultiWriterSingleReaderAtomicCircularBuffer(const MultiWriterSingleReaderAtomicCircularBuffer&) = delete;
    MultiWriterSingleReaderAtomicCircularBuffer& operator=(const MultiWriterSingleReaderAtomicCircularBuffer&) = delete;

    // Writers. A new record of `length` payload bytes, or null when it does not fit now (the
    // caller drops or retries the item).
    AtomicCircularBufferHandle ReserveSpaceForData(int32_t length);
    // Copies into the record's payload at `offset`; a range outside the payload is refused.
    void CopyDataToBuffer(AtomicCircularBufferHandle handle, const void* source, int32_t offset, int32_t length);
    // Copies (when there is something to copy), then publishes the record, waiting for the records
    // reserved before it to be published first.
    void CopyDataAndMakeAvailableForRead(AtomicCircularBufferHandle handle, const void* source, int32_t offset,
                                         int32_t length);

    // Reader. Length of the next readable record, 0 when none.
    int32_t GetNextPayloadSize();
    // Copies at most `capacity` bytes of the next record out and consumes it; false when none.
    bool ReadNextPayload(void* destination, int32_t capacity);

private:
    static int32_t RecordSize(int32_t length) { return (length + 7) & ~3; }
    int32_t OffsetOf(AtomicCircularBufferHandle handle) const
    {
        return static_cast<int32_t>(static_cast<char*>(handle) - m_Buffer);
    }

    char* m_Buffer = nullptr;
    char* m_BufferEnd = nullptr;
    int32_t m_Size = 0;
    // Only the reader moves it.
    std::atomic<int32_t> m_ReadOffset{0};
    // End of the records the reader may see.
    std::atomic<int32_t> m_CommittedOffset{0};
    // End of the space handed to writers.
    std::atomic<int32_t> m_ReservedOffset{0};
};
