#include "Runtime/Utilities/ByteOrderMark.h"

#include <cstring>

namespace ByteOrderMark
{
namespace
{
bool StartsWith(const char* data, const char* mark, size_t markLength)
{
    return std::memcmp(data, mark, markLength) == 0;
}
} // namespace

EMark IdentifyMark(const char* data, size_t length)
{
    if (length < 2)
        return kNone;
    if (length >= 4)
    {
        if (StartsWith(data, "\xFF\xFE\x00\x00", 4))
            return kUTF32LittleEndian;
        if (StartsWith(data, "\xFF\xFE", 2))
            return kUTF16LittleEndian;
        if (StartsWith(data, "\x2B\x2F\x76", 3))
            return kUTF7;
        if (StartsWith(data, "\x00\x00\xFE\xFF", 4))
            return kUTF32BigEndian;
    }
    if (length >= 3 && StartsWith(data, "\xEF\xBB\xBF", 3))
        return kUTF8;
    if (StartsWith(data, "\xFE\xFF", 2))
        return kUTF16BigEndian;
    if (StartsWith(data, "\xFF\xFE", 2))
        return kUTF16LittleEndian;
    return kNone;
}
} // namespace ByteOrderMark
