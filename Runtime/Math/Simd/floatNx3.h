#pragma once
// math::floatNx3: the x, y and z components of four points (or plane normals), one float4 each, so
// that four dot products, distances or box tests run in one pass.
#include "Runtime/Math/Simd/float4.h"

namespace math
{
struct floatNx3
{
    float4 x, y, z;

    floatNx3() = default;
    floatNx3(const float4& inX, const float4& inY, const float4& inZ) : x(inX), y(inY), z(inZ) {}
};

inline floatNx3 operator+(const floatNx3& a, const floatNx3& b)
{
    return floatNx3(a.x + b.x, a.y + b.y, a.z + b.z);
}
inline floatNx3 operator-(const floatNx3& a, const floatNx3& b)
{
    return floatNx3(a.x - b.x, a.y - b.y, a.z - b.z);
}
inline floatNx3 operator*(const floatNx3& a, const floatNx3& b)
{
    return floatNx3(a.x * b.x, a.y * b.y, a.z * b.z);
}
// Every component of lane i times s's lane i.
inline floatNx3 operator*(const floatNx3& a, const float4& s)
{
    return floatNx3(a.x * s, a.y * s, a.z * s);
}
inline floatNx3 abs(const floatNx3& a)
{
    return floatNx3(abs(a.x), abs(a.y), abs(a.z));
}
inline floatNx3 min(const floatNx3& a, const floatNx3& b)
{
    return floatNx3(min(a.x, b.x), min(a.y, b.y), min(a.z, b.z));
}
inline floatNx3 max(const floatNx3& a, const floatNx3& b)
{
    return floatNx3(max(a.x, b.x), max(a.y, b.y), max(a.z, b.z));
}

// The four dot products, each as (x + y) + z.
inline float4 dot(const floatNx3& a, const floatNx3& b)
{
    return (a.x * b.x + a.y * b.y) + a.z * b.z;
}
} // namespace math
