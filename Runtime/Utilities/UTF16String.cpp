#include "Runtime/Utilities/UTF16String.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/UTF8.h"

namespace
{
const size_t kBufferAlignment = 16;
}

UTF16String::UTF16String(const char* utf8, MemLabelId label) : text(nullptr), length(0), owns(false), label(label)
{
    ConvertFrom(utf8, int(std::strlen(utf8)));
}

UTF16String::UTF16String(const UTF16String& other, MemLabelId label)
    : text(nullptr), length(0), owns(false), label(label)
{
    CopyString(other);
}

UTF16String::~UTF16String()
{
    FreeOwnBuffer();
}

UTF16String& UTF16String::operator=(const UTF16String& other)
{
    if (this != &other)
        CopyString(other);
    return *this;
}

void UTF16String::CopyString(const UTF16String& other)
{
    FreeOwnBuffer();
    if (other.length == 0)
        return;
    text = static_cast<uint16_t*>(OXLEN_MALLOC_ALIGNED(label, other.length * sizeof(uint16_t), kBufferAlignment));
    std::memcpy(text, other.text, other.length * sizeof(uint16_t));
    length = other.length;
    owns = true;
}

void UTF16String::assign(const char* utf8, int byteCount)
{
    FreeOwnBuffer();
    ConvertFrom(utf8, byteCount);
}

void UTF16String::FreeOwnBuffer()
{
    if (owns)
        OXLEN_FREE(label, text);
    text = nullptr;
    length = 0;
    owns = false;
}

void UTF16String::ConvertFrom(const char* utf8, int byteCount)
{
    if (byteCount <= 0)
        return;
    uint16_t* buffer =
        static_cast<uint16_t*>(OXLEN_MALLOC_ALIGNED(label, byteCount * sizeof(uint16_t), kBufferAlignment));
    size_t units = 0;
    ConvertUTF8toUTF16(reinterpret_cast<const uint8_t*>(utf8), size_t(byteCount), buffer, units);
    if (units == 0)
    {
        OXLEN_FREE(label, buffer);
        return;
    }
    text = buffer;
    length = int32_t(units);
    owns = true;
}
