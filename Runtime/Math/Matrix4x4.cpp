#include "Runtime/Math/Matrix4x4.h"

#include <cmath>
#include <cstring>

#include "Runtime/Math/MathConstants.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/RotationMatrix.h"

Matrix4x4f::Matrix4x4f(const float data[16])
{
    std::memcpy(m_Data, data, sizeof(m_Data));
}

Matrix4x4f::Matrix4x4f(const Matrix3x3f& m)
{
    *this = m;
}

Matrix4x4f& Matrix4x4f::operator=(const Matrix3x3f& m)
{
    SetIdentity();
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            Get(r, c) = m.Get(r, c);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetIdentity()
{
    return *this = identity;
}

Matrix4x4f& Matrix4x4f::SetZero()
{
    for (float& e : m_Data)
        e = 0.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetBasis(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    return SetPositionAndOrthoNormalBasis(Vector3f::zero, x, y, z);
}

Matrix4x4f& Matrix4x4f::SetBasisTransposed(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    SetIdentity();
    for (int c = 0; c < 3; ++c)
    {
        Get(0, c) = x[c];
        Get(1, c) = y[c];
        Get(2, c) = z[c];
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPositionAndOrthoNormalBasis(const Vector3f& pos, const Vector3f& x, const Vector3f& y,
                                                       const Vector3f& z)
{
    const Vector3f columns[4] = {x, y, z, pos};
    for (int c = 0; c < 4; ++c)
    {
        for (int r = 0; r < 3; ++r)
            Get(r, c) = columns[c][r];
        Get(3, c) = c == 3 ? 1.0f : 0.0f;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetScale(const Vector3f& s)
{
    SetIdentity();
    Get(0, 0) = s.x;
    Get(1, 1) = s.y;
    Get(2, 2) = s.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::Scale(const Vector3f& s)
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 4; ++r)
            Get(r, c) *= s[c];
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslate(const Vector3f& t)
{
    SetIdentity();
    Get(0, 3) = t.x;
    Get(1, 3) = t.y;
    Get(2, 3) = t.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::Translate(const Vector3f& t)
{
    for (int r = 0; r < 4; ++r)
        Get(r, 3) += t.x * Get(r, 0) + t.y * Get(r, 1) + t.z * Get(r, 2);
    return *this;
}

namespace
{
// Columns 0..2 = the rotation's columns times scale, column 3 = (pos, 1). All inputs are copied
// before the first store, so they may live in the matrix being written. Forced inline: the builders
// are hot and the call would cost as much as the work.
[[gnu::always_inline]] inline void WriteTRS(float* out, const RotationMatrix& r, Vector3f pos, Vector3f scale)
{
    // Written out element by element: a loop over columns keeps the rotation on the stack.
    out[0] = r.m[0][0] * scale.x;
    out[1] = r.m[1][0] * scale.x;
    out[2] = r.m[2][0] * scale.x;
    out[3] = 0.0f;
    out[4] = r.m[0][1] * scale.y;
    out[5] = r.m[1][1] * scale.y;
    out[6] = r.m[2][1] * scale.y;
    out[7] = 0.0f;
    out[8] = r.m[0][2] * scale.z;
    out[9] = r.m[1][2] * scale.z;
    out[10] = r.m[2][2] * scale.z;
    out[11] = 0.0f;
    out[12] = pos.x;
    out[13] = pos.y;
    out[14] = pos.z;
    out[15] = 1.0f;
}
} // namespace

Matrix4x4f& Matrix4x4f::SetTR(const Vector3f& pos, const Quaternionf& q)
{
    WriteTRS(m_Data, RotationMatrixOf(q), pos, Vector3f::one);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRS(const Vector3f& pos, const Quaternionf& q, const Vector3f& s)
{
    WriteTRS(m_Data, RotationMatrixOf(q), pos, s);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRInverse(const Vector3f& pos, const Quaternionf& q)
{
    // The conjugate's matrix is exactly the transpose of q's, so the translation is -(Rᵀ·pos).
    const RotationMatrix r = RotationMatrixOf(Conjugate(q));
    const Vector3f t(-(r.m[0][0] * pos.x + r.m[0][1] * pos.y + r.m[0][2] * pos.z),
                     -(r.m[1][0] * pos.x + r.m[1][1] * pos.y + r.m[1][2] * pos.z),
                     -(r.m[2][0] * pos.x + r.m[2][1] * pos.y + r.m[2][2] * pos.z));
    WriteTRS(m_Data, r, t, Vector3f::one);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspective(float fovy, float aspect, float zNear, float zFar)
{
    const float half = ((fovy * 0.5f) / 360.0f) * 2.0f * kPI;
    const float cotan = std::cos(half) / std::sin(half);
    SetPerspectiveCotan(cotan, zNear, zFar);
    Get(0, 0) = cotan / aspect;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspectiveCotan(float cotan, float zNear, float zFar)
{
    SetZero();
    const float depth = zNear - zFar;
    Get(0, 0) = cotan;
    Get(1, 1) = cotan;
    Get(2, 2) = (zNear + zFar) / depth;
    Get(2, 3) = (2.0f * zNear) * zFar / depth;
    Get(3, 2) = -1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    SetZero();
    Get(0, 0) = 2.0f / (right - left);
    Get(0, 3) = -(left + right) / (right - left);
    Get(1, 1) = 2.0f / (top - bottom);
    Get(1, 3) = -(bottom + top) / (top - bottom);
    Get(2, 2) = -2.0f / (zFar - zNear);
    Get(2, 3) = -(zNear + zFar) / (zFar - zNear);
    Get(3, 3) = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetFrustum(float left, float right, float bottom, float top, float zNear, float zFar)
{
    SetZero();
    Get(0, 0) = 2.0f * zNear / (right - left);
    Get(0, 2) = (left + right) / (right - left);
    Get(1, 1) = 2.0f * zNear / (top - bottom);
    Get(1, 2) = (bottom + top) / (top - bottom);
    Get(2, 2) = -(zNear + zFar) / (zFar - zNear);
    Get(2, 3) = (zFar * -2.0f) * zNear / (zFar - zNear);
    Get(3, 2) = -1.0f;
    return *this;
}

namespace
{
bool HasAffineBottomRow(const Matrix4x4f& m)
{
    return m.Get(3, 0) == 0.0f && m.Get(3, 1) == 0.0f && m.Get(3, 2) == 0.0f && m.Get(3, 3) == 1.0f;
}
} // namespace

void Matrix4x4f::AdjustDepthRange(float zNear, float zFar)
{
    if (HasAffineBottomRow(*this))
    {
        Get(2, 2) = -2.0f / (zFar - zNear);
        Get(2, 3) = -(zNear + zFar) / (zFar - zNear);
    }
    else
    {
        Get(2, 2) = -(zNear + zFar) / (zFar - zNear);
        Get(2, 3) = (zFar * -2.0f) * zNear / (zFar - zNear);
    }
}

FrustumPlanes Matrix4x4f::DecomposeProjection() const
{
    FrustumPlanes planes;
    if (HasAffineBottomRow(*this))
    {
        planes.zNear = (Get(2, 3) + 1.0f) / Get(2, 2);
        planes.zFar = (Get(2, 3) - 1.0f) / Get(2, 2);
        planes.right = (1.0f - Get(0, 3)) / Get(0, 0);
        planes.left = (-1.0f - Get(0, 3)) / Get(0, 0);
        planes.top = (1.0f - Get(1, 3)) / Get(1, 1);
        planes.bottom = (-1.0f - Get(1, 3)) / Get(1, 1);
    }
    else
    {
        planes.zNear = Get(2, 3) / (Get(2, 2) - 1.0f);
        planes.zFar = Get(2, 3) / (Get(2, 2) + 1.0f);
        planes.right = (Get(0, 2) + 1.0f) * planes.zNear / Get(0, 0);
        planes.left = (Get(0, 2) - 1.0f) * planes.zNear / Get(0, 0);
        planes.top = (Get(1, 2) + 1.0f) * planes.zNear / Get(1, 1);
        planes.bottom = (Get(1, 2) - 1.0f) * planes.zNear / Get(1, 1);
    }
    return planes;
}

bool Matrix4x4f::IsIdentity(float epsilon) const
{
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (!(std::fabs(Get(r, c) - (r == c ? 1.0f : 0.0f)) <= epsilon))
                return false;
    return true;
}

Matrix4x4f& Matrix4x4f::Transpose()
{
    for (int c = 1; c < 4; ++c)
        for (int r = 0; r < c; ++r)
        {
            const float t = Get(r, c);
            Get(r, c) = Get(c, r);
            Get(c, r) = t;
        }
    return *this;
}

Matrix4x4f& Matrix4x4f::operator*=(const Matrix4x4f& rhs)
{
    MultiplyMatrices4x4(*this, rhs, *this);
    return *this;
}

Vector3f Matrix4x4f::GetLossyScale() const
{
    Vector3f scale(Magnitude(GetAxisX()), Magnitude(GetAxisY()), Magnitude(GetAxisZ()));
    if (Matrix3x3f(*this).GetDeterminant() < 0.0f)
        scale.x = -scale.x;
    return scale;
}

bool Matrix4x4f::ValidTRS() const
{
    return Get(3, 0) == 0.0f && Get(3, 1) == 0.0f && Get(3, 2) == 0.0f && std::fabs(Get(3, 3)) == 1.0f;
}

bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float dist)
{
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(a[i] - b[i]) <= dist))
            return false;
    return true;
}

TransformType ComputeTransformType(const Matrix4x4f& m, float epsilon)
{
    float lengths[3];
    for (int c = 0; c < 3; ++c)
        lengths[c] = (m.Get(0, c) * m.Get(0, c) + m.Get(1, c) * m.Get(1, c)) + m.Get(2, c) * m.Get(2, c);
    const float lo = std::fmin(lengths[0], std::fmin(lengths[1], lengths[2]));
    const float hi = std::fmax(lengths[0], std::fmax(lengths[1], lengths[2]));
    // The same epsilon bounds the squared lengths and the ratio of the lengths.
    if ((1.0f - epsilon) > lo || hi > (1.0f + epsilon))
        return lo != 0.0f && (1.0f + epsilon) > std::sqrt(hi) / std::sqrt(lo) ? kUniformScaleTransform
                                                                              : kNonUniformScaleTransform;
    return kNoScaleTransform;
}

float ComputeUniformScale(const Matrix4x4f& m)
{
    return Magnitude(m.GetAxisX());
}
