#include "Runtime/Utilities/Hash128.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Utilities/StringParsing.h"

namespace
{
const char kHexDigits[] = "0123456789abcdef";

// Anything but a hexadecimal digit reads as 0.
uint8_t HexValue(char c)
{
    return uint8_t(std::max(HexDigitValue(c), 0));
}
} // namespace

Hash128::Hash128(const uint8_t* data, size_t length)
{
    Reset();
    if (length != 0)
        std::memcpy(bytes, data, std::min<size_t>(length, sizeof(bytes)));
}

void Hash128ToString(const Hash128& hash, char* out)
{
    for (size_t i = 0; i < 16; ++i)
    {
        out[2 * i] = kHexDigits[hash.bytes[i] >> 4];
        out[2 * i + 1] = kHexDigits[hash.bytes[i] & 0xF];
    }
    out[32] = '\0';
}

core::string Hash128ToString(const Hash128& hash, MemLabelId label)
{
    char text[kHash128StringSize];
    Hash128ToString(hash, text);
    return core::string(text, 32, label);
}

Hash128 StringToHash128(const char* text, size_t length)
{
    Hash128 hash;
    const size_t count = std::min<size_t>(length / 2, 16);
    for (size_t i = 0; i < count; ++i)
        hash.bytes[i] = uint8_t((HexValue(text[2 * i]) << 4) | HexValue(text[2 * i + 1]));
    return hash;
}

Hash128 StringToHash128(core::string_ref text)
{
    return StringToHash128(text.data(), text.size());
}
