#include "Runtime/Interfaces/IRaycast.h"

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Simd/floatNx3.h"

bool IRaycast::IntersectAny(const math::floatNx3& centres, const math::floatNx3& extents, const AABB* boxes,
                            int count)
{
    for (int i = 0; i < count; ++i)
    {
        const AABB& box = boxes[i];
        // Per lane and axis: |query centre - box centre| <= box extent + query extent. A NaN fails.
        const math::bool4 x =
            math::abs(centres.x - math::float4(box.m_Center.x)) <= math::float4(box.m_Extent.x) + extents.x;
        const math::bool4 y =
            math::abs(centres.y - math::float4(box.m_Center.y)) <= math::float4(box.m_Extent.y) + extents.y;
        const math::bool4 z =
            math::abs(centres.z - math::float4(box.m_Center.z)) <= math::float4(box.m_Extent.z) + extents.z;
        if (math::any(x & y & z))
            return true;
    }
    return false;
}
