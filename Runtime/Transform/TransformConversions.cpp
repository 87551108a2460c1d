// Points, directions and vectors between a transform's local space and world space.
#include "Runtime/Transform/Transform.h"

#include <cstring>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Transform/TransformHierarchyMath.h"

Vector3f Transform::TransformPoint(const Vector3f& point) const
{
    const TransformAccess access = GetTransformAccess();
    return access.hierarchy != nullptr ? ::TransformPoint(access, point) : point;
}

Vector3f Transform::InverseTransformPoint(const Vector3f& point) const
{
    const TransformAccess access = GetTransformAccess();
    Vector3f local = point;
    if (access.hierarchy != nullptr)
        InverseTransformPosition(access, local);
    return local;
}

Vector3f Transform::TransformDirection(const Vector3f& direction) const
{
    const TransformAccess access = GetTransformAccess();
    return access.hierarchy != nullptr ? ::TransformDirection(access, direction) : direction;
}

Vector3f Transform::InverseTransformDirection(const Vector3f& direction) const
{
    const TransformAccess access = GetTransformAccess();
    return access.hierarchy != nullptr ? ::InverseTransformDirection(access, direction, false) : direction;
}

Vector3f Transform::TransformVector(const Vector3f& vector) const
{
    const TransformAccess access = GetTransformAccess();
    return access.hierarchy != nullptr ? ::TransformVector(access, vector) : vector;
}

Vector3f Transform::InverseTransformVector(const Vector3f& vector) const
{
    const TransformAccess access = GetTransformAccess();
    return access.hierarchy != nullptr ? ::InverseTransformVector(access, vector) : vector;
}

namespace
{
// Converts `count` elements (none for 0 or less) with the slot's handle; without storage every
// conversion is the identity.
template <typename Convert>
void ConvertArray(const Transform& transform, const Vector3f* in, Vector3f* out, int32_t count, Convert convert)
{
    if (count <= 0)
        return;
    const TransformAccess access = transform.GetTransformAccess();
    if (access.hierarchy != nullptr)
        convert(access);
    else if (in != out)
        memmove(out, in, sizeof(Vector3f) * static_cast<size_t>(count));
}
} // namespace

void Transform::TransformPoints(const Vector3f* in, Vector3f* out, int32_t count) const
{
    ConvertArray(*this, in, out, count,
                 [&](TransformAccess access)
                 {
                     Matrix4x4f localToWorld;
                     CalculateLocalToWorldMatrix(access, localToWorld);
                     TransformPoints3x4(localToWorld, in, out, static_cast<size_t>(count));
                 });
}

void Transform::InverseTransformPoints(const Vector3f* in, Vector3f* out, int32_t count) const
{
    ConvertArray(*this, in, out, count,
                 [&](TransformAccess access)
                 {
                     Matrix4x4f worldToLocal;
                     CalculateWorldToLocalMatrix(access, worldToLocal);
                     TransformPoints3x4(worldToLocal, in, out, static_cast<size_t>(count));
                 });
}

void Transform::TransformDirections(const Vector3f* in, Vector3f* out, int32_t count) const
{
    ConvertArray(*this, in, out, count,
                 [&](TransformAccess access)
                 {
                     for (int32_t i = 0; i < count; ++i)
                         out[i] = ::TransformDirection(access, in[i]);
                 });
}

void Transform::InverseTransformDirections(const Vector3f* in, Vector3f* out, int32_t count) const
{
    ConvertArray(*this, in, out, count,
                 [&](TransformAccess access) { ::InverseTransformDirections(access, in, out, count, false); });
}

void Transform::TransformVectors(const Vector3f* in, Vector3f* out, int32_t count) const
{
    ConvertArray(*this, in, out, count,
                 [&](TransformAccess access)
                 {
                     Matrix4x4f localToWorld;
                     CalculateLocalToWorldMatrix(access, localToWorld);
                     TransformPoints3x3(localToWorld, in, out, static_cast<size_t>(count));
                 });
}

void Transform::InverseTransformVectors(const Vector3f* in, Vector3f* out, int32_t count) const
{
    ConvertArray(*this, in, out, count,
                 [&](TransformAccess access) { ::InverseTransformVectors(access, in, out, count); });
}

Vector3f Transform::TransformPointWithLocalOffset(const Vector3f& point, const Vector3f& localOffset) const
{
    return point - TransformPoint(localOffset) + GetPosition();
}
