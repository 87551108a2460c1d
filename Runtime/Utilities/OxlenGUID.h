#pragma once
// OxlenGUID: the 128-bit identifier of an asset, four 32-bit words.
#include <cstdint>

#include "Runtime/Allocator/MemLabel.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/StringRef.h"

struct OxlenGUID
{
    uint32_t data[4];

    OxlenGUID() : data{0, 0, 0, 0} {}
    OxlenGUID(uint32_t a, uint32_t b, uint32_t c, uint32_t d) : data{a, b, c, d} {}

    // Fills the words with 16 new random bytes in order: data[i] is bytes 4i to 4i+3 read
    // little-endian.
    void Init();
    bool IsValid() const { return (data[0] | data[1] | data[2] | data[3]) != 0; }

    friend bool operator==(const OxlenGUID& a, const OxlenGUID& b)
    {
        return a.data[0] == b.data[0] && a.data[1] == b.data[1] && a.data[2] == b.data[2] && a.data[3] == b.data[3];
    }
    friend bool operator!=(const OxlenGUID& a, const OxlenGUID& b) { return !(a == b); }
};
static_assert(sizeof(OxlenGUID) == 16, "OxlenGUID is 16 bytes");

OxlenGUID GenerateGUID();

// 32 lower-case hexadecimal digits; each word's eight digits begin with its lowest nibble, so the
// word 0x12345678 is written "87654321".
core::string GUIDToString(const OxlenGUID& guid, const MemLabelId& label);
// The same digits split 8-4-4-4-12 by "-".
core::string GUIDToStringWithHyphens(const OxlenGUID& guid, const MemLabelId& label);
// The inverse of GUIDToString; anything but exactly 32 hexadecimal digits gives the all-zero GUID.
OxlenGUID StringToGUID(core::string_ref text);
