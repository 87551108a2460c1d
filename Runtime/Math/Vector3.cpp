#include "Runtime/Math/Vector3.h"

#include <cmath>

Vector3f NormalizeRobust(const Vector3f& v, float& invLength, float epsilon)
{
    // Tiny components are dropped before the largest one is chosen, so it is never a denormal and
    // the ratios below stay within [-1, 1].
    Vector3f c;
    Vector3f a;
    for (int i = 0; i < 3; ++i)
    {
        a[i] = std::fabs(v[i]);
        if (a[i] <= epsilon)
        {
            a[i] = 0.0f;
            c[i] = 0.0f;
        }
        else
            c[i] = v[i];
    }

    int largest;
    if (a.x >= a.y && a.x >= a.z)
        largest = 0;
    else if (a.y >= a.z)
        largest = 1;
    else
        largest = 2;

    const float b = a[largest];
    if (b == 0.0f)
    {
        invLength = 0.0f;
        return Vector3f(0.0f, 1.0f, 0.0f);
    }

    const int i1 = (largest + 1) % 3;
    const int i2 = (largest + 2) % 3;
    const float r1 = c[i1] / b;
    const float r2 = c[i2] / b;
    const float m = 1.0f / std::sqrt(r1 * r1 + r2 * r2 + 1.0f);
    Vector3f result;
    result[largest] = c[largest] < 0.0f ? -m : m;
    result[i1] = r1 * m;
    result[i2] = r2 * m;
    invLength = m / b;
    return result;
}

Vector3f OrthoNormalVector(const Vector3f& n)
{
    if (std::fabs(n.z) > 0.70710677f)
    {
        const float k = 1.0f / std::sqrt(n.y * n.y + n.z * n.z);
        return Vector3f(0.0f, -n.z * k, n.y * k);
    }
    const float k = 1.0f / std::sqrt(n.x * n.x + n.y * n.y);
    return Vector3f(-n.y * k, n.x * k, 0.0f);
}

namespace
{
const float kOrthoNormalizeEpsilon = 1e-5f;

void NormalizeFirst(Vector3f& u)
{
    const float length = Magnitude(u);
    if (length > kOrthoNormalizeEpsilon)
        u /= length;
    else
        u = Vector3f::xAxis;
}
} // namespace

void OrthoNormalize(Vector3f& u, Vector3f& v)
{
    NormalizeFirst(u);
    v -= u * Dot(u, v);
    const float length = Magnitude(v);
    if (!(length < kOrthoNormalizeEpsilon))
        v /= length;
    else
        v = OrthoNormalVector(u);
}

void OrthoNormalize(Vector3f& u, Vector3f& v, Vector3f& w)
{
    NormalizeFirst(u);
    v -= u * Dot(u, v);
    float length = Magnitude(v);
    if (length > kOrthoNormalizeEpsilon)
        v /= length;
    else
        v = OrthoNormalVector(u);

    // Both projections are taken from the original w.
    const float dotU = Dot(u, w);
    const float dotV = Dot(v, w);
    w -= u * dotU + v * dotV;
    length = Magnitude(w);
    if (length > kOrthoNormalizeEpsilon)
        w /= length;
    else
        w = Cross(u, v);
}
