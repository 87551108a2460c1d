#pragma once
// GrowableBuffer: a byte buffer that values are appended to at aligned offsets, for command streams
// and metadata blobs. When a value does not fit, the capacity grows by the larger of the value's
// extent and the grow step, and in the doubling mode the result is doubled. The block is 64-byte
// aligned and lives under the buffer's label. Used by one thread at a time.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Runtime/Allocator/MemLabel.h"

class GrowableBuffer
{
public:
    enum GrowMode
    {
        kGrowModeAdd = 0,
        kGrowModeAddAndDouble = 1,
    };

    static constexpr size_t kAlignment = 64;

    GrowableBuffer(const MemLabelId& label, size_t initialCapacity, size_t growStep, GrowMode growMode);
    // The source's capacity under `label`, its used bytes, size, grow step and mode.
    GrowableBuffer(const GrowableBuffer& other, const MemLabelId& label);
    ~GrowableBuffer();
    GrowableBuffer(const GrowableBuffer&) = delete;
    GrowableBuffer& operator=(const GrowableBuffer&) = delete;

    // Stores `value` at the size rounded up to `alignment`; the size becomes the end of the value
    // rounded up the same way. Padding bytes are left as they were.
    template <typename T>
    void WriteValueType(const T& value, size_t alignment)
    {
        static_assert(std::is_trivially_copyable_v<T>, "values are stored as bytes");
        const size_t start = RoundUp(m_Size, alignment);
        const size_t end = RoundUp(start + sizeof(T), alignment);
        if (end > m_Capacity)
            EnlargeBuffer(start, end);
        m_Size = end;
        memcpy(m_Data + start, &value, sizeof(T));
    }

    // Grows the block for a value spanning [start, end).
    void EnlargeBuffer(size_t start, size_t end);

    uint8_t* data() { return m_Data; }
    const uint8_t* data() const { return m_Data; }
    size_t size() const { return m_Size; }
    size_t capacity() const { return m_Capacity; }
    const MemLabelId& GetLabel() const { return m_Label; }

private:
    // An alignment of 0 counts as 1.
    static size_t RoundUp(size_t value, size_t alignment)
    {
        if (alignment <= 1)
            return value;
        return (value + alignment - 1) / alignment * alignment;
    }

    MemLabelId m_Label;
    uint8_t* m_Data;
    size_t m_Capacity;
    size_t m_Size;
    size_t m_GrowStep;
    GrowMode m_GrowMode;
};
