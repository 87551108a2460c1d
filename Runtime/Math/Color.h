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

// Bytes in r, g, b, a order, so read as one little-endian word r is the lowest byte (opaque red is
// 0xFF0000FF).
struct ColorRGBA32
{
    uint8_t r, g, b, a;

    constexpr ColorRGBA32() : r(0), g(0), b(0), a(0) {}
    constexpr ColorRGBA32(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA) : r(inR), g(inG), b(inB), a(inA) {}

    constexpr bool operator==(const ColorRGBA32& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    constexpr bool operator!=(const ColorRGBA32& o) const { return !(*this == o); }
};
static_assert(sizeof(ColorRGBA32) == 4, "ColorRGBA32 is four packed bytes");
