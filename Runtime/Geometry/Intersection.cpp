#include "Runtime/Geometry/Intersection.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Capsule.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"

// The comparisons below are written as the condition for a hit, so that a NaN, which fails every
// comparison, falls out as a miss.

namespace
{
constexpr float kParallelEpsilon = 1e-6f;

// The slab method with the distances kept for the callers that want them.
bool RayAABBSlabs(const Ray& ray, const AABB& box, float& outNear, float& outFar)
{
    float tNear = -Vector3f::infinity;
    float tFar = Vector3f::infinity;
    for (int i = 0; i < 3; ++i)
    {
        const float toCenter = box.m_Center[i] - ray.m_Origin[i];
        const float extent = box.m_Extent[i];
        if (ray.m_Direction[i] == 0.0f)
        {
            // Parallel to the slab: 1/0 would give 0 * infinity for an origin on a face, so the
            // slab is decided by position alone.
            if (!(std::fabs(toCenter) <= extent))
                return false;
            continue;
        }
        const float inv = 1.0f / ray.m_Direction[i];
        const float t1 = (toCenter - extent) * inv;
        const float t2 = (toCenter + extent) * inv;
        const float lo = t1 < t2 ? t1 : t2;
        const float hi = t1 < t2 ? t2 : t1;
        // A NaN bound is taken over, so the test below fails.
        if (!(lo <= tNear))
            tNear = lo;
        if (!(hi >= tFar))
            tFar = hi;
        if (!(tNear <= tFar && tFar >= 0.0f))
            return false;
    }
    outNear = tNear;
    outFar = tFar;
    return true;
}

// The rejections shared by both ray-sphere forms; d is the centre relative to the origin.
bool RaySphereHits(const Ray& ray, const Sphere& sphere, Vector3f& d, float& proj, float& sqrRadius)
{
    d = sphere.m_Center - ray.m_Origin;
    proj = Dot(d, ray.m_Direction);
    sqrRadius = sphere.m_Radius * sphere.m_Radius;
    const float sqrDistance = Dot(d, d);
    // An origin outside with the sphere behind misses; so does a line passing farther than the radius.
    return (sqrDistance <= sqrRadius || proj >= 0.0f) && sqrDistance - proj * proj <= sqrRadius;
}
} // namespace

bool IntersectRayAABB(const Ray& ray, const AABB& box, float* tNear, float* tFar)
{
    return RayAABBSlabs(ray, box, *tNear, *tFar);
}

bool IntersectRayAABB(const Ray& ray, const AABB& box, float* tNear)
{
    float tFar;
    return RayAABBSlabs(ray, box, *tNear, tFar);
}

bool IntersectRayAABB(const Ray& ray, const AABB& box)
{
    float tNear, tFar;
    return RayAABBSlabs(ray, box, tNear, tFar);
}

bool IntersectRaySphere(const Ray& ray, const Sphere& sphere)
{
    Vector3f d;
    float proj, sqrRadius;
    return RaySphereHits(ray, sphere, d, proj, sqrRadius);
}

bool IntersectRaySphere(const Ray& ray, const Sphere& sphere, float* t0, float* t1)
{
    Vector3f d;
    float proj, sqrRadius;
    if (!RaySphereHits(ray, sphere, d, proj, sqrRadius))
        return false;
    const float halfChord = std::sqrt(sqrRadius - (Dot(d, d) - proj * proj));
    *t0 = proj - halfChord;
    *t1 = proj + halfChord;
    return true;
}

bool IntersectRayPlane(const Ray& ray, const Plane& plane, float* t)
{
    const float den = Dot(ray.m_Direction, plane.normal);
    if (!(std::fabs(den) > kParallelEpsilon))
        return false;
    *t = (-Dot(plane.normal, ray.m_Origin) - plane.d) / den;
    return *t > 0.0f;
}

bool IntersectRayPlaneOriented(const Ray& ray, const Plane& plane, float* t)
{
    const float den = Dot(ray.m_Direction, plane.normal);
    if (!(den < -kParallelEpsilon))
        return false;
    *t = (-Dot(plane.normal, ray.m_Origin) - plane.d) / den;
    return *t > 0.0f;
}

bool IntersectSegmentPlane(const Vector3f& p0, const Vector3f& p1, const Plane& plane, Vector3f* out)
{
    const Vector3f direction = p1 - p0;
    const float den = Dot(plane.normal, direction);
    if (!(std::fabs(den) > kParallelEpsilon))
        return false;
    const float t = (-Dot(plane.normal, p0) - plane.d) / den;
    if (!(t >= 0.0f && t <= 1.0f))
        return false;
    *out = p0 + direction * t;
    return true;
}

bool IntersectLineSegmentWithLine(const Vector2f& a, const Vector2f& b, const Vector2f& c, const Vector2f& e,
                                  Vector2f& out)
{
    const Vector2f d1 = b - a;
    const Vector2f d2 = e - c;
    const float den = d1.x * d2.y - d1.y * d2.x;
    if (!(std::fabs(den) > kParallelEpsilon))
        return false;
    const Vector2f toLine = c - a;
    const float t = (toLine.x * d2.y - toLine.y * d2.x) / den;
    if (!(t >= -Vector2f::epsilon && t <= 1.0f + Vector2f::epsilon))
        return false;
    out = a + d1 * t;
    return true;
}

bool IntersectSphereSphere(const Sphere& a, const Sphere& b)
{
    const float radii = a.m_Radius + b.m_Radius;
    return radii * radii > SqrMagnitude(a.m_Center - b.m_Center);
}

bool IntersectSphereSphereInclusive(const Sphere& a, const Sphere& b)
{
    const float radii = a.m_Radius + b.m_Radius;
    return radii * radii >= SqrMagnitude(a.m_Center - b.m_Center);
}

bool IntersectAABBAABB(const AABB& a, const AABB& b)
{
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(b.m_Center[i] - a.m_Center[i]) < a.m_Extent[i] + b.m_Extent[i]))
            return false;
    return true;
}

bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b)
{
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(b.m_Center[i] - a.m_Center[i]) <= a.m_Extent[i] + b.m_Extent[i]))
            return false;
    return true;
}

bool IntersectAABBAABB(const MinMaxAABB& a, const MinMaxAABB& b)
{
    for (int i = 0; i < 3; ++i)
        if (!(a.m_Min[i] <= b.m_Max[i] && b.m_Min[i] <= a.m_Max[i]))
            return false;
    return true;
}

bool IntersectionAABBAABB(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB* out)
{
    if (!IntersectAABBAABB(a, b))
        return false;
    out->m_Min = Max(a.m_Min, b.m_Min);
    out->m_Max = Min(a.m_Max, b.m_Max);
    return true;
}

bool IntersectAABBSphere(const AABB& box, const Sphere& sphere)
{
    return sphere.m_Radius * sphere.m_Radius > CalculateSqrDistance(sphere.m_Center, box);
}

bool IntersectTransformedAABBSphere(const AABB& box, const Matrix4x4f& m, TransformType type, const Sphere& sphere)
{
    if (type & kNonUniformScaleTransform)
    {
        const Vector3f worldCenter = m.MultiplyPoint3(box.m_Center);
        const Vector3f toSphere = sphere.m_Center - worldCenter;
        const float sqrRadius = sphere.m_Radius * sphere.m_Radius;
        if (sqrRadius > SqrMagnitude(toSphere))
            return true;

        const Vector3f columns[3] = {m.GetAxisX(), m.GetAxisY(), m.GetAxisZ()};
        Vector3f axes[3];
        float scales[3];
        for (int j = 0; j < 3; ++j)
        {
            scales[j] = Magnitude(columns[j]);
            axes[j] = scales[j] > 0.0f ? columns[j] / scales[j] : columns[j];
        }
        const float shear = std::max({std::fabs(Dot(axes[0], axes[1])), std::fabs(Dot(axes[1], axes[2])),
                                      std::fabs(Dot(axes[2], axes[0]))});

        // std::max(x, 0) keeps a NaN x, so NaN input falls through to a miss.
        if (shear > 1e-4f)
        {
            // A skewed basis: separate along the face normals, the columns of the inverse transpose
            // (each is perpendicular to the other two axes).
            Matrix4x4f basis;
            basis.SetBasis(axes[0], axes[1], axes[2]);
            Matrix4x4f normals;
            InvertMatrix4x4_General3D(basis.m_Data, normals.m_Data);
            normals.Transpose();
            const Vector3f faceNormals[3] = {normals.GetAxisX(), normals.GetAxisY(), normals.GetAxisZ()};
            for (int j = 0; j < 3; ++j)
            {
                const float length = Magnitude(faceNormals[j]);
                const Vector3f normal = length < Vector3f::epsilon ? Vector3f::zero : faceNormals[j] / length;
                const float separation = std::max(
                    std::fabs(Dot(normal, toSphere)) - box.m_Extent[j] * Dot(columns[j], normal), 0.0f);
                if (!(sphere.m_Radius > separation))
                    return false;
            }
            return true;
        }

        float sqrDistance = 0.0f;
        for (int j = 0; j < 3; ++j)
        {
            const float separation =
                std::max(std::fabs(Dot(axes[j], toSphere)) - box.m_Extent[j] * scales[j], 0.0f);
            sqrDistance += separation * separation;
        }
        return sqrRadius > sqrDistance;
    }

    // A rotation times a uniform scale 1/k: its inverse is k^2 times its transpose.
    const float k = (type & kUniformScaleTransform) ? 1.0f / Magnitude(m.GetAxisX()) : 1.0f;
    const Vector3f offset = sphere.m_Center - m.GetPosition();
    const Vector3f localCenter(Dot(m.GetAxisX(), offset), Dot(m.GetAxisY(), offset), Dot(m.GetAxisZ(), offset));
    return IntersectAABBSphere(box, Sphere(localCenter * (k * k), sphere.m_Radius * k));
}

bool IntersectCapsuleSphere(const Capsule& capsule, const Sphere& sphere)
{
    const Vector3f axis = capsule.m_End - capsule.m_Start;
    const float sqrLength = SqrMagnitude(axis);
    const float t =
        sqrLength >= Vector3f::epsilon ? std::clamp(Dot(sphere.m_Center - capsule.m_Start, axis) / sqrLength, 0.0f, 1.0f)
                                       : 0.0f;
    const Vector3f closest = Lerp(capsule.m_Start, capsule.m_End, t);
    const float radii = capsule.m_Radius + sphere.m_Radius;
    return radii * radii >= SqrMagnitude(sphere.m_Center - closest);
}

bool IntersectCapsuleCapsule(const Capsule& capsuleA, const Capsule& capsuleB)
{
    // Closest points of the axes P(s) = startA + s*d1 and Q(t) = startB + t*d2 over [0, 1]^2. Each
    // division runs only when its denominator exceeds the numerator it was compared with, so
    // zero-length axes never divide by zero.
    const Vector3f d1 = capsuleA.m_End - capsuleA.m_Start;
    const Vector3f d2 = capsuleB.m_End - capsuleB.m_Start;
    const Vector3f r = capsuleA.m_Start - capsuleB.m_Start;
    const float a = Dot(d1, d1);
    const float b = Dot(d1, d2);
    const float e = Dot(d2, d2);
    const float c = Dot(d1, r);
    const float f = Dot(d2, r);
    const float det = a * e - b * b;

    float s = 0.0f, t = 0.0f;
    auto edgeT0 = [&] {
        t = 0.0f;
        s = c >= 0.0f ? 0.0f : (-c >= a ? 1.0f : -c / a);
    };
    auto edgeT1 = [&] {
        t = 1.0f;
        const float bc = b - c;
        s = bc <= 0.0f ? 0.0f : (bc >= a ? 1.0f : bc / a);
    };
    auto edgeS0 = [&] {
        s = 0.0f;
        if (f <= 0.0f)
            edgeT0();
        else if (f >= e)
            edgeT1();
        else
            t = f / e;
    };
    auto edgeS1 = [&] {
        s = 1.0f;
        const float g = f + b;
        if (g <= 0.0f)
            edgeT0();
        else if (g >= e)
            edgeT1();
        else
            t = g / e;
    };

    const float sN = b * f - c * e;
    const float tN = a * f - b * c;
    if (det <= Vector3f::epsilon)
        edgeS0(); // parallel or degenerate axes
    else if (sN <= 0.0f)
        edgeS0();
    else if (sN >= det)
        edgeS1();
    else if (tN <= 0.0f)
        edgeT0();
    else if (tN >= det)
        edgeT1();
    else
    {
        s = sN / det;
        t = tN / det;
    }

    const Vector3f p = Lerp(capsuleA.m_Start, capsuleA.m_End, s);
    const Vector3f q = Lerp(capsuleB.m_Start, capsuleB.m_End, t);
    const float radii = capsuleA.m_Radius + capsuleB.m_Radius;
    return radii * radii >= SqrMagnitude(p - q);
}

bool IsCapsuleInsideSphere(const Capsule& capsule, const Sphere& sphere)
{
    if (capsule.m_Radius >= sphere.m_Radius)
        return false;
    const float room = sphere.m_Radius - capsule.m_Radius;
    return room * room > SqrMagnitude(capsule.m_Start - sphere.m_Center) &&
           room * room > SqrMagnitude(capsule.m_End - sphere.m_Center);
}
