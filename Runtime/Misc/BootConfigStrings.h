#pragma once
// Text comparison for boot configuration keys and option values. Only the ASCII letters A to Z
// fold, so the result never depends on the C locale.
#include <cstddef>

namespace BootConfig
{
// The byte with A to Z made lower case.
inline unsigned char FoldAsciiCase(char c)
{
    const unsigned char byte = static_cast<unsigned char>(c);
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

// Compares at most length bytes, stopping after a terminator common to both texts.
int StrNICmp(const char* a, const char* b, size_t length);

// Whole-text comparison: true when both texts are equal ignoring ASCII letter case.
bool StrIEquals(const char* a, const char* b);
} // namespace BootConfig
