#include "Runtime/Misc/BootConfigStrings.h"

#include <cstdint>

namespace BootConfig
{
int StrNICmp(const char* a, const char* b, size_t length)
{
    for (size_t i = 0; i < length; ++i)
    {
        const unsigned char left = FoldAsciiCase(a[i]);
        const unsigned char right = FoldAsciiCase(b[i]);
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
