#include "Runtime/Utilities/StringParsing.h"

#include <cfloat>
#include <charconv>
#include <cmath>

namespace
{
inline bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

inline bool IsSign(char c)
{
    return c == '+' || c == '-';
}

inline bool IsWhiteSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

inline bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsNumber(core::string_ref text)
{
    size_t i = !text.empty() && IsSign(text[0]) ? 1 : 0;
    size_t digits = 0;
    size_t separators = 0;
    for (; i < text.size(); ++i)
    {
        if (IsDigit(text[i]))
            ++digits;
        else if (text[i] == '.' || text[i] == ',')
            ++separators;
        else
            return false;
    }
    return digits != 0 && separators <= 1;
}

bool IsUnsignedInteger(core::string_ref text)
{
    if (text.empty() || (text[0] == '0' && text.size() != 1))
        return false;
    for (char c : text)
    {
        if (!IsDigit(c))
            return false;
    }
    return true;
}

bool IsInteger(core::string_ref text)
{
    return IsUnsignedInteger(!text.empty() && IsSign(text[0]) ? text.substr(1) : text);
}

// The sign and digits after leading white space; the magnitude wraps modulo 2^64.
struct DecimalText
{
    bool negative;
    uint64_t magnitude;
};

DecimalText ReadDecimal(core::string_ref text)
{
    size_t i = 0;
    while (i < text.size() && IsWhiteSpace(text[i]))
        ++i;
    DecimalText result = {false, 0};
    if (i < text.size() && IsSign(text[i]))
        result.negative = text[i++] == '-';
    for (; i < text.size() && IsDigit(text[i]); ++i)
        result.magnitude = result.magnitude * 10 + uint64_t(text[i] - '0');
    return result;
}

template <typename T>
bool TryParseIntegerOf(core::string_ref text, T& value)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin != end && IsWhiteSpace(*begin))
        ++begin;
    while (end != begin && IsWhiteSpace(end[-1]))
        --end;
    // from_chars takes no "+"; after one, a further sign is refused here.
    if (begin != end && *begin == '+')
    {
        ++begin;
        if (begin != end && !IsDigit(*begin))
            return false;
    }
    T parsed;
    const std::from_chars_result result = std::from_chars(begin, end, parsed, 10);
    if (result.ec != std::errc() || result.ptr != end)
        return false;
    value = parsed;
    return true;
}
} // namespace

bool IsStringNumber(const char* text)
{
    return IsNumber(text);
}

bool IsStringNumber(const core::string& text)
{
    return IsNumber(text);
}

bool IsStringInteger(const char* text)
{
    return IsInteger(text);
}

bool IsStringInteger(const core::string& text)
{
    return IsInteger(text);
}

bool IsStringUnsignedInteger(const char* text)
{
    return IsUnsignedInteger(text);
}

bool IsStringUnsignedInteger(const core::string& text)
{
    return IsUnsignedInteger(text);
}

bool IsURL(core::string_ref text)
{
    size_t letters = 0;
    while (letters < text.size() && IsAsciiLetter(text[letters]))
        ++letters;
    return letters != 0 && text.substr(letters).starts_with("://");
}

bool IsAllUnderscores(core::string_ref text)
{
    return text.find_first_not_of('_') == core::string_ref::npos;
}

int StringToInt(core::string_ref text)
{
    const DecimalText value = ReadDecimal(text);
    const uint32_t low = uint32_t(value.magnitude);
    return int(value.negative ? 0u - low : low);
}

uint32_t StringToUInt32(core::string_ref text)
{
    const DecimalText value = ReadDecimal(text);
    return value.negative ? 0 : uint32_t(value.magnitude);
}

int64_t StringToSInt64(core::string_ref text)
{
    const DecimalText value = ReadDecimal(text);
    return int64_t(value.negative ? 0u - value.magnitude : value.magnitude);
}

uint64_t StringToUInt64(core::string_ref text)
{
    const DecimalText value = ReadDecimal(text);
    return value.negative ? 0 : value.magnitude;
}

bool TryParseInteger(core::string_ref text, int& value)
{
    return TryParseIntegerOf(text, value);
}

bool TryParseInteger(core::string_ref text, unsigned int& value)
{
    return TryParseIntegerOf(text, value);
}

bool TryParseInteger(core::string_ref text, long long& value)
{
    return TryParseIntegerOf(text, value);
}

bool TryParseInteger(core::string_ref text, unsigned long long& value)
{
    return TryParseIntegerOf(text, value);
}

template <typename T>
T StringToUnsignedTypeHex(core::string_ref text)
{
    size_t i = 0;
    while (i < text.size() && IsWhiteSpace(text[i]))
        ++i;
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X'))
        i += 2;
    T value = 0;
    for (; i < text.size(); ++i)
    {
        const int digit = HexDigitValue(text[i]);
        if (digit < 0)
            break;
        value = T(value << 4) | T(digit);
    }
    return value;
}

template uint32_t StringToUnsignedTypeHex<uint32_t>(core::string_ref text);
template uint64_t StringToUnsignedTypeHex<uint64_t>(core::string_ref text);

uint32_t StringToUInt32Hex(core::string_ref text)
{
    return StringToUnsignedTypeHex<uint32_t>(text);
}

uint64_t StringToUInt64Hex(core::string_ref text)
{
    return StringToUnsignedTypeHex<uint64_t>(text);
}

float SimpleStringToFloat(core::string_ref text, int* consumed)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && IsSign(text[i]))
        negative = text[i++] == '-';
    double value = 0.0;
    for (; i < text.size() && IsDigit(text[i]); ++i)
        value = value * 10.0 + double(text[i] - '0');
    if (i < text.size() && text[i] == '.')
    {
        double weight = 0.1;
        for (++i; i < text.size() && IsDigit(text[i]); ++i)
        {
            value += double(text[i] - '0') * weight;
            weight *= 0.1;
        }
    }
    if (consumed != nullptr)
        *consumed = int(i);
    // Converting a finite double beyond the float range is undefined; such values become infinite.
    const float magnitude = value > double(FLT_MAX) ? HUGE_VALF : float(value);
    return negative ? -magnitude : magnitude;
}

void HexStringToBytes(core::string_ref hex, size_t byteCount, void* out)
{
    unsigned char* bytes = static_cast<unsigned char*>(out);
    for (size_t i = 0; i < byteCount; ++i)
    {
        const size_t at = 2 * i;
        const int high = at < hex.size() ? HexDigitValue(hex[at]) : 0;
        const int low = at + 1 < hex.size() ? HexDigitValue(hex[at + 1]) : 0;
        bytes[i] = static_cast<unsigned char>(((high < 0 ? 0 : high) << 4) | (low < 0 ? 0 : low));
    }
}
