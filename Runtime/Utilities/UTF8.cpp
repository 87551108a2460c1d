#include "Runtime/Utilities/UTF8.h"

#include <utf8.h>

namespace
{
const uint32_t kReplacementCharacter = 0xFFFD;

// Decodes one sequence without reading past `end`; utfcpp's bounded validation, so that broken
// input can never run the decoder off the end of the buffer.
utf8::internal::utf_error DecodeNext(const uint8_t*& it, const uint8_t* end, uint32_t& codePoint)
{
    return utf8::internal::validate_next(it, end, codePoint);
}

// Skips the bad lead byte and the continuation bytes that follow it.
void SkipBadSequence(const uint8_t*& it, const uint8_t* end)
{
    ++it;
    while (it != end && utf8::internal::is_trail(*it))
        ++it;
}

uint16_t* AppendUTF16(uint32_t codePoint, uint16_t* out)
{
    if (codePoint < 0x10000)
    {
        *out++ = uint16_t(codePoint);
        return out;
    }
    *out++ = uint16_t(0xD7C0 + (codePoint >> 10));
    *out++ = uint16_t(0xDC00 + (codePoint & 0x3FF));
    return out;
}

// Returns the number of units written; `out` holds at least one unit per source byte.
size_t DecodeUTF8(const uint8_t* source, size_t length, uint16_t* out)
{
    uint16_t* const first = out;
    const uint8_t* it = source;
    const uint8_t* const end = source + length;
    while (it != end)
    {
        const uint8_t* start = it;
        uint32_t codePoint = 0;
        switch (DecodeNext(it, end, codePoint))
        {
            case utf8::internal::UTF8_OK:
                out = AppendUTF16(codePoint, out);
                break;
            case utf8::internal::NOT_ENOUGH_ROOM:
                return size_t(out - first);
            case utf8::internal::INVALID_LEAD:
                out = AppendUTF16(kReplacementCharacter, out);
                it = start + 1;
                break;
            default:
                out = AppendUTF16(kReplacementCharacter, out);
                it = start;
                SkipBadSequence(it, end);
                break;
        }
    }
    return size_t(out - first);
}

bool IsLeadSurrogate(uint32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsTrailSurrogate(uint32_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// A surrogate that is not part of a pair becomes U+FFFD on its own: the unit after it is still
// converted, so a character or pair next to a broken surrogate survives.
size_t EncodeUTF8(const uint16_t* source, size_t count, uint8_t* out)
{
    uint8_t* const first = out;
    for (size_t i = 0; i < count; ++i)
    {
        uint32_t codePoint = source[i];
        if (IsLeadSurrogate(codePoint) && i + 1 < count && IsTrailSurrogate(source[i + 1]))
            codePoint = (codePoint << 10) + source[++i] - 0x35FDC00;
        else if (IsLeadSurrogate(codePoint) || IsTrailSurrogate(codePoint))
            codePoint = kReplacementCharacter;
        out = utf8::unchecked::append(codePoint, out);
    }
    return size_t(out - first);
}

// Empties `destination` for a rewrite: a heap string keeps its buffer, an embedded or external one
// becomes an empty embedded string.
void EmptyForRewrite(core::string& destination)
{
    if (destination.owns_data())
        destination.clear();
    else
        destination = core::string(destination.get_memory_label());
}

// Grows `destination` to at least `size` bytes unless its capacity already exceeds that, and returns
// its buffer for writing.
char* PrepareRewrite(core::string& destination, size_t size)
{
    EmptyForRewrite(destination);
    if (destination.capacity() <= size)
        destination.reserve(size);
    destination.resize(size);
    return destination.data();
}
} // namespace

bool ConvertUTF8toUTF16(const uint8_t* source, size_t length, uint16_t* destination, size_t& outLength)
{
    outLength = DecodeUTF8(source, length, destination);
    return true;
}

bool ConvertUTF8toUTF16(const core::string& source, dynamic_array<uint16_t>& destination)
{
    destination.clear();
    if (destination.capacity() < source.size())
        destination.reserve(source.size());
    destination.resize_uninitialized(source.size());
    const size_t written =
        DecodeUTF8(reinterpret_cast<const uint8_t*>(source.data()), source.size(), destination.data());
    destination.resize_uninitialized(written);
    return true;
}

bool ConvertUTF16toUTF8(const uint16_t* source, size_t count, uint8_t* destination, size_t& outLength)
{
    outLength = EncodeUTF8(source, count, destination);
    return true;
}

bool ConvertUTF16toUTF8(const uint16_t* source, size_t count, core::string& destination)
{
    char* out = PrepareRewrite(destination, count * 4);
    destination.resize(EncodeUTF8(source, count, reinterpret_cast<uint8_t*>(out)));
    return true;
}

void ReplaceInvalidUTF8(const uint8_t* source, size_t length, core::string& destination)
{
    uint8_t* const first = reinterpret_cast<uint8_t*>(PrepareRewrite(destination, length * 3));
    uint8_t* out = first;
    const uint8_t* it = source;
    const uint8_t* const end = source + length;
    while (it != end)
    {
        const uint8_t* start = it;
        uint32_t codePoint = 0;
        const utf8::internal::utf_error error = DecodeNext(it, end, codePoint);
        if (error == utf8::internal::NOT_ENOUGH_ROOM)
            break;
        if (error == utf8::internal::UTF8_OK)
        {
            for (; start != it; ++start)
                *out++ = *start;
            continue;
        }
        out = utf8::unchecked::append(kReplacementCharacter, out);
        it = start;
        if (error == utf8::internal::INVALID_LEAD)
            ++it;
        else
            SkipBadSequence(it, end);
    }
    destination.resize(size_t(out - first));
}

bool IsUtf16InAsciiRange(const uint16_t* text, int count)
{
    for (int i = 0; i < count; ++i)
    {
        if (text[i] >= 128)
            return false;
    }
    return true;
}

bool FastTestAndConvertUtf16ToAscii(char* destination, const uint16_t* source, int count)
{
    for (int i = 0; i < count; ++i)
    {
        if (source[i] >= 128)
            return false;
        destination[i] = char(source[i]);
    }
    return true;
}
