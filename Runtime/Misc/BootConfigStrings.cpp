#include "Runtime/Misc/BootConfigStrings.h"

#include <cstdint>

namespace BootConfig
{
namespace
{
unsigned char FoldAscii(char c)
{
    const unsigned char byte = static_cast<unsigned char>(c);
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}
} // namespace

int StrNICmp(const char* a, const char* b, size_t length)
{
    for (size_t i = 0; i < length; ++i)
    {
        const unsigned char left = FoldAscii(a[i]);
        const unsigned char right = FoldAscii(b[i]);
        if (left != right)
            return left - right;
        if (left == '\0')
            return 0;
    }
    return 0;
}

bool StrIEquals(const char* a, const char* b)
{
    return StrNICmp(a, b, SIZE_MAX) == 0;
}
} // namespace BootConfig
