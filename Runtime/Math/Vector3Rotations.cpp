#include "Runtime/Math/Vector3Rotations.h"

#include <cmath>

#include "Runtime/Math/MathConstants.h"
#include "Runtime/Math/Matrix3x3.h"

namespace
{
const float kDirectionEpsilon = 1e-5f;
const float kParallelCosine = 0.99999f;

Vector3f RotateAbout(const Vector3f& v, const Vector3f& axis, float angle)
{
    Matrix3x3f m;
    m.SetAxisAngle(axis, angle);
    return m.MultiplyVector3(v);
}
} // namespace

Vector3f RotateTowards(const Vector3f& from, const Vector3f& to, float maxRadiansDelta, float maxMagnitudeDelta)
{
    const float fromLength = Magnitude(from);
    const float toLength = Magnitude(to);
    if (fromLength > kDirectionEpsilon && toLength > kDirectionEpsilon)
    {
        const Vector3f fromDirection = from / fromLength;
        const Vector3f toDirection = to / toLength;
        const float d = Dot(fromDirection, toDirection);
        if (!(d > kParallelCosine))
        {
            Vector3f axis;
            float angle;
            if (d < -kParallelCosine)
            {
                axis = OrthoNormalVector(fromDirection);
                angle = maxRadiansDelta;
            }
            else
            {
                axis = Normalize(Cross(fromDirection, toDirection));
                angle = std::fmin(std::acos(d), maxRadiansDelta);
            }
            const float length = toLength > fromLength
                                     ? fromLength + std::fmin(maxMagnitudeDelta, toLength - fromLength)
                                     : fromLength - std::fmin(maxMagnitudeDelta, fromLength - toLength);
            return RotateAbout(fromDirection, axis, angle) * length;
        }
    }

    const Vector3f delta = to - from;
    const float sqrDelta = SqrMagnitude(delta);
    if (sqrDelta > maxMagnitudeDelta * maxMagnitudeDelta)
    {
        const float deltaLength = std::sqrt(sqrDelta);
        if (deltaLength > kDirectionEpsilon)
            return from + delta / deltaLength * maxMagnitudeDelta;
        return from;
    }
    return to;
}

Vector3f Slerp(const Vector3f& from, const Vector3f& to, float t)
{
    const float fromLength = Magnitude(from);
    const float toLength = Magnitude(to);
    if (fromLength < kDirectionEpsilon || toLength < kDirectionEpsilon)
        return Lerp(from, to, t);
    const float d = Dot(from, to) / (fromLength * toLength);
    if (d > kParallelCosine)
        return Lerp(from, to, t);

    const float length = fromLength * (1.0f - t) + toLength * t;
    const Vector3f fromDirection = from / fromLength;
    if (d < -kParallelCosine)
        return RotateAbout(fromDirection, OrthoNormalVector(fromDirection), t * kPI) * length;
    return RotateAbout(fromDirection, Normalize(Cross(from, to)), std::acos(d) * t) * length;
}
