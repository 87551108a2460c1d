#include "Runtime/Math/Matrix3x3.h"

#include <cmath>

#include "Runtime/Math/Matrix4x4.h"

Matrix3x3f::Matrix3x3f(const Matrix4x4f& m)
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            Get(r, c) = m.Get(r, c);
}

void Matrix3x3f::Scale(const Vector3f& s)
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            Get(r, c) *= s[c];
}

float Matrix3x3f::GetDeterminant() const
{
    const Matrix3x3f& m = *this;
    return m.Get(0, 0) * (m.Get(1, 1) * m.Get(2, 2) - m.Get(1, 2) * m.Get(2, 1)) -
           m.Get(0, 1) * (m.Get(1, 0) * m.Get(2, 2) - m.Get(1, 2) * m.Get(2, 0)) +
           m.Get(0, 2) * (m.Get(1, 0) * m.Get(2, 1) - m.Get(1, 1) * m.Get(2, 0));
}

namespace
{
bool InvertThrough4x4(Matrix3x3f& m, bool transpose)
{
    Matrix4x4f wide(m);
    if (!InvertMatrix4x4_Full(wide.m_Data, wide.m_Data))
    {
        m = Matrix3x3f::zero;
        return false;
    }
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            m.Get(r, c) = transpose ? wide.Get(c, r) : wide.Get(r, c);
    return true;
}
} // namespace

bool Matrix3x3f::Invert()
{
    return InvertThrough4x4(*this, false);
}

bool Matrix3x3f::InvertTranspose()
{
    return InvertThrough4x4(*this, true);
}

Matrix3x3f& Matrix3x3f::operator*=(const Matrix3x3f& rhs)
{
    Matrix3x3f product;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            product.Get(r, c) = (Get(r, 0) * rhs.Get(0, c) + Get(r, 1) * rhs.Get(1, c)) + Get(r, 2) * rhs.Get(2, c);
    return *this = product;
}

void Matrix3x3f::SetAxisAngle(const Vector3f& axis, float angle)
{
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    const float t = 1.0f - c;
    const float x = axis.x;
    const float y = axis.y;
    const float z = axis.z;
    Get(0, 0) = t * x * x + c;
    Get(0, 1) = t * x * y - s * z;
    Get(0, 2) = t * x * z + s * y;
    Get(1, 0) = t * x * y + s * z;
    Get(1, 1) = t * y * y + c;
    Get(1, 2) = t * y * z - s * x;
    Get(2, 0) = t * x * z - s * y;
    Get(2, 1) = t * y * z + s * x;
    Get(2, 2) = t * z * z + c;
}

void Matrix3x3f::SetFromToRotation(const Vector3f& from, const Vector3f& to)
{
    const float e = Dot(from, to);
    // The bounds are taken in double around the float 1e-6.
    const double bound = 1.0 - double(1e-6f);
    if (double(e) > bound)
    {
        SetIdentity();
        return;
    }
    if (double(e) < -bound)
    {
        // Opposite vectors: a half turn about an axis perpendicular to from.
        Vector3f left = from.y * from.y + from.z * from.z < 1e-6f ? Vector3f(-from.z, 0.0f, from.x)
                                                                  : Vector3f(0.0f, from.z, -from.y);
        left = Normalize(left);
        const Vector3f up = Cross(left, from);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                Get(r, c) = -from[r] * from[c] + up[r] * up[c] - left[r] * left[c];
        return;
    }
    const Vector3f v = Cross(from, to);
    const float h = (1.0f - e) / Dot(v, v);
    Get(0, 0) = e + h * v.x * v.x;
    Get(0, 1) = h * v.x * v.y - v.z;
    Get(0, 2) = h * v.x * v.z + v.y;
    Get(1, 0) = h * v.x * v.y + v.z;
    Get(1, 1) = e + h * v.y * v.y;
    Get(1, 2) = h * v.y * v.z - v.x;
    Get(2, 0) = h * v.x * v.z - v.y;
    Get(2, 1) = h * v.y * v.z + v.x;
    Get(2, 2) = e + h * v.z * v.z;
}
