#include "Runtime/Utilities/StringCopy.h"

#include <algorithm>
#include <cstring>

size_t strcpy_truncate(char* dst, const char* src, size_t dstCapacity, size_t srcLength)
{
    // Without room for the terminator there is nothing safe to write.
    if (dstCapacity == 0)
        return 0;
    const size_t count = std::min(srcLength, dstCapacity - 1);
    std::memmove(dst, src, count);
    dst[count] = '\0';
    return count;
}
