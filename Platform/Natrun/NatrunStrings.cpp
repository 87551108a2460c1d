// Managed strings: UTF-16 code units after a 32-bit length, zero-terminated. UTF-8 input is
// decoded with every invalid or cut-off sequence becoming U+FFFD; unpaired surrogates become
// U+FFFD on the way back to UTF-8.
#include <cstdio>
#include <cstring>

#include "Platform/Natrun/NatrunExports.h"
#include "Platform/Natrun/NatrunProfiling.h"
#include "Platform/Natrun/NatrunRuntime.h"

namespace natrun
{
namespace
{
constexpr uint16_t kReplacement = 0xFFFD;

// The code point at text[i], advancing i; U+FFFD for a malformed sequence (one byte consumed).
uint32_t DecodeUtf8(const unsigned char* text, size_t length, size_t& i)
{
    const unsigned char lead = text[i];
    if (lead < 0x80)
    {
        ++i;
        return lead;
    }
    int extra = 0;
    uint32_t minimum = 0;
    uint32_t point = 0;
    if ((lead & 0xE0) == 0xC0)
    {
        extra = 1;
        minimum = 0x80;
        point = lead & 0x1F;
    }
    else if ((lead & 0xF0) == 0xE0)
    {
        extra = 2;
        minimum = 0x800;
        point = lead & 0x0F;
    }
    else if ((lead & 0xF8) == 0xF0)
    {
        extra = 3;
        minimum = 0x10000;
        point = lead & 0x07;
    }
    else
    {
        ++i;
        return kReplacement;
    }
    if (i + static_cast<size_t>(extra) >= length)
    {
        ++i;
        return kReplacement;
    }
    for (int k = 1; k <= extra; ++k)
    {
        const unsigned char next = text[i + static_cast<size_t>(k)];
        if ((next & 0xC0) != 0x80)
        {
            ++i;
            return kReplacement;
        }
        point = (point << 6) | (next & 0x3F);
    }
    if (point < minimum || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
    {
        ++i;
        return kReplacement;
    }
    i += static_cast<size_t>(extra) + 1;
    return point;
}

// UTF-16 units that the UTF-8 text decodes to.
size_t Utf16Length(const unsigned char* text, size_t length)
{
    size_t units = 0;
    for (size_t i = 0; i < length;)
        units += DecodeUtf8(text, length, i) >= 0x10000 ? 2 : 1;
    return units;
}
} // namespace

NatrunString* NewString(const uint16_t* units, int32_t length)
{
    if (length < 0 || length > kNatrunStringMaxLength)
    {
        fprintf(stderr, "natrun: a string of %d code units is out of range\n", length);
        return nullptr;
    }
    const size_t size = kNatrunStringCharsOffset + (static_cast<size_t>(length) + 1) * sizeof(uint16_t);
    NatrunString* string = static_cast<NatrunString*>(AllocateObjectUnreported(State().classes.string, size));
    if (string == nullptr)
        return nullptr;
    string->length = length;
    ReportAllocation(string, string->klass);
    if (length > 0)
        std::memcpy(string->chars, units, static_cast<size_t>(length) * sizeof(uint16_t));
    string->chars[length] = 0;
    return string;
}

NatrunString* NewStringFromUtf8(const char* text, size_t length)
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    // Plain ASCII widens unit by unit, without decoding.
    size_t ascii = 0;
    while (ascii < length && bytes[ascii] < 0x80)
        ++ascii;
    if (ascii == length && length > 0 && length <= static_cast<size_t>(kNatrunStringMaxLength))
    {
        const size_t size = kNatrunStringCharsOffset + (length + 1) * sizeof(uint16_t);
        NatrunString* string = static_cast<NatrunString*>(AllocateObjectUnreported(State().classes.string, size));
        if (string == nullptr)
            return nullptr;
        string->length = static_cast<int32_t>(length);
        ReportAllocation(string, string->klass);
        for (size_t i = 0; i < length; ++i)
            string->chars[i] = bytes[i];
        string->chars[length] = 0;
        return string;
    }
    const size_t units = Utf16Length(bytes, length);
    if (units > static_cast<size_t>(kNatrunStringMaxLength))
    {
        fprintf(stderr, "natrun: a string of %zu code units is out of range\n", units);
        return nullptr;
    }
    if (units == 0)
        return NewString(nullptr, 0);
    const size_t size = kNatrunStringCharsOffset + (units + 1) * sizeof(uint16_t);
    NatrunString* string = static_cast<NatrunString*>(AllocateObjectUnreported(State().classes.string, size));
    if (string == nullptr)
        return nullptr;
    string->length = static_cast<int32_t>(units);
    ReportAllocation(string, string->klass);
    size_t out = 0;
    for (size_t i = 0; i < length;)
    {
        const uint32_t point = DecodeUtf8(bytes, length, i);
        if (point >= 0x10000)
        {
            string->chars[out++] = static_cast<uint16_t>(0xD800 + ((point - 0x10000) >> 10));
            string->chars[out++] = static_cast<uint16_t>(0xDC00 + ((point - 0x10000) & 0x3FF));
        }
        else
        {
            string->chars[out++] = static_cast<uint16_t>(point);
        }
    }
    string->chars[out] = 0;
    return string;
}

char* StringToHostUtf8(const NatrunString* string)
{
    if (string == nullptr)
        return nullptr;
    String text;
    for (int32_t i = 0; i < string->length; ++i)
    {
        uint32_t point = string->chars[i];
        if (point >= 0xD800 && point <= 0xDBFF && i + 1 < string->length && string->chars[i + 1] >= 0xDC00 &&
            string->chars[i + 1] <= 0xDFFF)
        {
            point = 0x10000 + ((point - 0xD800) << 10) + (string->chars[i + 1] - 0xDC00u);
            ++i;
        }
        else if (point >= 0xD800 && point <= 0xDFFF)
        {
            point = kReplacement;
        }
        if (point < 0x80)
        {
            text += static_cast<char>(point);
        }
        else if (point < 0x800)
        {
            text += static_cast<char>(0xC0 | (point >> 6));
            text += static_cast<char>(0x80 | (point & 0x3F));
        }
        else if (point < 0x10000)
        {
            text += static_cast<char>(0xE0 | (point >> 12));
            text += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (point & 0x3F));
        }
        else
        {
            text += static_cast<char>(0xF0 | (point >> 18));
            text += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
            text += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (point & 0x3F));
        }
    }
    return HostText(text.data(), text.size());
}
} // namespace natrun

using namespace natrun;

extern "C"
{
    int32_t natrun_string_length(NatrunString* string)
    {
        return string != nullptr ? string->length : 0;
    }

    uint16_t* natrun_string_chars(NatrunString* string)
    {
        return string != nullptr ? string->chars : nullptr;
    }

    NatrunString* natrun_string_new(const char* utf8)
    {
        return utf8 != nullptr ? NewStringFromUtf8(utf8, std::strlen(utf8)) : nullptr;
    }

    NatrunString* natrun_string_new_len(const char* utf8, uint32_t length)
    {
        if (utf8 == nullptr && length > 0)
            return nullptr;
        return NewStringFromUtf8(utf8 != nullptr ? utf8 : "", length);
    }

    NatrunString* natrun_string_new_utf16(const uint16_t* text, int32_t length)
    {
        if (text == nullptr && length > 0)
            return nullptr;
        return NewString(text, length);
    }

    NatrunString* natrun_string_new_wrapper(const char* utf8)
    {
        return natrun_string_new(utf8);
    }

    // Equal strings are not shared: every string is its own, interned or not.
    NatrunString* natrun_string_intern(NatrunString* string)
    {
        return string;
    }

    NatrunString* natrun_string_is_interned(NatrunString*)
    {
        return nullptr;
    }
}
