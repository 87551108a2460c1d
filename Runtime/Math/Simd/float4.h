#pragma once
// math::float4: four float lanes in one SSE register, the vector library's base type, and
// math::bool4, the lane mask its comparisons return. Plain values for hot loops (culling, point
// transforms, animation); x86_64 always has SSE2, so there is no scalar variant.
#include <emmintrin.h>

namespace math
{
struct bool4
{
    __m128 v; // all bits set in a true lane, clear in a false one

    bool4() = default;
    explicit bool4(__m128 mask) : v(mask) {}
    // The same value in every lane.
    explicit bool4(bool b) : v(_mm_castsi128_ps(_mm_set1_epi32(b ? -1 : 0))) {}
};

inline bool4 operator&(const bool4& a, const bool4& b)
{
    return bool4(_mm_and_ps(a.v, b.v));
}
inline bool4 operator|(const bool4& a, const bool4& b)
{
    return bool4(_mm_or_ps(a.v, b.v));
}
inline bool4 operator!(const bool4& a)
{
    return bool4(_mm_xor_ps(a.v, _mm_castsi128_ps(_mm_set1_epi32(-1))));
}
// Bit i is lane i.
inline int bitmask(const bool4& a)
{
    return _mm_movemask_ps(a.v);
}
inline bool any(const bool4& a)
{
    return bitmask(a) != 0;
}
inline bool all(const bool4& a)
{
    return bitmask(a) == 0xF;
}

struct float4
{
    __m128 v;

    float4() : v(_mm_setzero_ps()) {}
    explicit float4(__m128 value) : v(value) {}
    // The same value in every lane.
    explicit float4(float s) : v(_mm_set1_ps(s)) {}
    float4(float x, float y, float z, float w) : v(_mm_setr_ps(x, y, z, w)) {}

    float x() const { return _mm_cvtss_f32(v); }
    float y() const { return _mm_cvtss_f32(_mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1))); }
    float z() const { return _mm_cvtss_f32(_mm_movehl_ps(v, v)); }
    float w() const { return _mm_cvtss_f32(_mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3))); }

    float4& operator+=(const float4& b)
    {
        v = _mm_add_ps(v, b.v);
        return *this;
    }
    float4& operator-=(const float4& b)
    {
        v = _mm_sub_ps(v, b.v);
        return *this;
    }
    float4& operator*=(const float4& b)
    {
        v = _mm_mul_ps(v, b.v);
        return *this;
    }
};

// Four floats from p, which needs no alignment.
inline float4 load(const float* p)
{
    return float4(_mm_loadu_ps(p));
}
inline void store(const float4& a, float* p)
{
    _mm_storeu_ps(p, a.v);
}

inline float4 operator+(const float4& a, const float4& b)
{
    return float4(_mm_add_ps(a.v, b.v));
}
inline float4 operator-(const float4& a, const float4& b)
{
    return float4(_mm_sub_ps(a.v, b.v));
}
inline float4 operator*(const float4& a, const float4& b)
{
    return float4(_mm_mul_ps(a.v, b.v));
}
inline float4 operator/(const float4& a, const float4& b)
{
    return float4(_mm_div_ps(a.v, b.v));
}
inline float4 operator-(const float4& a)
{
    return float4(_mm_xor_ps(a.v, _mm_set1_ps(-0.0f)));
}

// Clears the sign bits.
inline float4 abs(const float4& a)
{
    return float4(_mm_andnot_ps(_mm_set1_ps(-0.0f), a.v));
}
inline float4 min(const float4& a, const float4& b)
{
    return float4(_mm_min_ps(a.v, b.v));
}
inline float4 max(const float4& a, const float4& b)
{
    return float4(_mm_max_ps(a.v, b.v));
}
// min and max return b in a lane where either is NaN, so clamp(v, lo, hi) maps NaN to lo.
inline float4 clamp(const float4& v, const float4& lo, const float4& hi)
{
    return min(max(v, lo), hi);
}
inline float4 sqrt(const float4& a)
{
    return float4(_mm_sqrt_ps(a.v));
}

// Per lane: b where c is true, else a.
inline float4 select(const float4& a, const float4& b, const bool4& c)
{
    return float4(_mm_or_ps(_mm_andnot_ps(c.v, a.v), _mm_and_ps(c.v, b.v)));
}

// Lanes picked by index: swizzle<2, 3, 0, 1>(a) is (a.z, a.w, a.x, a.y).
template <int X, int Y, int Z, int W>
inline float4 swizzle(const float4& a)
{
    return float4(_mm_shuffle_ps(a.v, a.v, _MM_SHUFFLE(W, Z, Y, X)));
}

inline bool4 operator<(const float4& a, const float4& b)
{
    return bool4(_mm_cmplt_ps(a.v, b.v));
}
inline bool4 operator<=(const float4& a, const float4& b)
{
    return bool4(_mm_cmple_ps(a.v, b.v));
}
inline bool4 operator>(const float4& a, const float4& b)
{
    return bool4(_mm_cmpgt_ps(a.v, b.v));
}
inline bool4 operator>=(const float4& a, const float4& b)
{
    return bool4(_mm_cmpge_ps(a.v, b.v));
}
inline bool4 operator==(const float4& a, const float4& b)
{
    return bool4(_mm_cmpeq_ps(a.v, b.v));
}
inline bool4 operator!=(const float4& a, const float4& b)
{
    return bool4(_mm_cmpneq_ps(a.v, b.v));
}

// The sum of the four lane products, as ((x + y) + z) + w.
inline float dot(const float4& a, const float4& b)
{
    const float4 p = a * b;
    return ((p.x() + p.y()) + p.z()) + p.w();
}
} // namespace math
