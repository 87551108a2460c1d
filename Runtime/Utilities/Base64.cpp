#include "Runtime/Utilities/Base64.h"

#include "Runtime/Logging/LogAssert.h"

namespace
{
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// What each byte means to the decoder: a symbol value 0 to 63, or one of these.
enum : int8_t
{
    kInvalid = -1,
    kSkipped = -2,
    kPad = -3,
};

struct DecodeTable
{
    int8_t values[256] = {};

    constexpr DecodeTable()
    {
        for (int8_t& value : values)
            value = kInvalid;
        for (int symbol = 0; symbol < 64; ++symbol)
            values[static_cast<unsigned char>(kAlphabet[symbol])] = int8_t(symbol);
        for (unsigned char skipped : {0, 9, 10, 11, 12, 13, 32})
            values[skipped] = kSkipped;
        values[static_cast<unsigned char>('=')] = kPad;
    }
};
constexpr DecodeTable kDecodeTable;

size_t EncodedSize(size_t length, size_t lineLength)
{
    const size_t size = (length / 3 + (length % 3 != 0 ? 1 : 0)) * 4;
    if (lineLength == 0 || size == 0)
        return size;
    return size + (size - 1) / lineLength;
}

// Writes the characters and puts a "\n" in front of every character that follows a full line, so
// the text always has exactly EncodedSize characters, whatever lineLength is.
class LineWriter
{
public:
    LineWriter(char* out, size_t lineLength) : m_Out(out), m_LineLength(lineLength) {}

    void Put(char c)
    {
        if (m_LineLength != 0 && m_InLine == m_LineLength)
        {
            *m_Out++ = '\n';
            m_InLine = 0;
        }
        *m_Out++ = c;
        ++m_InLine;
    }

private:
    char* m_Out;
    size_t m_LineLength;
    size_t m_InLine = 0;
};

// A group of n symbols gives n - 1 bytes; a lone symbol carries too few bits for a byte.
size_t GroupByteCount(size_t symbols)
{
    return symbols > 1 ? symbols - 1 : 0;
}

// Calls onGroup(symbols, count) for each group the text holds: every 4 symbols, at every "=" and
// at the end. Stops with false at the first invalid byte, so callers that write validate first.
template <typename OnGroup>
bool ForEachGroup(const char* text, size_t length, OnGroup onGroup)
{
    uint8_t symbols[4];
    size_t count = 0;
    for (size_t i = 0; i < length; ++i)
    {
        const int8_t value = kDecodeTable.values[static_cast<unsigned char>(text[i])];
        if (value >= 0)
        {
            symbols[count++] = uint8_t(value);
            if (count == 4)
            {
                onGroup(symbols, count);
                count = 0;
            }
        }
        else if (value == kPad)
        {
            onGroup(symbols, count);
            count = 0;
        }
        else if (value == kInvalid)
            return false;
    }
    onGroup(symbols, count);
    return true;
}

void ReportInvalidByte(const char* text, size_t length)
{
    for (size_t i = 0; i < length; ++i)
    {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        if (kDecodeTable.values[byte] == kInvalid)
        {
            ErrorStringMsg("Base64Decode: invalid byte 0x%02X at offset %zu", byte, i);
            return;
        }
    }
}

// 0 for an invalid text, which is reported once here.
size_t DecodedSize(const char* text, size_t length)
{
    size_t size = 0;
    if (!ForEachGroup(text, length, [&size](const uint8_t*, size_t count) { size += GroupByteCount(count); }))
    {
        ReportInvalidByte(text, length);
        return 0;
    }
    return size;
}

// Writes the bytes of a text that DecodedSize has validated.
void DecodeValidated(const char* text, size_t length, uint8_t* out)
{
    ForEachGroup(text, length,
                 [&out](const uint8_t* s, size_t count)
                 {
                     const size_t bytes = GroupByteCount(count);
                     if (bytes >= 1)
                         *out++ = uint8_t((s[0] << 2) | (s[1] >> 4));
                     if (bytes >= 2)
                         *out++ = uint8_t((s[1] << 4) | (s[2] >> 2));
                     if (bytes == 3)
                         *out++ = uint8_t((s[2] << 6) | s[3]);
                 });
}
} // namespace

size_t Base64Encode(const uint8_t* data, size_t length, char* out, size_t capacity, size_t lineLength)
{
    const size_t size = EncodedSize(length, lineLength);
    if (size == 0 || data == nullptr || out == nullptr || capacity == 0)
        return size;
    if (capacity < size)
        return 0;

    LineWriter writer(out, lineLength);
    size_t i = 0;
    for (; i + 3 <= length; i += 3)
    {
        const uint32_t bits = (uint32_t(data[i]) << 16) | (uint32_t(data[i + 1]) << 8) | data[i + 2];
        writer.Put(kAlphabet[bits >> 18]);
        writer.Put(kAlphabet[(bits >> 12) & 63]);
        writer.Put(kAlphabet[(bits >> 6) & 63]);
        writer.Put(kAlphabet[bits & 63]);
    }
    const size_t rest = length - i;
    if (rest != 0)
    {
        const uint32_t bits = (uint32_t(data[i]) << 16) | (rest == 2 ? uint32_t(data[i + 1]) << 8 : 0);
        writer.Put(kAlphabet[bits >> 18]);
        writer.Put(kAlphabet[(bits >> 12) & 63]);
        writer.Put(rest == 2 ? kAlphabet[(bits >> 6) & 63] : '=');
        writer.Put('=');
    }
    return size;
}

size_t Base64Encode(core::string_ref data, char* out, size_t capacity)
{
    return Base64Encode(reinterpret_cast<const uint8_t*>(data.data()), data.size(), out, capacity, 0);
}

core::string Base64Encode(const uint8_t* data, size_t length)
{
    core::string text(kMemTempAlloc);
    if (data == nullptr)
        return text;
    const size_t size = EncodedSize(length, 0);
    text.resize(size);
    Base64Encode(data, length, text.data(), size, 0);
    return text;
}

core::string Base64Encode(core::string_ref data)
{
    return Base64Encode(reinterpret_cast<const uint8_t*>(data.data()), data.size());
}

size_t Base64Decode(const char* text, size_t length, uint8_t* out, size_t capacity)
{
    if (length == 0)
        return 0;
    if (text == nullptr)
        return length / 4 * 3 + length % 4 * 3 / 4 + 3;
    const size_t size = DecodedSize(text, length);
    if (size == 0 || out == nullptr || capacity == 0)
        return size;
    // The exact size never exceeds the estimate, so too little room for it is too little for both.
    if (capacity < size)
        return 0;

    DecodeValidated(text, length, out);
    return size;
}

size_t Base64Decode(core::string_ref text, uint8_t* out, size_t capacity)
{
    return Base64Decode(text.data(), text.size(), out, capacity);
}

core::string Base64Decode(const char* text, size_t length)
{
    core::string bytes(kMemTempAlloc);
    if (text == nullptr)
        return bytes;
    const size_t size = DecodedSize(text, length);
    bytes.resize(size);
    if (size != 0)
        DecodeValidated(text, length, reinterpret_cast<uint8_t*>(bytes.data()));
    return bytes;
}

core::string Base64Decode(core::string_ref text)
{
    return Base64Decode(text.data(), text.size());
}
