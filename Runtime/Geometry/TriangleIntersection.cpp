#include "Runtime/Geometry/TriangleIntersection.h"

#include <cmath>
#include <utility>

#include "Runtime/Geometry/Ray.h"
#include "Runtime/Geometry/Sphere.h"

// As in the other tests, comparisons are written as the condition for a hit so that NaN misses.

namespace
{
constexpr float kParallelEpsilon = 1e-6f;

// Eberly's region-based squared distance from p to the triangle base + s*e0 + t*e1 (s, t >= 0,
// s + t <= 1). The seven regions are named by where the unconstrained minimum (s, t) falls.
float SqrDistancePointTriangle(const Vector3f& p, const Vector3f& base, const Vector3f& e0, const Vector3f& e1)
{
    const Vector3f diff = base - p;
    const float a = Dot(e0, e0);
    const float b = Dot(e0, e1);
    const float c = Dot(e1, e1);
    const float d = Dot(e0, diff);
    const float e = Dot(e1, diff);
    const float f = Dot(diff, diff);
    const float det = std::fabs(a * c - b * b);
    float s = b * e - c * d;
    float t = b * d - a * e;

    // Distances at the corners and along the edges, in the region formulas' own forms.
    const auto atCorner0 = [&] { return f; };               // s = 0, t = 0
    const auto atCorner1 = [&] { return a + 2.0f * d + f; }; // s = 1, t = 0
    const auto atCorner2 = [&] { return c + 2.0f * e + f; }; // s = 0, t = 1
    const auto general = [&](float ss, float tt) {
        return ss * (a * ss + b * tt + 2.0f * d) + tt * (b * ss + c * tt + 2.0f * e) + f;
    };
    // Edge t = 0 and edge s = 0, for a minimum known not to lie below the edge's start.
    const auto alongE0 = [&] {
        if (d >= 0.0f)
            return atCorner0();
        if (-d >= a)
            return atCorner1();
        return d * (-d / a) + f;
    };
    const auto alongE1 = [&] {
        if (e >= 0.0f)
            return atCorner0();
        if (-e >= c)
            return atCorner2();
        return e * (-e / c) + f;
    };
    // The hypotenuse s + t = 1, parametrised by s; numer > 0 here.
    const auto alongHypotenuse = [&](float numer) {
        const float denom = a - 2.0f * b + c;
        if (numer >= denom)
            return atCorner1();
        const float ss = numer / denom;
        return general(ss, 1.0f - ss);
    };

    if (s + t <= det)
    {
        if (s < 0.0f)
        {
            if (t < 0.0f) // region 4
                return d < 0.0f ? alongE0() : alongE1();
            return alongE1(); // region 3
        }
        if (t < 0.0f) // region 5
            return alongE0();
        // Region 0, the interior. A zero determinant (collinear edges) has no interior point.
        if (det == 0.0f)
            return 3.4028235e38f;
        const float invDet = 1.0f / det;
        return general(s * invDet, t * invDet);
    }
    if (s < 0.0f) // region 2
    {
        const float tmp0 = b + d;
        const float tmp1 = c + e;
        if (tmp1 > tmp0)
            return alongHypotenuse(tmp1 - tmp0);
        if (tmp1 <= 0.0f)
            return atCorner2();
        return e >= 0.0f ? atCorner0() : e * (-e / c) + f;
    }
    if (t < 0.0f) // region 6
    {
        const float tmp0 = b + e;
        const float tmp1 = a + d;
        if (tmp1 > tmp0)
        {
            // The hypotenuse again, parametrised by t this time.
            const float numer = tmp1 - tmp0;
            const float denom = a - 2.0f * b + c;
            if (numer >= denom)
                return atCorner2();
            const float tt = numer / denom;
            return general(1.0f - tt, tt);
        }
        if (tmp1 <= 0.0f)
            return atCorner1();
        return d >= 0.0f ? atCorner0() : d * (-d / a) + f;
    }
    // Region 1.
    const float numer = c + e - b - d;
    if (numer <= 0.0f)
        return atCorner2();
    return alongHypotenuse(numer);
}
} // namespace

bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float* t)
{
    const Vector3f e1 = b - a;
    const Vector3f e2 = c - a;
    const Vector3f p = Cross(ray.m_Direction, e2);
    const float det = Dot(e1, p);
    if (!(std::fabs(det) >= kParallelEpsilon))
        return false;
    const float inv = 1.0f / det;
    const Vector3f s = ray.m_Origin - a;
    const float u = Dot(s, p) * inv;
    if (!(u >= 0.0f && u <= 1.0f))
        return false;
    const Vector3f q = Cross(s, e1);
    const float v = Dot(ray.m_Direction, q) * inv;
    if (!(v >= 0.0f && u + v <= 1.0f))
        return false;
    const float distance = Dot(e2, q) * inv;
    if (!(distance >= 0.0f))
        return false;
    *t = distance;
    return true;
}

bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    float t;
    return IntersectRayTriangle(ray, a, b, c, &t);
}

float TriangleArea3D(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return 0.5f * Magnitude(Cross(b - a, c - a));
}

bool IntersectSphereTriangle(const Sphere& sphere, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    const float sqrRadius = sphere.m_Radius * sphere.m_Radius;
    if (sqrRadius >= SqrMagnitude(b - sphere.m_Center) || sqrRadius >= SqrMagnitude(c - sphere.m_Center) ||
        sqrRadius >= SqrMagnitude(a - sphere.m_Center))
        return true;
    // Rounding can leave a tiny negative distance for a centre on the triangle.
    return sqrRadius >= std::fabs(SqrDistancePointTriangle(sphere.m_Center, a, b - a, c - a));
}

namespace
{
// Signed distances of a triangle's corners to a plane, snapped to 0 within the epsilon.
struct PlaneDistances
{
    float d0, d1, d2;

    PlaneDistances(const Vector3f& normal, float offset, const Vector3f& v0, const Vector3f& v1, const Vector3f& v2)
        : d0(Snap(Dot(normal, v0) + offset)), d1(Snap(Dot(normal, v1) + offset)), d2(Snap(Dot(normal, v2) + offset))
    {
    }
    // All corners strictly on one side: no contact with the plane.
    bool OneSide() const { return d0 * d1 > 0.0f && d0 * d2 > 0.0f; }
    bool AllZero() const { return d0 == 0.0f && d1 == 0.0f && d2 == 0.0f; }

    static float Snap(float d) { return std::fabs(d) < kParallelEpsilon ? 0.0f : d; }
};

// Where the triangle's edges from its lone corner (the one the plane separates from the other two)
// cross the other triangle's plane: as parameters on the line of intersection (lo, hi) and as points.
struct Interval
{
    float lo, hi;
    Vector3f pointLo, pointHi;
};

Interval CrossingsFromCorner(const Vector3f& lone, const Vector3f& v1, const Vector3f& v2, float pLone, float p1,
                             float p2, float dLone, float d1, float d2)
{
    Interval out;
    float k = dLone / (dLone - d1);
    out.lo = pLone + (p1 - pLone) * k;
    out.pointLo = lone + (v1 - lone) * k;
    k = dLone / (dLone - d2);
    out.hi = pLone + (p2 - pLone) * k;
    out.pointHi = lone + (v2 - lone) * k;
    return out;
}

// The lone corner is the one whose distance differs in sign from the other two (or the non-zero one
// when two lie on the plane); the caller has ruled out the all-zero case.
Interval ComputeInterval(const Vector3f v[3], const float p[3], const PlaneDistances& dist)
{
    const float d0 = dist.d0, d1 = dist.d1, d2 = dist.d2;
    if (d0 * d1 > 0.0f)
        return CrossingsFromCorner(v[2], v[0], v[1], p[2], p[0], p[1], d2, d0, d1);
    if (d0 * d2 > 0.0f)
        return CrossingsFromCorner(v[1], v[0], v[2], p[1], p[0], p[2], d1, d0, d2);
    if (d1 * d2 > 0.0f || d0 != 0.0f)
        return CrossingsFromCorner(v[0], v[1], v[2], p[0], p[1], p[2], d0, d1, d2);
    if (d1 != 0.0f)
        return CrossingsFromCorner(v[1], v[0], v[2], p[1], p[0], p[2], d1, d0, d2);
    return CrossingsFromCorner(v[2], v[0], v[1], p[2], p[0], p[1], d2, d0, d1);
}

// 2D helpers over the two axes (i0, i1) kept by the coplanar test.
struct Projection
{
    int i0, i1;

    // Whether the edge v0-v1 crosses the edge u0-u1 (Franklin Antonio's test).
    bool EdgesCross(const Vector3f& v0, const Vector3f& v1, const Vector3f& u0, const Vector3f& u1) const
    {
        const float ax = v1[i0] - v0[i0], ay = v1[i1] - v0[i1];
        const float bx = u0[i0] - u1[i0], by = u0[i1] - u1[i1];
        const float cx = v0[i0] - u0[i0], cy = v0[i1] - u0[i1];
        const float f = ay * bx - ax * by;
        const float d = by * cx - bx * cy;
        if ((f > 0.0f && d >= 0.0f && d <= f) || (f < 0.0f && d <= 0.0f && d >= f))
        {
            const float e = ax * cy - ay * cx;
            if (f > 0.0f)
                return e >= 0.0f && e <= f;
            return e <= 0.0f && e >= f;
        }
        return false;
    }
    bool EdgeCrossesTriangle(const Vector3f& v0, const Vector3f& v1, const Vector3f& u0, const Vector3f& u1,
                             const Vector3f& u2) const
    {
        return EdgesCross(v0, v1, u0, u1) || EdgesCross(v0, v1, u1, u2) || EdgesCross(v0, v1, u2, u0);
    }
    // p strictly on the same side of all three edges of u0-u1-u2.
    bool PointInTriangle(const Vector3f& p, const Vector3f& u0, const Vector3f& u1, const Vector3f& u2) const
    {
        const float d0 = SideOfEdge(p, u0, u1);
        const float d1 = SideOfEdge(p, u1, u2);
        const float d2 = SideOfEdge(p, u2, u0);
        return d0 * d1 > 0.0f && d0 * d2 > 0.0f;
    }
    float SideOfEdge(const Vector3f& p, const Vector3f& from, const Vector3f& to) const
    {
        const float a = to[i1] - from[i1];
        const float b = -(to[i0] - from[i0]);
        const float c = -a * from[i0] - b * from[i1];
        return a * p[i0] + b * p[i1] + c;
    }
};

bool CoplanarTrianglesOverlap(const Vector3f& normal, const Vector3f v[3], const Vector3f u[3])
{
    // Project onto the axis-aligned plane that drops the normal's largest component.
    const float nx = std::fabs(normal.x), ny = std::fabs(normal.y), nz = std::fabs(normal.z);
    Projection proj;
    if (nx > ny)
        proj = nx > nz ? Projection{1, 2} : Projection{0, 1};
    else
        proj = nz > ny ? Projection{0, 1} : Projection{0, 2};

    for (int i = 0; i < 3; ++i)
        if (proj.EdgeCrossesTriangle(v[i], v[(i + 1) % 3], u[0], u[1], u[2]))
            return true;
    // No edges cross: one triangle is inside the other, or they are apart.
    return proj.PointInTriangle(v[0], u[0], u[1], u[2]) || proj.PointInTriangle(u[0], v[0], v[1], v[2]);
}
} // namespace

bool IntersectTriTri(const Vector3f& a1, const Vector3f& b1, const Vector3f& c1, const Vector3f& a2,
                     const Vector3f& b2, const Vector3f& c2, Vector3f* p, Vector3f* q, bool* coplanar)
{
    *coplanar = false;
    const Vector3f v[3] = {a1, b1, c1};
    const Vector3f u[3] = {a2, b2, c2};

    const Vector3f n1 = Cross(b1 - a1, c1 - a1);
    const PlaneDistances du(n1, -Dot(n1, a1), a2, b2, c2);
    if (du.OneSide())
        return false;
    const Vector3f n2 = Cross(b2 - a2, c2 - a2);
    const PlaneDistances dv(n2, -Dot(n2, a2), a1, b1, c1);
    if (dv.OneSide())
        return false;

    // Either set all on the other's plane (also the case for a zero-area triangle, whose normal is
    // zero): decide in 2D, along the normal that has a direction.
    if (dv.AllZero() || du.AllZero())
    {
        *coplanar = true;
        return CoplanarTrianglesOverlap(SqrMagnitude(n1) >= SqrMagnitude(n2) ? n1 : n2, v, u);
    }

    // Parameters along the line of intersection, projected onto its largest axis.
    const Vector3f direction = Cross(n1, n2);
    int axis = 0;
    float largest = std::fabs(direction.x);
    if (std::fabs(direction.y) > largest)
    {
        largest = std::fabs(direction.y);
        axis = 1;
    }
    if (std::fabs(direction.z) > largest)
        axis = 2;
    const float pv[3] = {a1[axis], b1[axis], c1[axis]};
    const float pu[3] = {a2[axis], b2[axis], c2[axis]};

    Interval i1 = ComputeInterval(v, pv, dv);
    Interval i2 = ComputeInterval(u, pu, du);
    const bool swapped1 = i1.lo > i1.hi;
    if (swapped1)
    {
        std::swap(i1.lo, i1.hi);
        std::swap(i1.pointLo, i1.pointHi);
    }
    const bool swapped2 = i2.lo > i2.hi;
    if (swapped2)
    {
        std::swap(i2.lo, i2.hi);
        std::swap(i2.pointLo, i2.pointHi);
    }
    if (!(i1.hi >= i2.lo && i2.hi >= i1.lo))
        return false;

    // The overlap runs from the larger start to the smaller end.
    *p = i2.lo < i1.lo ? i1.pointLo : i2.pointLo;
    *q = i2.hi < i1.hi ? i2.pointHi : i1.pointHi;
    return true;
}
