#pragma once
// Byte streams of the memory snapshot: BufferSerializeState collects written values in a buffer of
// fixed size and hands every filled buffer to a flush callback; BufferDeserializeState reads values
// from a single-producer single-consumer ring whose producer publishes what it wrote.
//
// A serialize state belongs to one thread. A ring has one producer thread (Write, Finish) and one
// consumer thread (the reads); either may call Invalidate, which cancels a waiting reader.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemLabel.h"

class BufferSerializeState
{
public:
    // Receives the buffered bytes; the buffer is reused once it returns.
    typedef void (*FlushCallback)(const void* data, size_t size, void* userData);

    // A buffer of `size` bytes under `label`; a null callback only discards when flushing.
    BufferSerializeState(size_t size, const MemLabelId& label, FlushCallback callback, void* userData);
    ~BufferSerializeState();
    BufferSerializeState(const BufferSerializeState&) = delete;
    BufferSerializeState& operator=(const BufferSerializeState&) = delete;

    template <typename T>
    void WriteToBuffer(const T& value)
    {
        WriteToBufferArray(&value, sizeof(T));
    }
    // Copies the bytes in; each time the buffer is full it is flushed.
    void WriteToBufferArray(const void* data, size_t size);
    // Flushes a partly filled buffer (nothing when it is empty).
    void FlushBuffer();

    // Every byte written so far, flushed or not.
    uint64_t GetTotalBytesWritten() const { return m_TotalBytes; }

private:
    MemLabelId m_Label;
    uint8_t* m_Buffer;
    size_t m_Size;
    size_t m_Position = 0;
    uint64_t m_TotalBytes = 0;
    FlushCallback m_Callback;
    void* m_UserData;
};

class BufferDeserializeState
{
public:
    enum ReadResult : int
    {
        kReadComplete = 0,
        // The producer finished before the bytes arrived; what came is consumed.
        kReadShort = 1,
        // Invalidated before the read completed.
        kReadInvalid = 2,
    };

    // A ring of `size` bytes under `label`.
    BufferDeserializeState(size_t size, const MemLabelId& label);
    ~BufferDeserializeState();
    BufferDeserializeState(const BufferDeserializeState&) = delete;
    BufferDeserializeState& operator=(const BufferDeserializeState&) = delete;

    // Producer: copies as many bytes as the ring has room for and publishes them; returns the count.
    size_t Write(const void* data, size_t size);
    // Producer: no more bytes will come. A read that waits for more then returns kReadShort.
    void Finish() { m_Finished.store(true, std::memory_order_release); }

    template <typename T>
    ReadResult ReadFromBuffer(T& value)
    {
        return ReadFromBufferArray(&value, sizeof(T));
    }
    // Copies `size` bytes out, yielding the processor while none are available.
    ReadResult ReadFromBufferArray(void* data, size_t size);
    // Reads a u32 length and that many bytes into a new zero-terminated string under `label`; null
    // on a short or cancelled read or when the string cannot be allocated. Free it with the label.
    char* ReadFromBufferAndAllocateString(const MemLabelId& label);

    void Invalidate() { m_Invalid.store(true, std::memory_order_release); }
    bool IsInvalid() const { return m_Invalid.load(std::memory_order_acquire); }

    uint64_t GetReadCounter() const { return m_ReadCounter.load(std::memory_order_acquire); }

private:
    MemLabelId m_Label;
    uint8_t* m_Ring;
    size_t m_RingSize;
    std::atomic<uint64_t> m_WriteCounter{0};
    std::atomic<uint64_t> m_ReadCounter{0};
    std::atomic<bool> m_Invalid{false};
    std::atomic<bool> m_Finished{false};
};
