#include "Runtime/Geometry/TangentBasis.h"

#include <algorithm>
#include <cmath>

namespace
{
using Vector3d = TangentInfo::Vector3d;

Vector3d ToDouble(const Vector3f& v)
{
    return {v.x, v.y, v.z};
}
Vector3d operator-(const Vector3d& a, const Vector3d& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vector3d operator*(const Vector3d& a, double s)
{
    return {a.x * s, a.y * s, a.z * s};
}
double Dot(const Vector3d& a, const Vector3d& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vector3d Cross(const Vector3d& a, const Vector3d& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Length(const Vector3d& v)
{
    return std::sqrt(Dot(v, v));
}
// Unit length when longer than `minLength`, else zero (NaN lengths included).
Vector3d NormalizeOrZero(const Vector3d& v, double length, double minLength)
{
    return length > minLength ? v * (1.0 / length) : Vector3d();
}
} // namespace

void ComputeTriangleTangentBasis(const Vector3f p[3], const Vector2f uv[3], TangentInfo out[3])
{
    // Corner i measures its angle between the edges to these two corners.
    static const int kNextIndex[3][2] = {{2, 1}, {0, 2}, {1, 0}};

    const double s1 = double(uv[1].x) - uv[0].x, t1 = double(uv[1].y) - uv[0].y;
    const double s2 = double(uv[2].x) - uv[0].x, t2 = double(uv[2].y) - uv[0].y;
    const Vector3d p0 = ToDouble(p[0]);
    const Vector3d e1 = ToDouble(p[1]) - p0;
    const Vector3d e2 = ToDouble(p[2]) - p0;
    const double det = s1 * t2 - t1 * s2;

    Vector3d tangent, binormal;
    // Written so that a NaN determinant also counts as degenerate.
    if (std::fabs(det) >= 1e-8)
    {
        tangent = (e1 * t2 - e2 * t1) * (1.0 / det);
        binormal = (e2 * s1 - e1 * s2) * (1.0 / det);
        const double weight = std::fabs(det);
        tangent = NormalizeOrZero(tangent, Length(tangent), 1e-10) * weight;
        binormal = NormalizeOrZero(binormal, Length(binormal), 1e-10) * weight;
    }

    for (int i = 0; i < 3; ++i)
    {
        const Vector3d corner = ToDouble(p[i]);
        const Vector3d u = ToDouble(p[kNextIndex[i][0]]) - corner;
        const Vector3d v = ToDouble(p[kNextIndex[i][1]]) - corner;
        const double cosine = Dot(NormalizeOrZero(u, Length(u), 1e-10), NormalizeOrZero(v, Length(v), 1e-10));
        double angle = std::acos(std::clamp(cosine, -1.0, 1.0));
        if (!std::isfinite(angle))
            angle = 0.0;
        out[i].tangent = tangent * angle;
        out[i].binormal = binormal * angle;
    }
}

void OrthogonalizeTangent(const TangentInfo& sum, const Vector3f& normal, Vector4f& outTangent)
{
    const Vector3d n = ToDouble(normal);
    const Vector3d tProjected = sum.tangent - n * Dot(n, sum.tangent);
    const double tLength = Length(tProjected);
    Vector3d t = NormalizeOrZero(tProjected, tLength, 1e-10);

    const Vector3d bProjected = sum.binormal - n * Dot(n, sum.binormal) - t * (Dot(sum.binormal, t) * tLength);
    const double bLength = Length(bProjected);
    Vector3d b = NormalizeOrZero(bProjected, bLength, 1e-10);

    if (tLength <= 1e-6 || bLength <= 1e-6)
    {
        // Axes ordered by how little they align with the normal; ties keep x before y before z.
        const double alignment[3] = {std::fabs(n.x), std::fabs(n.y), std::fabs(n.z)};
        int least = 0;
        for (int i = 1; i < 3; ++i)
            least = alignment[i] < alignment[least] ? i : least;
        int next = least == 0 ? 1 : 0;
        for (int i = next + 1; i < 3; ++i)
            next = i != least && alignment[i] < alignment[next] ? i : next;
        const Vector3d axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        const Vector3d& tAxis = axes[least];
        const Vector3d& bAxis = axes[next];

        const Vector3d fallbackT = tAxis - n * Dot(n, tAxis);
        t = NormalizeOrZero(fallbackT, Length(fallbackT), Vector3f::epsilon);
        const Vector3d fallbackB = bAxis - n * Dot(n, bAxis) - t * Dot(t, bAxis);
        b = NormalizeOrZero(fallbackB, Length(fallbackB), Vector3f::epsilon);
    }

    const float w = Dot(Cross(n, t), b) > 0.0 ? 1.0f : -1.0f;
    outTangent = Vector4f(static_cast<float>(t.x), static_cast<float>(t.y), static_cast<float>(t.z), w);
}
