#include <cmath>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Simd/reciprocal.h"
#include "Runtime/Math/Simd/svd.h"

namespace
{
constexpr float kDeterminantTolerance = 1e-6f;

float Determinant(const Vector3f& c0, const Vector3f& c1, const Vector3f& c2)
{
    return Dot(Cross(c0, c1), c2);
}

Matrix3x3f FromColumns(const Vector3f& c0, const Vector3f& c1, const Vector3f& c2)
{
    return Matrix3x3f(c0.x, c0.y, c0.z, c1.x, c1.y, c1.z, c2.x, c2.y, c2.z);
}
} // namespace

Quaternionf Matrix4x4f::GetRotation() const
{
    const Vector3f c0 = GetAxisX(), c1 = GetAxisY(), c2 = GetAxisZ();
    const float det = Determinant(c0, c1, c2);

    Matrix3x3f basis;
    bool found = false;
    if (std::fabs(1.0f - det) < kDeterminantTolerance)
    {
        basis = FromColumns(c0, c1, c2);
        found = true;
    }
    else if (std::fabs(det) > kDeterminantTolerance)
    {
        // Uniform or per-axis scale: normalising the columns gives back the rotation.
        const Vector3f n0 = c0 * math::rsqrt(SqrMagnitude(c0));
        const Vector3f n1 = c1 * math::rsqrt(SqrMagnitude(c1));
        const Vector3f n2 = c2 * math::rsqrt(SqrMagnitude(c2));
        if (std::fabs(1.0f - Determinant(n0, n1, n2)) < kDeterminantTolerance)
        {
            basis = FromColumns(n0, n1, n2);
            found = true;
        }
    }
    if (!found)
    {
        const math::float4 q =
            math::svdRotation(math::float3x3(math::float4(c0.x, c0.y, c0.z, 0.0f), math::float4(c1.x, c1.y, c1.z, 0.0f),
                                             math::float4(c2.x, c2.y, c2.z, 0.0f)));
        QuaternionToMatrix(Quaternionf(q.x(), q.y(), q.z(), q.w()), basis);
    }

    Quaternionf rotation;
    MatrixToQuaternion(basis, rotation);
    return rotation;
}
