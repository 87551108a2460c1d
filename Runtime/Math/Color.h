#pragma once
// The two colour value types: four floats, and four bytes for packed vertex and texture colours.
#include <cstdint>

struct ColorRGBAf
{
    float r, g, b, a;

    constexpr ColorRGBAf() : r(0.0f), g(0.0f), b(0.0f), a(0.0f) {}
    constexpr ColorRGBAf(float inR, float inG, float inB, float inA = 1.0f) : r(inR), g(inG), b(inB), a(inA) {}

    constexpr bool operator==(const ColorRGBAf& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    constexpr bool operator!=(const ColorRGBAf& o) const { return !(*this == o); }
};
static_assert(sizeof(ColorRGBAf) == 16, "ColorRGBAf is four packed floats");

// abs(a_c - b_c) <= dist in all four channels (so a NaN channel never compares equal).
inline bool CompareApproximately(const ColorRGBAf& a, const ColorRGBAf& b, float dist)
{
    return __builtin_fabsf(a.r - b.r) <= dist && __builtin_fabsf(a.g - b.g) <= dist &&
           __builtin_fabsf(a.b - b.b) <= dist && __builtin_fabsf(a.a - b.a) <= dist;
}

// Bytes in r, g, b, a order, so read as one little-endian word r is the lowest byte (opaque red is
// 0xFF0000FF).
struct ColorRGBA32
{
    uint8_t r, g, b, a;

    constexpr ColorRGBA32() : r(0), g(0), b(0), a(0) {}
    constexpr ColorRGBA32(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA) : r(inR), g(inG), b(inB), a(inA) {}

    constexpr bool operator==(const ColorRGBA32& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    constexpr bool operator!=(const ColorRGBA32& o) const { return !(*this == o); }

    // The little-endian word: r in bits 0-7, a in bits 24-31.
    constexpr uint32_t AsUInt32() const
    {
        return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
    }
    static constexpr ColorRGBA32 FromUInt32(uint32_t word)
    {
        return ColorRGBA32(uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24));
    }
};
static_assert(sizeof(ColorRGBA32) == 4, "ColorRGBA32 is four packed bytes");
