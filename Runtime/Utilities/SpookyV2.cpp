#include "Runtime/Utilities/SpookyV2.h"

#include <cstring>

namespace
{
inline uint64_t Rot64(uint64_t x, int k)
{
    return (x << k) | (x >> (64 - k));
}

// Unaligned little-endian reads: the input may start anywhere.
inline uint64_t Read64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

inline uint32_t Read32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline void ShortMix(uint64_t& h0, uint64_t& h1, uint64_t& h2, uint64_t& h3)
{
    static const int kRotations[12] = {50, 52, 30, 41, 54, 48, 38, 37, 62, 34, 5, 36};
    uint64_t* h[4] = {&h0, &h1, &h2, &h3};
    // Each step rotates one word, adds the next and mixes the sum into the word two further on.
    for (int i = 0; i < 12; ++i)
    {
        uint64_t& a = *h[(i + 2) % 4];
        uint64_t& b = *h[(i + 3) % 4];
        uint64_t& c = *h[i % 4];
        a = Rot64(a, kRotations[i]);
        a += b;
        c ^= a;
    }
}

inline void ShortEnd(uint64_t& h0, uint64_t& h1, uint64_t& h2, uint64_t& h3)
{
    static const int kRotations[11] = {15, 52, 26, 51, 28, 9, 47, 54, 32, 25, 63};
    uint64_t* h[4] = {&h0, &h1, &h2, &h3};
    for (int i = 0; i < 11; ++i)
    {
        uint64_t& a = *h[(i + 3) % 4];
        uint64_t& b = *h[(i + 2) % 4];
        a ^= b;
        b = Rot64(b, kRotations[i]);
        a += b;
    }
}

inline void Mix(const uint8_t* data, uint64_t* s)
{
    static const int kRotations[12] = {11, 32, 43, 31, 17, 28, 39, 57, 55, 54, 22, 46};
    for (int i = 0; i < 12; ++i)
    {
        s[i] += Read64(data + 8 * i);
        s[(i + 2) % 12] ^= s[(i + 10) % 12];
        s[(i + 11) % 12] ^= s[i];
        s[i] = Rot64(s[i], kRotations[i]);
        s[(i + 11) % 12] += s[(i + 1) % 12];
    }
}

inline void EndPartial(uint64_t* h)
{
    static const int kRotations[12] = {44, 15, 34, 21, 38, 33, 10, 13, 38, 53, 42, 54};
    for (int i = 0; i < 12; ++i)
    {
        h[(i + 11) % 12] += h[(i + 1) % 12];
        h[(i + 2) % 12] ^= h[(i + 11) % 12];
        h[(i + 1) % 12] = Rot64(h[(i + 1) % 12], kRotations[i]);
    }
}

inline void End(const uint8_t* data, uint64_t* h)
{
    for (size_t i = 0; i < SpookyHash::kVariableCount; ++i)
        h[i] += Read64(data + 8 * i);
    EndPartial(h);
    EndPartial(h);
    EndPartial(h);
}
} // namespace

void SpookyHash::Short(const void* data, size_t length, uint64_t* hash1, uint64_t* hash2)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    size_t remainder = length % 32;
    uint64_t a = *hash1;
    uint64_t b = *hash2;
    uint64_t c = kConstant;
    uint64_t d = kConstant;

    if (length > 15)
    {
        const uint8_t* end = p + (length / 32) * 32;
        for (; p < end; p += 32)
        {
            c += Read64(p);
            d += Read64(p + 8);
            ShortMix(a, b, c, d);
            a += Read64(p + 16);
            b += Read64(p + 24);
        }
        if (remainder >= 16)
        {
            c += Read64(p);
            d += Read64(p + 8);
            ShortMix(a, b, c, d);
            p += 16;
            remainder -= 16;
        }
    }

    // The last 0 to 15 bytes, with the total length in the top byte of d.
    d += uint64_t(length) << 56;
    switch (remainder)
    {
        case 15:
            d += uint64_t(p[14]) << 48;
            [[fallthrough]];
        case 14:
            d += uint64_t(p[13]) << 40;
            [[fallthrough]];
        case 13:
            d += uint64_t(p[12]) << 32;
            [[fallthrough]];
        case 12:
            d += Read32(p + 8);
            c += Read64(p);
            break;
        case 11:
            d += uint64_t(p[10]) << 16;
            [[fallthrough]];
        case 10:
            d += uint64_t(p[9]) << 8;
            [[fallthrough]];
        case 9:
            d += uint64_t(p[8]);
            [[fallthrough]];
        case 8:
            c += Read64(p);
            break;
        case 7:
            c += uint64_t(p[6]) << 48;
            [[fallthrough]];
        case 6:
            c += uint64_t(p[5]) << 40;
            [[fallthrough]];
        case 5:
            c += uint64_t(p[4]) << 32;
            [[fallthrough]];
        case 4:
            c += Read32(p);
            break;
        case 3:
            c += uint64_t(p[2]) << 16;
            [[fallthrough]];
        case 2:
            c += uint64_t(p[1]) << 8;
            [[fallthrough]];
        case 1:
            c += uint64_t(p[0]);
            break;
        case 0:
            c += kConstant;
            d += kConstant;
            break;
    }
    ShortEnd(a, b, c, d);
    *hash1 = a;
    *hash2 = b;
}

void SpookyHash::Hash128(const void* data, size_t length, uint64_t* hash1, uint64_t* hash2)
{
    if (length < kBufferSize)
    {
        Short(data, length, hash1, hash2);
        return;
    }

    uint64_t h[kVariableCount];
    for (size_t i = 0; i < kVariableCount; i += 3)
    {
        h[i] = *hash1;
        h[i + 1] = *hash2;
        h[i + 2] = kConstant;
    }

    const uint8_t* p = static_cast<const uint8_t*>(data);
    const uint8_t* end = p + (length / kBlockSize) * kBlockSize;
    for (; p < end; p += kBlockSize)
        Mix(p, h);

    // The final partial block is zero-padded and carries its length in its last byte.
    const size_t remainder = length - size_t(end - static_cast<const uint8_t*>(data));
    uint8_t last[kBlockSize] = {};
    std::memcpy(last, end, remainder);
    last[kBlockSize - 1] = uint8_t(remainder);
    End(last, h);

    *hash1 = h[0];
    *hash2 = h[1];
}
