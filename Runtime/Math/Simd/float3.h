#pragma once
// math::float3: a three-component vector in an SSE register (the fourth lane is 0 and ignored), the
// vector library's form of positions and Euler angles.
#include "Runtime/Math/Simd/float4.h"

namespace math
{
struct float3
{
    __m128 v;

    float3() : v(_mm_setzero_ps()) {}
    explicit float3(__m128 value) : v(value) {}
    explicit float3(float s) : v(_mm_setr_ps(s, s, s, 0.0f)) {}
    float3(float x, float y, float z) : v(_mm_setr_ps(x, y, z, 0.0f)) {}

    float x() const { return _mm_cvtss_f32(v); }
    float y() const { return _mm_cvtss_f32(_mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1))); }
    float z() const { return _mm_cvtss_f32(_mm_movehl_ps(v, v)); }
};

inline float3 operator+(const float3& a, const float3& b)
{
    return float3(_mm_add_ps(a.v, b.v));
}
inline float3 operator-(const float3& a, const float3& b)
{
    return float3(_mm_sub_ps(a.v, b.v));
}
inline float3 operator*(const float3& a, const float3& b)
{
    return float3(_mm_mul_ps(a.v, b.v));
}
} // namespace math
