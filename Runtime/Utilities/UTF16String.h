#pragma once
// UTF16String: UTF-16 text converted from UTF-8, not terminated. Empty text has no buffer.
#include <cstdint>

#include "Runtime/Allocator/MemLabel.h"

class UTF16String
{
public:
    UTF16String(const char* utf8, MemLabelId label);
    UTF16String(const UTF16String& other, MemLabelId label);
    ~UTF16String();

    UTF16String& operator=(const UTF16String& other);
    void CopyString(const UTF16String& other);
    void assign(const char* utf8, int length);

    uint16_t* text;
    int32_t length;
    bool owns;
    MemLabelId label;

private:
    void FreeOwnBuffer();
    void ConvertFrom(const char* utf8, int byteCount);
};
