#include "Runtime/Geometry/AABBUtility.h"

#include <cmath>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

namespace
{
// Σ_j |m_ij·e_j| for each row i of the 3x3 part, whose element (i, j) is at m[i + stride·j].
Vector3f TransformExtent(const float* m, int stride, const Vector3f& e)
{
    Vector3f out;
    for (int i = 0; i < 3; ++i)
        out[i] = std::fabs(m[i] * e.x) + std::fabs(m[i + stride] * e.y) + std::fabs(m[i + 2 * stride] * e.z);
    return out;
}
} // namespace

void TransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out)
{
    Matrix3x3f r;
    QuaternionToMatrix(rotation, r);
    const Vector3f extent = TransformExtent(r.m_Data, 3, box.m_Extent);
    out.m_Center = r.MultiplyVector3(box.m_Center) + position;
    out.m_Extent = extent;
}

void TransformAABB(const AABB& box, const Matrix4x4f& m, AABB& out)
{
    const Vector3f extent = TransformExtent(m.m_Data, 4, box.m_Extent);
    out.m_Center = m.MultiplyPoint3(box.m_Center);
    out.m_Extent = extent;
}

void TransformAABBSlow(const AABB& box, const Matrix4x4f& m, AABB& out)
{
    Vector3f corners[8];
    box.CalculateVertices(corners);
    MinMaxAABB bounds;
    for (const Vector3f& corner : corners)
        bounds.Encapsulate(m.MultiplyPoint3(corner));
    out.m_Center = (bounds.m_Min + bounds.m_Max) * 0.5f;
    out.m_Extent = (bounds.m_Max - bounds.m_Min) * 0.5f;
}

void TransformAABBSlow(const MinMaxAABB& box, const Matrix4x4f& m, MinMaxAABB& out)
{
    MinMaxAABB bounds;
    for (int i = 0; i < 8; ++i)
    {
        const Vector3f corner(i & 1 ? box.m_Max.x : box.m_Min.x, i & 2 ? box.m_Max.y : box.m_Min.y,
                              i & 4 ? box.m_Max.z : box.m_Min.z);
        bounds.Encapsulate(m.MultiplyPoint3(corner));
    }
    out = bounds;
}

void InverseTransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out)
{
    Matrix3x3f r;
    QuaternionToMatrix(Conjugate(rotation), r);
    const Vector3f extent = TransformExtent(r.m_Data, 3, box.m_Extent);
    out.m_Center = r.MultiplyVector3(box.m_Center - position);
    out.m_Extent = extent;
}

AABB CalculateAABBFromPositionArray(const Matrix4x4f& m, const Vector3f* points, size_t count)
{
    if (points == nullptr || count == 0)
        return AABB(Vector3f::zero, Vector3f::infinityVec);
    MinMaxAABB bounds;
    if (m.IsIdentity(Vector3f::epsilon))
        for (size_t i = 0; i < count; ++i)
            bounds.Encapsulate(points[i]);
    else
        for (size_t i = 0; i < count; ++i)
            bounds.Encapsulate(m.MultiplyPoint3(points[i]));
    return AABB((bounds.m_Max + bounds.m_Min) * 0.5f, (bounds.m_Max - bounds.m_Min) * 0.5f);
}

bool CalculateLocalAABB(const AABB& rendererLocalAABB, const Matrix4x4f& rendererLocalToWorld,
                        const Matrix4x4f& transformWorldToLocal, AABB* out)
{
    if (rendererLocalAABB.m_Extent == Vector3f::zero)
    {
        *out = AABB::zero;
        return false;
    }
    Matrix4x4f rendererToTransform;
    MultiplyMatrices4x4(transformWorldToLocal, rendererLocalToWorld, rendererToTransform);
    TransformAABB(rendererLocalAABB, rendererToTransform, *out);
    return true;
}
