#pragma once
// math::int4: four 32-bit integer lanes in one SSE2 register, for the bit work of the vector code
// (random generators, float bit patterns, table indices). Lanes are two's-complement words: addition,
// subtraction and left shifts wrap, and the right shift is logical, so the same operations serve
// signed and unsigned data.
#include <cstdint>
#include <emmintrin.h>

#include "Runtime/Math/Simd/float4.h"

namespace math
{
struct int4
{
    __m128i v;

    int4() : v(_mm_setzero_si128()) {}
    explicit int4(__m128i value) : v(value) {}
    // The same value in every lane.
    explicit int4(int32_t s) : v(_mm_set1_epi32(s)) {}
    int4(int32_t x, int32_t y, int32_t z, int32_t w) : v(_mm_setr_epi32(x, y, z, w)) {}

    int32_t x() const { return _mm_cvtsi128_si32(v); }
    int32_t y() const { return _mm_cvtsi128_si32(_mm_shuffle_epi32(v, _MM_SHUFFLE(1, 1, 1, 1))); }
    int32_t z() const { return _mm_cvtsi128_si32(_mm_shuffle_epi32(v, _MM_SHUFFLE(2, 2, 2, 2))); }
    int32_t w() const { return _mm_cvtsi128_si32(_mm_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 3, 3))); }
};

inline int4 load(const int32_t* p)
{
    return int4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}
inline void store(const int4& a, int32_t* p)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), a.v);
}
inline int4 load(const uint32_t* p)
{
    return int4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}
inline void store(const int4& a, uint32_t* p)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), a.v);
}

inline int4 operator+(const int4& a, const int4& b)
{
    return int4(_mm_add_epi32(a.v, b.v));
}
inline int4 operator-(const int4& a, const int4& b)
{
    return int4(_mm_sub_epi32(a.v, b.v));
}
inline int4 operator&(const int4& a, const int4& b)
{
    return int4(_mm_and_si128(a.v, b.v));
}
inline int4 operator|(const int4& a, const int4& b)
{
    return int4(_mm_or_si128(a.v, b.v));
}
inline int4 operator^(const int4& a, const int4& b)
{
    return int4(_mm_xor_si128(a.v, b.v));
}
inline int4 operator<<(const int4& a, int count)
{
    return int4(_mm_slli_epi32(a.v, count));
}
// Logical: zeros come in from the top.
inline int4 operator>>(const int4& a, int count)
{
    return int4(_mm_srli_epi32(a.v, count));
}

// Signed comparisons.
inline bool4 operator==(const int4& a, const int4& b)
{
    return bool4(_mm_castsi128_ps(_mm_cmpeq_epi32(a.v, b.v)));
}
inline bool4 operator<(const int4& a, const int4& b)
{
    return bool4(_mm_castsi128_ps(_mm_cmplt_epi32(a.v, b.v)));
}

// Per lane: b where c is true, else a.
inline int4 select(const int4& a, const int4& b, const bool4& c)
{
    const __m128i m = _mm_castps_si128(c.v);
    return int4(_mm_or_si128(_mm_andnot_si128(m, a.v), _mm_and_si128(m, b.v)));
}

// Value conversions: signed integer to float (rounded to nearest), and float to integer truncated
// toward zero (a NaN or out-of-range lane gives 0x80000000).
inline float4 convert_float4(const int4& a)
{
    return float4(_mm_cvtepi32_ps(a.v));
}
inline int4 convert_int4(const float4& a)
{
    return int4(_mm_cvttps_epi32(a.v));
}

// Bit casts.
inline float4 as_float4(const int4& a)
{
    return float4(_mm_castsi128_ps(a.v));
}
inline int4 as_int4(const float4& a)
{
    return int4(_mm_castps_si128(a.v));
}
} // namespace math
