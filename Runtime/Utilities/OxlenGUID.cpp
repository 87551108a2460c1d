#include "Runtime/Utilities/OxlenGUID.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringParsing.h"
#include "Runtime/Utilities/SystemEntropy.h"

namespace
{
const char kHexDigits[] = "0123456789abcdef";
const size_t kGUIDStringLength = 32;

void WriteDigits(const OxlenGUID& guid, char* out)
{
    for (int i = 0; i < 4; ++i)
    {
        for (int k = 0; k < 8; ++k)
            out[8 * i + k] = kHexDigits[(guid.data[i] >> (4 * k)) & 0xF];
    }
}
} // namespace

void OxlenGUID::Init()
{
    uint8_t bytes[16];
    if (!GetSystemEntropy(bytes, sizeof(bytes)))
    {
        // An all-zero GUID is invalid, so the failure stays visible to the caller.
        ErrorString("Could not read system entropy for a new GUID");
        *this = OxlenGUID();
        return;
    }
    for (int i = 0; i < 4; ++i)
    {
        data[i] = uint32_t(bytes[4 * i]) | (uint32_t(bytes[4 * i + 1]) << 8) | (uint32_t(bytes[4 * i + 2]) << 16) |
                  (uint32_t(bytes[4 * i + 3]) << 24);
    }
}

OxlenGUID GenerateGUID()
{
    OxlenGUID guid;
    guid.Init();
    return guid;
}

core::string GUIDToString(const OxlenGUID& guid, const MemLabelId& label)
{
    char digits[kGUIDStringLength];
    WriteDigits(guid, digits);
    return core::string(digits, kGUIDStringLength, label);
}

core::string GUIDToStringWithHyphens(const OxlenGUID& guid, const MemLabelId& label)
{
    char digits[kGUIDStringLength];
    WriteDigits(guid, digits);
    const size_t groups[] = {8, 4, 4, 4, 12};
    core::string text(label);
    text.reserve(kGUIDStringLength + 4);
    const char* next = digits;
    for (size_t group : groups)
    {
        if (next != digits)
            text.push_back('-');
        text.append(next, group);
        next += group;
    }
    return text;
}

OxlenGUID StringToGUID(core::string_ref text)
{
    if (text.size() != kGUIDStringLength)
        return OxlenGUID();
    OxlenGUID guid;
    for (size_t i = 0; i < kGUIDStringLength; ++i)
    {
        const int digit = HexDigitValue(text[i]);
        if (digit < 0)
            return OxlenGUID();
        guid.data[i / 8] |= uint32_t(digit) << (4 * (i % 8));
    }
    return guid;
}
