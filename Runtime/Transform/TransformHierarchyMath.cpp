#include "Runtime/Transform/TransformHierarchyMath.h"

#include <cmath>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Transform/ScratchArray.h"

namespace
{
constexpr float kSmallestInvertibleScale = 1e-9f;
constexpr uint32_t kStackPathLength = 64;

Vector3f Scaled(const Vector3f& v, const Vector3f& s)
{
    return Vector3f(v.x * s.x, v.y * s.y, v.z * s.z);
}

float SafeReciprocal(float c)
{
    return std::fabs(c) < kSmallestInvertibleScale ? 0.0f : 1.0f / c;
}

Vector3f SafeReciprocal(const Vector3f& s)
{
    return Vector3f(SafeReciprocal(s.x), SafeReciprocal(s.y), SafeReciprocal(s.z));
}

// The rotation correction of a mirroring scale; its own inverse. -0.0 counts as negative.
Quaternionf FlipByScaleSign(Quaternionf r, const Vector3f& s)
{
    const bool nx = std::signbit(s.x), ny = std::signbit(s.y), nz = std::signbit(s.z);
    if (ny != nz)
        r.x = -r.x;
    if (nx != nz)
        r.y = -r.y;
    if (nx != ny)
        r.z = -r.z;
    return r;
}

void SetLevelInverse(const TransformTRS& trs, Matrix4x4f& out)
{
    Matrix3x3f rotation;
    QuaternionToMatrix(trs.rotation, rotation);
    const Vector3f inverseScale = SafeReciprocal(trs.scale);
    out.SetIdentity();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out.Get(r, c) = inverseScale[r] * rotation.Get(c, r);
    const Vector3f translation = out.MultiplyVector3(-trs.position);
    out.Get(0, 3) = translation.x;
    out.Get(1, 3) = translation.y;
    out.Get(2, 3) = translation.z;
}

// Calls visit(level, isSlotItself) for the slot's parent chain from the root down to the slot. The
// path is gathered first (on the stack when short): recursing would overflow on deep chains.
template <typename Visit>
void ForEachLevelFromRoot(const TransformHierarchy& hierarchy, uint32_t index, Visit visit)
{
    uint32_t depth = 0;
    for (int32_t i = static_cast<int32_t>(index); i != -1; i = hierarchy.parentIndices[i])
        ++depth;
    ScratchArray<int32_t, kStackPathLength> path(depth);
    uint32_t level = depth;
    for (int32_t i = static_cast<int32_t>(index); i != -1; i = hierarchy.parentIndices[i])
        path[--level] = i;
    for (uint32_t d = 0; d < depth; ++d)
        visit(hierarchy.localTransforms[path[d]], d + 1 == depth);
}

// Negates the components whose scale component is strictly negative (-0.0 is not).
Vector3f FlipByNegativeScale(Vector3f v, const Vector3f& s)
{
    for (int i = 0; i < 3; ++i)
    {
        if (s[i] < 0.0f)
            v[i] = -v[i];
    }
    return v;
}

// Scale, rotation and (for points) translation of the slot and every parent, the slot's first.
template <bool Translate>
Vector3f TransformUpwards(const TransformHierarchy& hierarchy, uint32_t index, Vector3f v)
{
    for (int32_t i = static_cast<int32_t>(index); i != -1; i = hierarchy.parentIndices[i])
    {
        const TransformTRS& level = hierarchy.localTransforms[i];
        v = RotateVectorByQuat(level.rotation, Scaled(v, level.scale));
        if (Translate)
            v += level.position;
    }
    return v;
}

void SetRotationAndScale(const TransformTRS& level, Matrix3x3f& out)
{
    QuaternionToMatrix(level.rotation, out);
    out.Scale(level.scale);
}
} // namespace

Vector3f CalculateGlobalPosition(TransformAccessReadOnly access)
{
    const TransformHierarchy& hierarchy = *access.hierarchy;
    Vector3f position = hierarchy.localTransforms[access.index].position;
    for (int32_t p = hierarchy.parentIndices[access.index]; p != -1; p = hierarchy.parentIndices[p])
    {
        const TransformTRS& parent = hierarchy.localTransforms[p];
        position = parent.position + RotateVectorByQuat(parent.rotation, Scaled(position, parent.scale));
    }
    return position;
}

Quaternionf CalculateGlobalRotation(TransformAccessReadOnly access)
{
    const TransformHierarchy& hierarchy = *access.hierarchy;
    Quaternionf rotation = hierarchy.localTransforms[access.index].rotation;
    for (int32_t p = hierarchy.parentIndices[access.index]; p != -1; p = hierarchy.parentIndices[p])
    {
        const TransformTRS& parent = hierarchy.localTransforms[p];
        rotation = parent.rotation * FlipByScaleSign(rotation, parent.scale);
    }
    return rotation;
}

void CalculateGlobalPositionAndRotation(TransformAccessReadOnly access, Vector3f& position, Quaternionf& rotation)
{
    const TransformHierarchy& hierarchy = *access.hierarchy;
    position = hierarchy.localTransforms[access.index].position;
    rotation = hierarchy.localTransforms[access.index].rotation;
    for (int32_t p = hierarchy.parentIndices[access.index]; p != -1; p = hierarchy.parentIndices[p])
    {
        const TransformTRS& parent = hierarchy.localTransforms[p];
        position = parent.position + RotateVectorByQuat(parent.rotation, Scaled(position, parent.scale));
        rotation = parent.rotation * FlipByScaleSign(rotation, parent.scale);
    }
}

void CalculateGlobalRotationAndScale(TransformAccessReadOnly access, Matrix3x3f& out)
{
    const TransformHierarchy& hierarchy = *access.hierarchy;
    SetRotationAndScale(hierarchy.localTransforms[access.index], out);
    Matrix3x3f level;
    for (int32_t p = hierarchy.parentIndices[access.index]; p != -1; p = hierarchy.parentIndices[p])
    {
        SetRotationAndScale(hierarchy.localTransforms[p], level);
        out = level *= out;
    }
}

void CalculateGlobalScale(TransformAccessReadOnly access, Matrix3x3f& out)
{
    Matrix3x3f rotationAndScale;
    CalculateGlobalRotationAndScale(access, rotationAndScale);
    // The conjugate's matrix is the transpose.
    QuaternionToMatrix(Conjugate(CalculateGlobalRotation(access)), out);
    out *= rotationAndScale;
}

void CalculateLocalToWorldMatrix(TransformAccessReadOnly access, Matrix4x4f& out)
{
    const TransformHierarchy& hierarchy = *access.hierarchy;
    const TransformTRS& own = hierarchy.localTransforms[access.index];
    out.SetTRS(own.position, own.rotation, own.scale);
    Matrix4x4f level;
    for (int32_t p = hierarchy.parentIndices[access.index]; p != -1; p = hierarchy.parentIndices[p])
    {
        const TransformTRS& parent = hierarchy.localTransforms[p];
        level.SetTRS(parent.position, parent.rotation, parent.scale);
        // Both bottom rows are (0, 0, 0, 1): the vectorised 4x4 product gives the affine one.
        MultiplyMatrices4x4(level, out, out);
    }
}

void CalculateWorldToLocalMatrix(TransformAccessReadOnly access, Matrix4x4f& out)
{
    const TransformHierarchy& hierarchy = *access.hierarchy;
    SetLevelInverse(hierarchy.localTransforms[access.index], out);
    Matrix4x4f level;
    for (int32_t p = hierarchy.parentIndices[access.index]; p != -1; p = hierarchy.parentIndices[p])
    {
        SetLevelInverse(hierarchy.localTransforms[p], level);
        MultiplyMatrices4x4(out, level, out);
    }
}

void InverseTransformPosition(TransformAccessReadOnly access, Vector3f& position)
{
    ForEachLevelFromRoot(*access.hierarchy, access.index,
                         [&](const TransformTRS& level, bool)
                         {
                             position = Scaled(RotateVectorByQuat(Conjugate(level.rotation), position - level.position),
                                               SafeReciprocal(level.scale));
                         });
}

void InverseTransformRotation(TransformAccessReadOnly access, Quaternionf& rotation)
{
    ForEachLevelFromRoot(*access.hierarchy, access.index,
                         [&](const TransformTRS& level, bool)
                         { rotation = FlipByScaleSign(Conjugate(level.rotation) * rotation, level.scale); });
}

void InverseTransformPositionAndRotation(TransformAccessReadOnly access, Vector3f& position, Quaternionf& rotation)
{
    ForEachLevelFromRoot(*access.hierarchy, access.index,
                         [&](const TransformTRS& level, bool)
                         {
                             const Quaternionf inverse = Conjugate(level.rotation);
                             position = Scaled(RotateVectorByQuat(inverse, position - level.position),
                                               SafeReciprocal(level.scale));
                             rotation = FlipByScaleSign(inverse * rotation, level.scale);
                         });
}

Vector3f TransformPoint(TransformAccessReadOnly access, const Vector3f& point)
{
    return TransformUpwards<true>(*access.hierarchy, access.index, point);
}

Vector3f TransformVector(TransformAccessReadOnly access, const Vector3f& vector)
{
    return TransformUpwards<false>(*access.hierarchy, access.index, vector);
}

Vector3f TransformDirection(TransformAccessReadOnly access, const Vector3f& direction)
{
    const TransformHierarchy& hierarchy = *access.hierarchy;
    Vector3f v = RotateVectorByQuat(hierarchy.localTransforms[access.index].rotation, direction);
    for (int32_t p = hierarchy.parentIndices[access.index]; p != -1; p = hierarchy.parentIndices[p])
    {
        const TransformTRS& parent = hierarchy.localTransforms[p];
        v = RotateVectorByQuat(parent.rotation, FlipByNegativeScale(v, parent.scale));
    }
    return v;
}

Vector3f InverseTransformVector(TransformAccessReadOnly access, const Vector3f& vector)
{
    Vector3f v = vector;
    ForEachLevelFromRoot(*access.hierarchy, access.index, [&](const TransformTRS& level, bool)
                         { v = Scaled(RotateVectorByQuat(Conjugate(level.rotation), v), SafeReciprocal(level.scale)); });
    return v;
}

void InverseTransformVectors(TransformAccessReadOnly access, const Vector3f* in, Vector3f* out, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        out[i] = InverseTransformVector(access, in[i]);
}

Vector3f InverseTransformDirection(TransformAccessReadOnly access, const Vector3f& direction, bool applyOwnScaleSign)
{
    Vector3f v = direction;
    ForEachLevelFromRoot(*access.hierarchy, access.index,
                         [&](const TransformTRS& level, bool own)
                         {
                             v = RotateVectorByQuat(Conjugate(level.rotation), v);
                             if (!own || applyOwnScaleSign)
                                 v = FlipByNegativeScale(v, level.scale);
                         });
    return v;
}

void InverseTransformDirections(TransformAccessReadOnly access, const Vector3f* in, Vector3f* out, int32_t count,
                                bool applyOwnScaleSign)
{
    for (int32_t i = 0; i < count; ++i)
        out[i] = InverseTransformDirection(access, in[i], applyOwnScaleSign);
}
