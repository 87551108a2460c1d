#pragma once
// Vector4f: four consecutive floats, a plain value usable on any thread.
#include "Runtime/Math/Vector3.h"

struct Vector4f
{
    float x, y, z, w;

    constexpr Vector4f() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}
    constexpr Vector4f(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}
    constexpr Vector4f(const Vector3f& v, float inW) : x(v.x), y(v.y), z(v.z), w(inW) {}

    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    constexpr bool operator==(const Vector4f& b) const { return x == b.x && y == b.y && z == b.z && w == b.w; }
    constexpr bool operator!=(const Vector4f& b) const { return !(*this == b); }

    static constexpr float infinity = __builtin_huge_valf();
    static const Vector4f zero;
    static const Vector4f one;
    static const Vector4f infinityVec;
};
static_assert(sizeof(Vector4f) == 16, "Vector4f is four packed floats");

inline constexpr Vector4f Vector4f::zero{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Vector4f Vector4f::one{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Vector4f Vector4f::infinityVec{Vector4f::infinity, Vector4f::infinity, Vector4f::infinity,
                                                Vector4f::infinity};
