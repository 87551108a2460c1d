#include "Runtime/Geometry/FrustumPoints.h"

#include <cmath>

#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
// Normalised-device (x, y) of the four corners of each frustum plane.
constexpr float kCornerSigns[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};

bool IsWithinDiameterSphere(const Vector3f& a, const Vector3f& b, const Vector3f& p0, const Vector3f& p1,
                            Vector3f& center, float& sqrRadius)
{
    center = (a + b) * 0.5f;
    sqrRadius = SqrMagnitude(b - a) * 0.25f;
    return SqrMagnitude(p0 - center) <= sqrRadius && SqrMagnitude(p1 - center) <= sqrRadius;
}
} // namespace

void GetFrustumPoints(const Matrix4x4f& clipToWorld, Vector3f out[8])
{
    for (int i = 0; i < 8; ++i)
    {
        const Vector3f clip(kCornerSigns[i & 3][0], kCornerSigns[i & 3][1], i < 4 ? -1.0f : 1.0f);
        const Vector3f xyz = clipToWorld.MultiplyPoint3(clip);
        const float w = clipToWorld[3] * clip.x + clipToWorld[7] * clip.y + clipToWorld[11] * clip.z + clipToWorld[15];
        out[i] = std::fabs(w) > 1e-7f ? xyz / w : Vector3f::zero;
    }
}

void GetFrustumPortion(const Vector3f in[8], float nearT, float farT, Vector3f out[8])
{
    for (int i = 0; i < 4; ++i)
    {
        out[i] = Lerp(in[i], in[i + 4], nearT);
        out[i + 4] = Lerp(in[i], in[i + 4], farT);
    }
}

void CalculateBoundingSphereFromFrustumPoints(const Vector3f points[8], Vector3f& center, float& radius)
{
    float sqrRadius;
    if (IsWithinDiameterSphere(points[5], points[7], points[0], points[3], center, sqrRadius) ||
        IsWithinDiameterSphere(points[0], points[3], points[5], points[7], center, sqrRadius))
    {
        radius = std::sqrt(sqrRadius);
        return;
    }
    const Vector3f four[4] = {points[0], points[3], points[5], points[7]};
    CalculateSphereFrom4Points(four, center, radius);
}

void CalculateSphereFrom4Points(const Vector3f p[4], Vector3f& center, float& radius)
{
    // Each determinant has one row per point; the columns are chosen per determinant.
    auto det = [p](auto column)
    {
        Matrix4x4f m;
        for (int row = 0; row < 4; ++row)
            for (int c = 0; c < 4; ++c)
                m.Get(row, c) = column(p[row], c);
        return m.GetDeterminant();
    };
    const float a = det([](const Vector3f& v, int c) { return c < 3 ? v[c] : 1.0f; });
    const float dx = det([](const Vector3f& v, int c) { return c == 0 ? SqrMagnitude(v) : c < 3 ? v[c] : 1.0f; });
    const float dy = det([](const Vector3f& v, int c) { return c == 1 ? SqrMagnitude(v) : c < 3 ? v[c] : 1.0f; });
    const float dz = det([](const Vector3f& v, int c) { return c == 2 ? SqrMagnitude(v) : c < 3 ? v[c] : 1.0f; });
    const float c = det([](const Vector3f& v, int col) { return col == 0 ? SqrMagnitude(v) : v[col - 1]; });

    // Coplanar points make a zero: the division is left to give infinities or NaNs.
    const double scale = 0.5 / static_cast<double>(a);
    center = Vector3f(static_cast<float>(dx * scale), static_cast<float>(dy * scale), static_cast<float>(dz * scale));
    radius = std::sqrt(SqrMagnitude(center) - c / a);
}

void CalculateSphereFromFrustumPointsSimplified(const Vector3f points[8], int iterations, Vector3f& center,
                                                float& radius)
{
    Vector3f c = Vector3f::zero;
    for (int i = 0; i < 8; ++i)
        c += points[i];
    c *= 0.125f;
    float r = 0.0f;
    for (int i = 0; i < 8; ++i)
        r = std::fmax(r, Magnitude(points[i] - c));
    center = c;
    radius = r;

    const float factorStep = iterations > 1 ? 0.3f / static_cast<float>(iterations - 1) : 0.0f;
    float factor = 0.7f;
    for (int j = 0; j < iterations; ++j, factor += factorStep)
    {
        r *= factor;
        for (int k = 0; k < 8; ++k)
        {
            const Vector3f offset = points[(j + k) & 7] - c;
            const float u = Magnitude(offset);
            if (u > r)
            {
                const float grown = (r + u) * 0.5f;
                c += offset * ((grown - r) / u);
                r = grown;
            }
        }
        if (r < radius)
        {
            center = c;
            radius = r;
        }
    }
}

void CalculateSpotLightBounds(float range, float cotHalfAngle, const Matrix4x4f& lightToWorld, SpotLightBounds& out)
{
    const float e = range / cotHalfAngle;
    out[0] = lightToWorld.GetPosition();
    for (int i = 0; i < 4; ++i)
        out[i + 1] = lightToWorld.MultiplyPoint3(Vector3f(kCornerSigns[i][0] * e, kCornerSigns[i][1] * e, range));
}

void CalculateSpotLightMinSphere(float range, float cosHalfAngle, float cotHalfAngle, const Matrix4x4f& lightToWorld,
                                 Sphere& out)
{
    const float sinHalfAngle = cosHalfAngle / cotHalfAngle;
    float centerDistance;
    float sphereRadius;
    if (cosHalfAngle == 1.0f)
    {
        centerDistance = 0.0f;
        sphereRadius = 0.0f;
    }
    else if (cosHalfAngle <= 0.0f)
    {
        centerDistance = 0.0f;
        sphereRadius = range;
    }
    else if (cosHalfAngle >= sinHalfAngle)
    {
        // Up to 45 degrees the apex and the rim lie on the sphere.
        sphereRadius = range / (2.0f * cosHalfAngle);
        centerDistance = sphereRadius;
    }
    else
    {
        // Wider cones: the rim circle is the sphere's equator.
        centerDistance = range * cosHalfAngle;
        sphereRadius = std::fmax(range * sinHalfAngle, range * cosHalfAngle);
    }
    out = Sphere(lightToWorld.MultiplyPoint3(Vector3f(0.0f, 0.0f, centerDistance)), sphereRadius);
}
