#pragma once
// Quaternionf: a rotation quaternion stored (x, y, z, w), vector part first. q rotates v as
// q·v·q⁻¹ with the Hamilton product, and in a·b the rotation b acts first. Nothing here normalises
// its input unless it says so.
#include "Runtime/Math/Vector3.h"

class Matrix3x3f;
class Matrix4x4f;

struct Quaternionf
{
    float x, y, z, w;

    constexpr Quaternionf() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
    constexpr Quaternionf(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    constexpr Quaternionf operator+(const Quaternionf& b) const
    {
        return Quaternionf(x + b.x, y + b.y, z + b.z, w + b.w);
    }
    constexpr Quaternionf operator-(const Quaternionf& b) const
    {
        return Quaternionf(x - b.x, y - b.y, z - b.z, w - b.w);
    }
    constexpr Quaternionf operator-() const { return Quaternionf(-x, -y, -z, -w); }
    constexpr Quaternionf operator*(float s) const { return Quaternionf(x * s, y * s, z * s, w * s); }
    constexpr Quaternionf operator/(float s) const { return Quaternionf(x / s, y / s, z / s, w / s); }
    constexpr bool operator==(const Quaternionf& b) const { return x == b.x && y == b.y && z == b.z && w == b.w; }
    constexpr bool operator!=(const Quaternionf& b) const { return !(*this == b); }

    static const Quaternionf identity;
};
static_assert(sizeof(Quaternionf) == 16, "Quaternionf is four packed floats");

inline constexpr Quaternionf Quaternionf::identity{0.0f, 0.0f, 0.0f, 1.0f};

// Hamilton product: the rotation b followed by a.
inline constexpr Quaternionf operator*(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                       a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

inline constexpr float Dot(const Quaternionf& a, const Quaternionf& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

inline constexpr float SqrMagnitude(const Quaternionf& q)
{
    return Dot(q, q);
}

inline float Magnitude(const Quaternionf& q)
{
    return __builtin_sqrtf(SqrMagnitude(q));
}

// Divides by the length without a guard.
inline Quaternionf Normalize(const Quaternionf& q)
{
    return q / Magnitude(q);
}

// The inverse rotation of a unit quaternion.
inline constexpr Quaternionf Conjugate(const Quaternionf& q)
{
    return Quaternionf(-q.x, -q.y, -q.z, q.w);
}

// q·v·q⁻¹ for a unit q, as v + w·t + cross(q.xyz, t) with t = 2·cross(q.xyz, v).
inline constexpr Vector3f RotateVectorByQuat(const Quaternionf& q, const Vector3f& v)
{
    const Vector3f u(q.x, q.y, q.z);
    const Vector3f t = Cross(u, v) * 2.0f;
    return v + t * q.w + Cross(u, t);
}

// The rotation matrix of q (not normalised first); the 4x4 form has translation 0 and bottom row
// (0, 0, 0, 1).
void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f& m);
void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& m);
// The unit quaternion of a rotation matrix (the 4x4 form reads its upper-left 3x3).
void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& q);
void MatrixToQuaternion(const Matrix4x4f& m, Quaternionf& q);
