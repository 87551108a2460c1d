#pragma once
// The fields of the serialized-file format over a byte buffer in memory: integers in the file's
// byte order, raw bytes, NUL-terminated strings and 4-byte alignment counted from an origin (the
// first byte of the metadata block). A read never passes the end of its range: it fails and leaves
// the cursor where it was. One thread per reader or writer.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/DynamicArray.h"

template <typename T>
T SwapFormatBytes(T value)
{
    static_assert(std::is_arithmetic_v<T>, "integers and floating-point numbers only");
    if constexpr (std::is_floating_point_v<T>)
    {
        typedef std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t> Bits;
        static_assert(sizeof(T) == sizeof(Bits), "float or double");
        return std::bit_cast<T>(SwapFormatBytes(std::bit_cast<Bits>(value)));
    }
    else if constexpr (sizeof(T) == 2)
        return T(__builtin_bswap16(uint16_t(value)));
    else if constexpr (sizeof(T) == 4)
        return T(__builtin_bswap32(uint32_t(value)));
    else if constexpr (sizeof(T) == 8)
        return T(__builtin_bswap64(uint64_t(value)));
    else
        return value;
}

class FormatBytesReader
{
public:
    FormatBytesReader(const uint8_t* origin, const uint8_t* cursor, const uint8_t* end, bool swap)
        : m_Origin(origin), m_Cursor(cursor), m_End(end), m_Swap(swap)
    {
    }

    const uint8_t* Cursor() const { return m_Cursor; }
    const uint8_t* End() const { return m_End; }
    size_t Remaining() const { return size_t(m_End - m_Cursor); }
    bool Swaps() const { return m_Swap; }
    // Whether `count` records of `recordSize` bytes fit in what is left: counts read from a file are
    // checked before anything is sized by them.
    bool Fits(uint64_t count, uint64_t recordSize) const
    {
        return recordSize == 0 || count <= Remaining() / recordSize;
    }

    template <typename T>
    [[nodiscard]] bool Read(T& value)
    {
        if (Remaining() < sizeof(T))
            return false;
        memcpy(&value, m_Cursor, sizeof(T));
        if (m_Swap)
            value = SwapFormatBytes(value);
        m_Cursor += sizeof(T);
        return true;
    }

    [[nodiscard]] bool ReadBytes(void* out, size_t size)
    {
        if (Remaining() < size)
            return false;
        if (size != 0)
            memcpy(out, m_Cursor, size);
        m_Cursor += size;
        return true;
    }

    [[nodiscard]] bool Skip(size_t size)
    {
        if (Remaining() < size)
            return false;
        m_Cursor += size;
        return true;
    }

    // The string in place; false when no NUL ends it inside the range.
    [[nodiscard]] bool ReadCString(const char*& text)
    {
        const void* terminator = Remaining() != 0 ? memchr(m_Cursor, 0, Remaining()) : nullptr;
        if (terminator == nullptr)
            return false;
        text = reinterpret_cast<const char*>(m_Cursor);
        m_Cursor = static_cast<const uint8_t*>(terminator) + 1;
        return true;
    }

    [[nodiscard]] bool ReadString(core::string& text)
    {
        const char* chars = nullptr;
        if (!ReadCString(chars))
            return false;
        text.assign(chars, size_t(m_Cursor - reinterpret_cast<const uint8_t*>(chars)) - 1);
        return true;
    }

    // Continues at `cursor`, which lies between the current position and the end.
    void MoveTo(const uint8_t* cursor) { m_Cursor = cursor; }

    [[nodiscard]] bool Align4() { return Skip((4 - size_t(m_Cursor - m_Origin) % 4) % 4); }

private:
    const uint8_t* m_Origin;
    const uint8_t* m_Cursor;
    const uint8_t* m_End;
    bool m_Swap;
};

// Appends to a byte array; the origin of alignment is where the array stood when the writer was
// made.
class FormatBytesWriter
{
public:
    FormatBytesWriter(dynamic_array<uint8_t>& out, bool swap) : m_Out(out), m_Origin(out.size()), m_Swap(swap) {}

    template <typename T>
    void Write(T value)
    {
        if (m_Swap)
            value = SwapFormatBytes(value);
        WriteBytes(&value, sizeof(T));
    }

    void WriteBytes(const void* data, size_t size)
    {
        if (size == 0)
            return;
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        m_Out.insert_range(m_Out.end(), bytes, bytes + size);
    }

    void WriteString(const char* text) { WriteBytes(text, strlen(text) + 1); }

    void Align4()
    {
        static const uint8_t zeros[3] = {};
        WriteBytes(zeros, (4 - (m_Out.size() - m_Origin) % 4) % 4);
    }

private:
    dynamic_array<uint8_t>& m_Out;
    size_t m_Origin;
    bool m_Swap;
};
