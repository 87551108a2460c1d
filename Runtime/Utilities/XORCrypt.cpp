#include "Runtime/Utilities/XORCrypt.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringParsing.h"

namespace
{
const size_t kStackBufferSize = 2000;
const char kHexDigits[] = "0123456789abcdef";

// Anything but a hexadecimal digit reads as 0.
uint8_t HexValue(char c)
{
    return uint8_t(std::max(HexDigitValue(c), 0));
}

// Without a key every byte would be scrambled by a division by zero.
bool CheckKey(size_t keyLength)
{
    if (keyLength != 0)
        return true;
    ErrorString("XORCrypt needs a non-empty key");
    return false;
}

// A work buffer on the stack for short texts, under kMemTempAlloc otherwise.
class WorkBuffer
{
public:
    explicit WorkBuffer(size_t size)
        : m_Heap(size < kStackBufferSize ? nullptr : static_cast<uint8_t*>(OXLEN_MALLOC(kMemTempAlloc, size)))
    {
    }
    ~WorkBuffer()
    {
        if (m_Heap != nullptr)
            OXLEN_FREE(kMemTempAlloc, m_Heap);
    }
    WorkBuffer(const WorkBuffer&) = delete;
    WorkBuffer& operator=(const WorkBuffer&) = delete;

    uint8_t* data() { return m_Heap != nullptr ? m_Heap : m_Stack; }

private:
    uint8_t* m_Heap;
    uint8_t m_Stack[kStackBufferSize];
};
} // namespace

bool XORCrypt(const uint8_t* key, size_t keyLength, const uint8_t* data, size_t dataLength, uint8_t* out)
{
    if (!CheckKey(keyLength))
        return false;
    for (size_t i = 0; i < dataLength; ++i)
        out[i] = uint8_t(data[i] ^ uint8_t(key[i % keyLength] + i));
    return true;
}

bool XOREncryptToHexString(core::string_ref key, core::string_ref text, core::string& out)
{
    WorkBuffer buffer(text.size());
    if (!XORCrypt(reinterpret_cast<const uint8_t*>(key.data()), key.size(),
                  reinterpret_cast<const uint8_t*>(text.data()), text.size(), buffer.data()))
        return false;
    out.resize(text.size() * 2);
    for (size_t i = 0; i < text.size(); ++i)
    {
        out[2 * i] = kHexDigits[buffer.data()[i] >> 4];
        out[2 * i + 1] = kHexDigits[buffer.data()[i] & 0xF];
    }
    return true;
}

bool XORDecryptFromHexString(core::string_ref key, core::string_ref hex, core::string& out)
{
    if (!CheckKey(key.size()))
        return false;
    const size_t count = hex.size() / 2;
    out.resize(count);
    uint8_t* bytes = reinterpret_cast<uint8_t*>(out.data());
    for (size_t i = 0; i < count; ++i)
        bytes[i] = uint8_t((HexValue(hex[2 * i]) << 4) | HexValue(hex[2 * i + 1]));
    return XORCrypt(reinterpret_cast<const uint8_t*>(key.data()), key.size(), bytes, count, bytes);
}
