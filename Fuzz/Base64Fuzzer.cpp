// Feeds arbitrary bytes to the Base64 decoder, then checks its promises: the size query, the
// estimate and the capacity rule agree with the decoding, the string form gives the same bytes, and
// the bytes encode to a text that decodes back to them. The input itself, as binary data, must
// survive encoding (with line breaks after a length the first byte picks) and decoding unchanged.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "Fuzz/FuzzSupport.h"
#include "Fuzz/QuietInitialize.h"
#include "Runtime/Utilities/Base64.h"

namespace
{
using fuzzing::Check;

// Output blocks of exactly the size asked, so that the sanitizers see any overrun.
std::unique_ptr<uint8_t[]> Bytes(size_t size)
{
    return std::unique_ptr<uint8_t[]>(new uint8_t[size]);
}

void CheckDecodes(const char* text, size_t length, const uint8_t* expected, size_t expectedSize)
{
    const std::unique_ptr<uint8_t[]> bytes = Bytes(expectedSize);
    Check(Base64Decode(text, length, bytes.get(), expectedSize) == expectedSize &&
          fuzzing::SameBytes(bytes.get(), expected, expectedSize));
}

void DecodeText(const char* text, size_t length)
{
    const size_t size = Base64Decode(text, length, nullptr, 0);
    Check(Base64Decode(nullptr, length, nullptr, 0) >= size);
    const core::string decoded = Base64Decode(text, length);
    Check(decoded.size() == size);
    if (size == 0)
        return;
    const std::unique_ptr<uint8_t[]> bytes = Bytes(size);
    Check(Base64Decode(text, length, bytes.get(), size) == size);
    Check(fuzzing::SameBytes(bytes.get(), decoded.data(), size));
    const std::unique_ptr<uint8_t[]> tooSmall = Bytes(size - 1);
    Check(size == 1 || Base64Decode(text, length, tooSmall.get(), size - 1) == 0);

    const core::string encoded = Base64Encode(bytes.get(), size);
    CheckDecodes(encoded.data(), encoded.size(), bytes.get(), size);
}

void EncodeBytes(const uint8_t* data, size_t size, size_t lineLength)
{
    const size_t length = Base64Encode(data, size, nullptr, 0, lineLength);
    if (length == 0)
        return;
    const std::unique_ptr<char[]> text(new char[length]);
    Check(Base64Encode(data, size, text.get(), length, lineLength) == length);
    Check(Base64Encode(data, size, text.get(), length - 1, lineLength) == 0);
    CheckDecodes(text.get(), length, data, size);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DecodeText(reinterpret_cast<const char*>(data), size);
    if (size > 0)
        EncodeBytes(data + 1, size - 1, data[0] % 80);
    return 0;
}
