#include "Runtime/Geometry/PlaneSetCulling.h"

#include <cmath>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/Simd/float4.h"
#include "Runtime/Math/Vector4.h"

namespace
{
// The signed distance of the box corner farthest along the normal: when even that corner is behind
// the plane, the whole box is. The packed test adds the same terms in the same order, so both give
// the same sign for every input.
bool IsBoxBehindPlane(const AABB& box, const Plane& plane)
{
    const Vector3f& n = plane.normal;
    const float distance = Dot(n, box.m_Center) + plane.d + std::fabs(n.x) * box.m_Extent.x +
                           std::fabs(n.y) * box.m_Extent.y + std::fabs(n.z) * box.m_Extent.z;
    return distance < 0.0f;
}
} // namespace

bool IntersectAABBFrustum(const AABB& box, const Plane* planes, uint32_t mask)
{
    for (int i = 0; mask != 0; ++i, mask >>= 1)
        if ((mask & 1u) && IsBoxBehindPlane(box, planes[i]))
            return false;
    return true;
}

bool IntersectAABBFrustumFull(const AABB& box, const Plane planes[6])
{
    return IntersectAABBPlaneBounds(box, planes, 6);
}

bool IntersectAABBPlaneBounds(const AABB& box, const Plane* planes, int count)
{
    for (int i = 0; i < count; ++i)
        if (IsBoxBehindPlane(box, planes[i]))
            return false;
    return true;
}

bool TestPlanesAABB(const Plane* planes, int count, const AABB& box)
{
    uint32_t mask = 0;
    if (count >= 32)
        mask = ~0u;
    else if (count > 0)
        mask = (1u << count) - 1u;
    return IntersectAABBFrustum(box, planes, mask);
}

void PrepareOptimizedPlanes(const Plane* planes, int count, math::float4* out)
{
    for (int group = 0; 4 * group < count; ++group)
    {
        float lanes[4][4]; // x, y, z, d by lane
        for (int lane = 0; lane < 4; ++lane)
        {
            const int index = 4 * group + lane < count ? 4 * group + lane : count - 1;
            lanes[0][lane] = planes[index].normal.x;
            lanes[1][lane] = planes[index].normal.y;
            lanes[2][lane] = planes[index].normal.z;
            lanes[3][lane] = planes[index].d;
        }
        for (int component = 0; component < 4; ++component)
            out[4 * group + component] = math::load(lanes[component]);
    }
}

void PrepareOptimizedPlanes(const Plane* planes, int count, math::float4* out, int)
{
    PrepareOptimizedPlanes(planes, count, out);
}

bool IntersectAABBPlaneBoundsOptimized(const AABB& box, const math::float4* packed, int count)
{
    const math::float4 cx(box.m_Center.x), cy(box.m_Center.y), cz(box.m_Center.z);
    const math::float4 ex(box.m_Extent.x), ey(box.m_Extent.y), ez(box.m_Extent.z);
    const math::float4 zero;
    for (int group = 0; 4 * group < count; ++group, packed += 4)
    {
        const math::float4 &x = packed[0], &y = packed[1], &z = packed[2], &d = packed[3];
        const math::float4 distance =
            cx * x + cy * y + cz * z + d + math::abs(x) * ex + math::abs(y) * ey + math::abs(z) * ez;
        // A compare rather than the sign bits: -0 and NaN must not cull, as in the scalar form.
        if (math::any(distance < zero))
            return false;
    }
    return true;
}

bool IntersectSpherePlaneBoundsOptimized(const math::float4& sphere, const math::float4* packed, int count)
{
    const math::float4 cx = math::swizzle<0, 0, 0, 0>(sphere);
    const math::float4 cy = math::swizzle<1, 1, 1, 1>(sphere);
    const math::float4 cz = math::swizzle<2, 2, 2, 2>(sphere);
    const math::float4 negRadius = -math::swizzle<3, 3, 3, 3>(sphere);
    for (int group = 0; 4 * group < count; ++group, packed += 4)
    {
        const math::float4 distance = packed[0] * cx + packed[1] * cy + packed[2] * cz + packed[3];
        if (math::any(distance < negRadius))
            return false;
    }
    return true;
}

float RayDistanceToFrustumOriented(const Ray& ray, const Plane* planes, int count, int& planeIndex)
{
    planeIndex = -1;
    float best = Vector3f::infinity;
    for (int i = 0; i < count; ++i)
    {
        float t;
        if (IntersectRayPlaneOriented(ray, planes[i], &t) && t < best)
        {
            best = t;
            planeIndex = i;
        }
    }
    return planeIndex < 0 ? -1.0f : best;
}

float PointDistanceToFrustum(const Vector4f& point, const Plane* planes, int count)
{
    const Vector3f p(point.x, point.y, point.z);
    bool behindAny = false;
    float closest = 0.0f; // the negative distance nearest to zero
    for (int i = 0; i < count; ++i)
    {
        const float distance = planes[i].GetDistanceToPoint(p);
        if (distance < 0.0f && (!behindAny || distance > closest))
        {
            closest = distance;
            behindAny = true;
        }
    }
    return behindAny ? -closest : 0.0f;
}
