#pragma once
// math::pix4: four packed 8-bit RGBA colours in one SSE2 register, one 32-bit word per lane with r in
// bits 0-7, g in 8-15, b in 16-23 and a in 24-31 (the word layout of ColorRGBA32), the result type of
// the four-wide colour conversions and gradient evaluation.
#include <cstdint>
#include <emmintrin.h>

#include "Runtime/Math/Simd/floatNx4.h"
#include "Runtime/Math/Simd/int4.h"

namespace math
{
struct pix4
{
    __m128i v;

    pix4() : v(_mm_setzero_si128()) {}
    explicit pix4(__m128i value) : v(value) {}
    // The same colour word in every lane.
    explicit pix4(uint32_t rgba) : v(_mm_set1_epi32(int32_t(rgba))) {}

    // The colour word of lane i (0..3).
    uint32_t operator[](int i) const
    {
        alignas(16) uint32_t lanes[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), v);
        return lanes[i];
    }
};

inline void store(const pix4& a, uint32_t* p)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), a.v);
}

// Four colours from channel lanes already in 0..255.
inline pix4 pack_pix4(const int4& r, const int4& g, const int4& b, const int4& a)
{
    return pix4((r | (g << 8) | (b << 16) | (a << 24)).v);
}

// Channel values to bytes: the truncation of clamp(v, 0, 1)·255 + 0.5, NaN counting as 0.
inline int4 convert_unorm8(const float4& v)
{
    return convert_int4(clamp(v, float4(0.0f), float4(1.0f)) * float4(255.0f) + float4(0.5f));
}

// Four colours given as r, g, b, a in x, y, z, w, each channel as convert_unorm8.
inline pix4 convert_pix4(const floatNx4& rgba)
{
    return pack_pix4(convert_unorm8(rgba.x), convert_unorm8(rgba.y), convert_unorm8(rgba.z), convert_unorm8(rgba.w));
}

// Per lane: b where c is true, else a.
inline pix4 select(const pix4& a, const pix4& b, const bool4& c)
{
    return pix4(select(int4(a.v), int4(b.v), c).v);
}
} // namespace math
