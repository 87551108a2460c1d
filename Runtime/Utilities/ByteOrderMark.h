#pragma once
// Recognises the byte-order mark at the start of a text file.
#include <cstddef>

namespace ByteOrderMark
{
enum EMark
{
    kNone = 0,
    kUTF8 = 1,
    kUTF7 = 2,
    kUTF16BigEndian = 3,
    kUTF16LittleEndian = 4,
    kUTF32BigEndian = 5,
    kUTF32LittleEndian = 6,
};

// UTF-7 and UTF-32 marks are only recognised when at least 4 bytes are given.
EMark IdentifyMark(const char* data, size_t length);
} // namespace ByteOrderMark
