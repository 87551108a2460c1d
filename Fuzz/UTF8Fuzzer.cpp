// Feeds arbitrary bytes to the UTF-8 and UTF-16 conversions: as UTF-8 text, and as UTF-16 units
// (pairs of bytes, host order). Destinations are blocks of exactly the size the conversions ask
// for, so that the sanitizers see any overrun. Well-formed text must convert there and back
// unchanged, and the forms that convert into strings must agree with those that write buffers.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "Fuzz/FuzzSupport.h"
#include "Fuzz/QuietInitialize.h"
#include "Runtime/Utilities/UTF16String.h"
#include "Runtime/Utilities/UTF8.h"

namespace
{
using fuzzing::Check;

bool IsLead(uint16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsTrail(uint16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Every surrogate is part of a lead-trail pair.
bool IsWellFormedUTF16(const uint16_t* units, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        if (IsTrail(units[i]))
            return false;
        if (IsLead(units[i]))
        {
            if (i + 1 == count || !IsTrail(units[i + 1]))
                return false;
            ++i;
        }
    }
    return true;
}

// UTF-16 of the text, written into `units` (one unit per byte); returns the count.
size_t ToUTF16(const uint8_t* text, size_t length, uint16_t* units)
{
    size_t count = 0;
    Check(ConvertUTF8toUTF16(text, length, units, count));
    Check(count <= length);
    return count;
}

// UTF-8 of the units, written into `bytes` (four per unit); returns the length.
size_t ToUTF8(const uint16_t* units, size_t count, uint8_t* bytes)
{
    size_t length = 0;
    Check(ConvertUTF16toUTF8(units, count, bytes, length));
    Check(length <= count * 4);
    core::string text(kMemTempAlloc);
    Check(ConvertUTF16toUTF8(units, count, text));
    Check(text.size() == length && fuzzing::SameBytes(text.data(), bytes, length));
    return length;
}

void ConvertUTF8(const uint8_t* text, size_t length)
{
    const std::unique_ptr<uint16_t[]> units(new uint16_t[length]);
    const size_t count = ToUTF16(text, length, units.get());

    const core::string source(reinterpret_cast<const char*>(text), length, kMemTempAlloc);
    dynamic_array<uint16_t> array(kMemTempAlloc);
    Check(ConvertUTF8toUTF16(source, array));
    Check(array.size() == count && fuzzing::SameBytes(array.data(), units.get(), count * sizeof(uint16_t)));

    // The conversion's own output is well-formed UTF-16.
    Check(IsWellFormedUTF16(units.get(), count));
    const std::unique_ptr<uint8_t[]> back(new uint8_t[count * 4]);
    const size_t backLength = ToUTF8(units.get(), count, back.get());

    core::string repaired(kMemTempAlloc);
    ReplaceInvalidUTF8(text, length, repaired);
    Check(repaired.size() <= length * 3);
    // Valid text is left as it is, and survives the trip through UTF-16.
    if (repaired.size() == length && fuzzing::SameBytes(repaired.data(), text, length))
        Check(backLength == length && fuzzing::SameBytes(back.get(), text, length));

    // A C string ends at its first NUL.
    const std::string terminated(reinterpret_cast<const char*>(text), length);
    UTF16String string(terminated.c_str(), kMemTempAlloc);
    const size_t prefix = strlen(terminated.c_str());
    Check(size_t(string.length) <= prefix);
}

void ConvertUTF16(const uint8_t* data, size_t size)
{
    const size_t count = size / 2;
    const std::unique_ptr<uint16_t[]> units(new uint16_t[count]);
    memcpy(units.get(), data, count * sizeof(uint16_t));

    const std::unique_ptr<uint8_t[]> bytes(new uint8_t[count * 4]);
    const size_t length = ToUTF8(units.get(), count, bytes.get());
    const std::unique_ptr<uint16_t[]> back(new uint16_t[length]);
    const size_t backCount = ToUTF16(bytes.get(), length, back.get());
    if (IsWellFormedUTF16(units.get(), count))
        Check(backCount == count && fuzzing::SameBytes(back.get(), units.get(), count * sizeof(uint16_t)));

    bool ascii = true;
    for (size_t i = 0; i < count; ++i)
        ascii = ascii && units[i] < 0x80;
    Check(IsUtf16InAsciiRange(units.get(), int(count)) == ascii);
    const std::unique_ptr<char[]> narrow(new char[count]);
    Check(FastTestAndConvertUtf16ToAscii(narrow.get(), units.get(), int(count)) == ascii);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ConvertUTF8(data, size);
    ConvertUTF16(data, size);
    return 0;
}
