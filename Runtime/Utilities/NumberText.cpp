#include "Runtime/Utilities/NumberText.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

namespace
{
// Formats one number into a stack buffer and copies it once into the result.
template <size_t Size, typename... Args>
core::string PrintNumber(const char* format, Args... args)
{
    char buffer[Size];
    const int length = snprintf(buffer, Size, format, args...);
    const size_t count = length < 0 ? 0 : size_t(length) < Size ? size_t(length) : Size - 1;
    return core::string(buffer, count, kMemTempAlloc);
}

// Room for any 64-bit integer with its sign.
constexpr size_t kIntegerTextSize = 32;
// "%f" of the largest double: sign, 309 integer digits, point and six decimals.
constexpr size_t kDoubleTextSize = DBL_MAX_10_EXP + 20;
constexpr size_t kFloatTextSize = 255;

const char kHexDigits[] = "0123456789abcdef";
} // namespace

core::string IntToString(int value)
{
    return PrintNumber<kIntegerTextSize>("%i", value);
}

core::string UnsignedIntToString(unsigned int value)
{
    return PrintNumber<kIntegerTextSize>("%u", value);
}

core::string Int64ToString(long long value)
{
    return PrintNumber<kIntegerTextSize>("%lli", value);
}

core::string UnsignedInt64ToString(unsigned long long value)
{
    return PrintNumber<kIntegerTextSize>("%llu", value);
}

core::string DoubleToString(double value)
{
    return PrintNumber<kDoubleTextSize>("%f", value);
}

core::string FloatToString(float value, const char* format)
{
    if (std::isnan(value))
        return core::string("NaN", kMemTempAlloc);
    if (std::isinf(value))
        return core::string(value < 0 ? "-Infinity" : "Infinity", kMemTempAlloc);
    char buffer[kFloatTextSize];
    const int length = snprintf(buffer, sizeof(buffer), format, double(value));
    const size_t count = length < 0 ? 0 : size_t(length) < sizeof(buffer) ? size_t(length) : sizeof(buffer) - 1;
    return core::string(buffer, count, kMemTempAlloc);
}

core::string UnsignedInt64ToSIByteUnitString(unsigned long long bytes)
{
    static const char* const kUnits[] = {"Bytes", "kB", "MB", "GB", "TB", "PB", "EB"};
    if (bytes == 1)
        return core::string("1 Byte", kMemTempAlloc);
    if (bytes < 1000)
        return PrintNumber<kIntegerTextSize>("%llu %s", bytes, kUnits[0]);

    size_t unitIndex = 1;
    unsigned long long unit = 1000;
    while (unitIndex + 1 < sizeof(kUnits) / sizeof(kUnits[0]) && bytes / 1000 >= unit)
    {
        unit *= 1000;
        ++unitIndex;
    }
    const unsigned long long whole = bytes / unit;
    const unsigned long long fraction = (bytes / (unit / 1000)) % 1000;
    const char* name = kUnits[unitIndex];
    if (whole < 10)
        return PrintNumber<kIntegerTextSize>("%llu.%02llu %s", whole, fraction / 10, name);
    if (whole < 100)
        return PrintNumber<kIntegerTextSize>("%llu.%llu %s", whole, fraction / 100, name);
    return PrintNumber<kIntegerTextSize>("%llu %s", whole, name);
}

core::string FormatBytes(long long bytes)
{
    if (bytes < 0)
        return core::string("Unknown", kMemTempAlloc);
    if (bytes < 512)
        return PrintNumber<kIntegerTextSize>("%lld B", bytes);
    if (bytes <= 524287)
        return PrintNumber<kIntegerTextSize>("%01.1f KB", double(bytes) / 1024.0);
    if (bytes <= 536870911)
        return PrintNumber<kIntegerTextSize>("%01.1f MB", double(bytes / 1024) / 1024.0);
    return PrintNumber<kIntegerTextSize>("%01.2f GB", double(bytes / 1048576) / 1024.0);
}

core::string BytesToHexString(const void* data, size_t length)
{
    core::string result(kMemTempAlloc);
    result.resize(2 * length);
    BytesToHexString(data, length, result.data());
    return result;
}

void BytesToHexString(const void* data, size_t length, char* out)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < length; ++i)
    {
        out[2 * i] = kHexDigits[bytes[i] >> 4];
        out[2 * i + 1] = kHexDigits[bytes[i] & 0xF];
    }
}
