#include "Runtime/Math/QuaternionRotations.h"

#include <cmath>

#include "Runtime/Math/MathConstants.h"
#include "Runtime/Math/Matrix3x3.h"

bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f* m)
{
    const float viewLength = Magnitude(view);
    if (viewLength < Vector3f::epsilon)
    {
        m->SetIdentity();
        return false;
    }
    const Vector3f z = view / viewLength;
    Vector3f x = Cross(up, z);
    const float xLength = Magnitude(x);
    if (xLength < 1e-5f)
    {
        m->SetIdentity();
        return false;
    }
    x /= xLength;
    const Vector3f y = Cross(z, x);
    // Only non-finite input gets here; written so that NaN fails too.
    if (!(std::fabs(SqrMagnitude(y) - 1.0f) <= 1e-6f))
        return false;
    for (int r = 0; r < 3; ++r)
    {
        m->Get(r, 0) = x[r];
        m->Get(r, 1) = y[r];
        m->Get(r, 2) = z[r];
    }
    return true;
}

bool LookRotationToQuaternion(const Vector3f& view, const Vector3f& up, Quaternionf* q)
{
    Matrix3x3f m;
    if (!LookRotationToMatrix(view, up, &m))
        return false;
    MatrixToQuaternion(m, *q);
    return true;
}

Quaternionf FromToQuaternion(const Vector3f& from, const Vector3f& to)
{
    Matrix3x3f m;
    m.SetFromToRotation(from, to);
    Quaternionf q;
    MatrixToQuaternion(m, q);
    return q;
}

Quaternionf FromToQuaternionSafe(const Vector3f& from, const Vector3f& to)
{
    const float fromLength = Magnitude(from);
    const float toLength = Magnitude(to);
    if (fromLength < 1e-5f || toLength < 1e-5f)
        return Quaternionf::identity;
    return FromToQuaternion(from / fromLength, to / toLength);
}

Quaternionf Slerp(const Quaternionf& q1, const Quaternionf& q2, float t)
{
    float d = Dot(q1, q2);
    Quaternionf target = q2;
    if (d < 0.0f)
    {
        d = -d;
        target = -q2;
    }
    if (d < 0.95f)
    {
        const float angle = std::acos(d);
        return (q1 * std::sin((1.0f - t) * angle) + target * std::sin(t * angle)) / std::sin(angle);
    }
    // Close rotations: sin(angle) is too small to divide by.
    const Quaternionf r = q1 + (target - q1) * t;
    return r / Magnitude(r);
}

Quaternionf Lerp(const Quaternionf& q1, const Quaternionf& q2, float t)
{
    const Quaternionf target = Dot(q1, q2) < 0.0f ? -q2 : q2;
    const Quaternionf r = q1 + (target - q1) * t;
    const float length = Magnitude(r);
    if (length == 0.0f)
        return Quaternionf::identity;
    return r / length;
}

float AngularDistance(const Quaternionf& q1, const Quaternionf& q2)
{
    return 2.0f * std::acos(std::fmin(std::fabs(Dot(q1, q2)), 1.0f));
}

Quaternionf AngleAxisToQuaternion(float angleDegrees, const Vector3f& axis)
{
    const float length = Magnitude(axis);
    if (!(length > 1e-6f))
        return Quaternionf::identity;
    const float half = ((angleDegrees / 360.0f) * 2.0f * kPI) * 0.5f;
    const float k = std::sin(half) / length;
    return Quaternionf(axis.x * k, axis.y * k, axis.z * k, std::cos(half));
}

void QuaternionToAxisAngle(const Quaternionf& q, Vector3f* axis, float* angle)
{
    const float length = Magnitude(q);
    const Quaternionf unit = length < 1e-5f ? Quaternionf::identity : q / length;
    // Normalising may leave w a rounding step above 1, where acos has no value.
    const float w = std::fmin(std::fmax(unit.w, -1.0f), 1.0f);
    *angle = 2.0f * std::acos(w);
    const float s = std::sqrt(1.0f - w * w);
    if (s <= 1e-6f)
        *axis = Vector3f::xAxis;
    else
        *axis = Vector3f(unit.x, unit.y, unit.z) / s;
}
