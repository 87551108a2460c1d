#pragma once
// Shared by the codec tests: reproducible input data, LZMA blocks made with the SDK's encoder, and
// a destination buffer fenced by guard bytes that tells whether a decoder wrote outside it.
#include <cstddef>
#include <cstdint>
#include <vector>

// Text-like data with repeats (compresses well) when `compressible`, noise otherwise.
std::vector<uint8_t> MakeTestData(size_t size, uint32_t seed, bool compressible = true);

// The block layout the engine decodes: the 5 property bytes, then the raw LZMA stream.
std::vector<uint8_t> EncodeLzmaBlock(const std::vector<uint8_t>& data, bool endMarker,
                                     uint32_t dictionarySize = 1u << 16);

class GuardedBuffer
{
public:
    explicit GuardedBuffer(size_t capacity) : m_Capacity(capacity), m_Bytes(capacity + 2 * kGuardSize, kGuardByte) {}

    uint8_t* data() { return m_Bytes.data() + kGuardSize; }
    size_t capacity() const { return m_Capacity; }
    std::vector<uint8_t> Contents(size_t size) const
    {
        return std::vector<uint8_t>(m_Bytes.begin() + kGuardSize, m_Bytes.begin() + kGuardSize + size);
    }
    bool GuardsIntact() const
    {
        for (size_t i = 0; i < kGuardSize; ++i)
            if (m_Bytes[i] != kGuardByte || m_Bytes[kGuardSize + m_Capacity + i] != kGuardByte)
                return false;
        return true;
    }

private:
    static constexpr size_t kGuardSize = 64;
    static constexpr uint8_t kGuardByte = 0xA5;

    size_t m_Capacity;
    std::vector<uint8_t> m_Bytes;
};
