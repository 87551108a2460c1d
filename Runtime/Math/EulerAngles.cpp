#include "Runtime/Math/EulerAngles.h"

#include <cmath>

#include "Runtime/Math/Matrix3x3.h"

Quaternionf EulerToQuaternion(const Vector3f& euler, math::RotationOrder order)
{
    const Quaternionf qx(std::sin(euler.x * 0.5f), 0.0f, 0.0f, std::cos(euler.x * 0.5f));
    const Quaternionf qy(0.0f, std::sin(euler.y * 0.5f), 0.0f, std::cos(euler.y * 0.5f));
    const Quaternionf qz(0.0f, 0.0f, std::sin(euler.z * 0.5f), std::cos(euler.z * 0.5f));
    switch (order)
    {
        case math::kOrderXYZ:
            return (qz * qy) * qx;
        case math::kOrderXZY:
            return (qy * qz) * qx;
        case math::kOrderYZX:
            return (qx * qz) * qy;
        case math::kOrderYXZ:
            return (qz * qx) * qy;
        case math::kOrderZXY:
            return (qy * qx) * qz;
        case math::kOrderZYX:
            return (qx * qy) * qz;
        default:
            return Quaternionf::identity;
    }
}

void EulerToMatrix(const Vector3f& euler, Matrix3x3f& m)
{
    const float sx = std::sin(euler.x), cx = std::cos(euler.x);
    const float sy = std::sin(euler.y), cy = std::cos(euler.y);
    const float sz = std::sin(euler.z), cz = std::cos(euler.z);
    m.Get(0, 0) = sx * sy * sz + cy * cz;
    m.Get(0, 1) = sx * cz * sy - cy * sz;
    m.Get(0, 2) = cx * sy;
    m.Get(1, 0) = cx * sz;
    m.Get(1, 1) = cx * cz;
    m.Get(1, 2) = -sx;
    m.Get(2, 0) = sx * cy * sz - cz * sy;
    m.Get(2, 1) = sy * sz + cy * cz * sx;
    m.Get(2, 2) = cx * cy;
}

namespace
{
float ClampedAsin(float s)
{
    return std::asin(std::fmin(std::fmax(s, -1.0f), 1.0f));
}

// The half-sine of the middle angle at or beyond which the first-applied angle is dropped.
const float kGimbalLockHalfSine = 0.499999f;
} // namespace

Vector3f QuaternionToEuler(const Quaternionf& q, math::RotationOrder order)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    const float u = x * z + y * w;
    const float v = x * y + z * w;
    const float W2 = z * w - x * y;
    const float A = x * z - y * w;
    const float F = x * w - y * z;
    const float G = y * z - x * w;
    const float J = y * z + x * w;
    const float L = x * y - z * w;
    const float P = y * w - x * z;
    const float xx = x * x, yy = y * y, zz = z * z, ww = w * w;

    // At the lock the first-applied angle is 0 and the last-applied one takes the whole rotation
    // about the now shared axis.
    Vector3f e;
    switch (order)
    {
        case math::kOrderXYZ:
            e.y = -ClampedAsin(2.0f * A);
            if (std::fabs(A) < kGimbalLockHalfSine)
            {
                e.x = std::atan2(2.0f * J, ww - xx - yy + zz);
                e.z = std::atan2(2.0f * v, ww + xx - yy - zz);
            }
            else
                e.z = std::atan2(J * u + A * F, J * F - A * u);
            return e;
        case math::kOrderXZY:
            e.z = ClampedAsin(2.0f * v);
            if (std::fabs(v) < kGimbalLockHalfSine)
            {
                e.y = std::atan2(2.0f * P, ww + xx - yy - zz);
                e.x = std::atan2(2.0f * F, ww - xx + yy - zz);
            }
            else
                e.y = std::atan2(F * L + v * J, J * F - L * v);
            return e;
        case math::kOrderYZX:
            e.z = -ClampedAsin(2.0f * L);
            if (std::fabs(L) < kGimbalLockHalfSine)
            {
                e.y = std::atan2(2.0f * u, ww + xx - yy - zz);
                e.x = std::atan2(2.0f * J, ww - xx + yy - zz);
            }
            else
                e.x = std::atan2(u * v + L * P, P * u - L * v);
            return e;
        case math::kOrderYXZ:
            e.x = ClampedAsin(2.0f * J);
            if (std::fabs(J) < kGimbalLockHalfSine)
            {
                e.y = std::atan2(2.0f * P, ww - xx - yy + zz);
                e.z = std::atan2(2.0f * W2, ww - xx + yy - zz);
            }
            else
                e.z = std::atan2(P * G + J * u, P * u - G * J);
            return e;
        case math::kOrderZXY:
            e.x = -ClampedAsin(2.0f * G);
            if (std::fabs(G) < kGimbalLockHalfSine)
            {
                e.z = std::atan2(2.0f * v, ww - xx + yy - zz);
                e.y = std::atan2(2.0f * u, ww - xx - yy + zz);
            }
            else
                e.y = std::atan2(F * L + v * J, J * F - L * v);
            return e;
        case math::kOrderZYX:
            e.y = ClampedAsin(2.0f * u);
            if (std::fabs(u) < kGimbalLockHalfSine)
            {
                e.x = std::atan2(2.0f * F, ww - xx - yy + zz);
                e.z = std::atan2(2.0f * W2, ww + xx - yy - zz);
            }
            else
                e.x = std::atan2(W2 * A + u * v, v * W2 - A * u);
            return e;
        default:
            return Vector3f::zero;
    }
}
