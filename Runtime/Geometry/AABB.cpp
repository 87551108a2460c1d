#include "Runtime/Geometry/AABB.h"

#include <algorithm>
#include <cmath>

bool AABB::IsInside(const Vector3f& p) const
{
    for (int i = 0; i < 3; ++i)
        if (p[i] < m_Center[i] - m_Extent[i] || p[i] > m_Center[i] + m_Extent[i])
            return false;
    return true;
}

void AABB::CalculateVertices(Vector3f out[8]) const
{
    for (int i = 0; i < 8; ++i)
        out[i] = Vector3f(i & 1 ? m_Center.x + m_Extent.x : m_Center.x - m_Extent.x,
                          i & 2 ? m_Center.y + m_Extent.y : m_Center.y - m_Extent.y,
                          i & 4 ? m_Center.z + m_Extent.z : m_Center.z - m_Extent.z);
}

bool MinMaxAABB::IsInside(const Vector3f& p) const
{
    for (int i = 0; i < 3; ++i)
        if (!(m_Min[i] <= p[i] && p[i] <= m_Max[i]))
            return false;
    return true;
}

void CalculateClosestPoint(const Vector3f& p, const AABB& box, Vector3f& outPoint, float& outSqrDistance)
{
    Vector3f d = p - box.m_Center;
    float sqrDistance = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        const float extent = box.m_Extent[i];
        if (d[i] < -extent)
        {
            sqrDistance += (d[i] + extent) * (d[i] + extent);
            d[i] = -extent;
        }
        else if (d[i] > extent)
        {
            sqrDistance += (d[i] - extent) * (d[i] - extent);
            d[i] = extent;
        }
    }
    // Inside, the point is handed back untouched rather than rebuilt from the centre, which could
    // round it.
    if (sqrDistance == 0.0f)
    {
        outPoint = p;
        outSqrDistance = 0.0f;
        return;
    }
    outPoint = box.m_Center + d;
    outSqrDistance = sqrDistance;
}

float CalculateSqrDistance(const Vector3f& p, const AABB& box)
{
    float sqrDistance = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        // std::max keeps a NaN first argument, so a NaN point is not taken as inside.
        const float outside = std::max(std::fabs(p[i] - box.m_Center[i]) - box.m_Extent[i], 0.0f);
        sqrDistance += outside * outside;
    }
    return sqrDistance;
}

bool IsContainedInAABB(const AABB& inner, const AABB& outer)
{
    const Vector3f innerMin = inner.GetMin(), innerMax = inner.GetMax();
    const Vector3f outerMin = outer.GetMin(), outerMax = outer.GetMax();
    for (int i = 0; i < 3; ++i)
        if (innerMax[i] > outerMax[i] || innerMin[i] < outerMin[i])
            return false;
    return true;
}
