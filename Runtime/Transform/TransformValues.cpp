// The local and world values of a transform: getters, setters with their change marks, matrices,
// and the rotation helpers.
#include "Runtime/Transform/Transform.h"

#include <cmath>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Simd/QuaternionEuler.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformChangeMarks.h"
#include "Runtime/Transform/TransformHierarchyMath.h"
#include "Runtime/Transform/TransformTypeCalculation.h"

using namespace TransformInternal;

namespace
{
constexpr float kRadiansToDegrees = 57.29578f;
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kSmallestInvertibleScale = 1e-9f;

struct ChangeMasks
{
    uint64_t localT, localR, localS, globalT, globalR, globalS;
};

ChangeMasks LoadChangeMasks()
{
    return ChangeMasks{GetChangeMask(kChangeLocalT),  GetChangeMask(kChangeLocalR),  GetChangeMask(kChangeLocalS),
                       GetChangeMask(kChangeGlobalT), GetChangeMask(kChangeGlobalR), GetChangeMask(kChangeGlobalS)};
}

void Queue(TransformAccess access)
{
    TransformChangeDispatch::gTransformChangeDispatch->QueueTransformChangeIfHasChanged(access);
}

// Marks (and queues when asked) only when the stored value changed; nothing without storage.
template <typename Value>
bool StoreAndMark(TransformAccess access, bool (*store)(TransformAccess, const Value&), const Value& value,
                  uint64_t self, uint64_t descendants, bool queue)
{
    if (access.hierarchy == nullptr || !store(access, value))
        return false;
    MarkChanged(access, self, descendants);
    if (queue)
        Queue(access);
    return true;
}

TransformAccessReadOnly ParentOf(TransformAccess access)
{
    return TransformAccessReadOnly{access.hierarchy,
                                   static_cast<uint32_t>(access.hierarchy->parentIndices[access.index])};
}

// The marks of a position and rotation change; 0 for both when nothing changed.
void MarkPositionAndRotation(TransformAccess access, const ChangeMasks& masks, bool positionChanged,
                             bool rotationChanged, uint64_t extraSelf, uint64_t extraDescendants,
                             uint64_t ignoredSystems)
{
    uint64_t self = extraSelf, descendants = extraDescendants;
    if (positionChanged)
        self |= masks.localT | masks.globalT;
    if (rotationChanged)
    {
        self |= masks.localR | masks.globalR;
        descendants |= masks.globalR;
    }
    if (positionChanged || rotationChanged)
        descendants |= masks.globalT;
    if ((self | descendants) != 0)
        MarkChanged(access, self & ~ignoredSystems, descendants & ~ignoredSystems);
}
} // namespace

Vector3f Transform::GetLocalPosition() const
{
    const TransformAccess access = GetTransformAccess();
    return access.hierarchy != nullptr ? access.hierarchy->localTransforms[access.index].position : m_LocalPosition;
}

Quaternionf Transform::GetLocalRotation() const
{
    const TransformAccess access = GetTransformAccess();
    return access.hierarchy != nullptr ? access.hierarchy->localTransforms[access.index].rotation : m_LocalRotation;
}

Vector3f Transform::GetLocalScale() const
{
    const TransformAccess access = GetTransformAccess();
    return access.hierarchy != nullptr ? access.hierarchy->localTransforms[access.index].scale : m_LocalScale;
}

void Transform::GetLocalPositionAndRotation(Vector3f& position, Quaternionf& rotation) const
{
    position = GetLocalPosition();
    rotation = GetLocalRotation();
}

Vector3f Transform::GetLocalEulerAngles(math::RotationOrder order) const
{
    const Quaternionf q = GetLocalRotation();
    const math::float3 euler = math::quatToEuler(math::float4(q.x, q.y, q.z, q.w), order);
    return Vector3f(euler.x(), euler.y(), euler.z()) * kRadiansToDegrees;
}

void Transform::SetLocalEulerAngles(const Vector3f& degrees, math::RotationOrder order)
{
    const Vector3f radians = degrees * kDegreesToRadians;
    const math::float4 q = math::eulerToQuat(math::float3(radians.x, radians.y, radians.z), order);
    SetLocalRotation(Quaternionf(q.x(), q.y(), q.z(), q.w()));
}

Vector3f Transform::GetPosition() const
{
    const TransformAccess access = GetTransformAccess();
    return access.hierarchy != nullptr ? CalculateGlobalPosition(access) : Vector3f::zero;
}

Quaternionf Transform::GetRotation() const
{
    const TransformAccess access = GetTransformAccess();
    return access.hierarchy != nullptr ? CalculateGlobalRotation(access) : Quaternionf::identity;
}

void Transform::GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const
{
    const TransformAccess access = GetTransformAccess();
    position = Vector3f::zero;
    rotation = Quaternionf::identity;
    if (access.hierarchy != nullptr)
        CalculateGlobalPositionAndRotation(access, position, rotation);
}

Matrix3x3f Transform::GetWorldScale() const
{
    const TransformAccess access = GetTransformAccess();
    Matrix3x3f scale;
    if (access.hierarchy != nullptr)
        CalculateGlobalScale(access, scale);
    return scale;
}

Vector3f Transform::GetWorldScaleLossy() const
{
    const Matrix3x3f scale = GetWorldScale();
    return Vector3f(scale.Get(0, 0), scale.Get(1, 1), scale.Get(2, 2));
}

Matrix4x4f Transform::GetLocalToWorldMatrix() const
{
    Matrix4x4f matrix;
    GetLocalToWorldMatrix(matrix);
    return matrix;
}

void Transform::GetLocalToWorldMatrix(Matrix4x4f& out) const
{
    const TransformAccess access = GetTransformAccess();
    if (access.hierarchy != nullptr)
        CalculateLocalToWorldMatrix(access, out);
    else
        out.SetIdentity();
}

Matrix4x4f Transform::GetLocalToWorldMatrixNoScale() const
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    Matrix4x4f matrix;
    matrix.SetTR(position, rotation);
    return matrix;
}

Matrix4x4f Transform::GetWorldToLocalMatrix() const
{
    const TransformAccess access = GetTransformAccess();
    Matrix4x4f matrix;
    if (access.hierarchy != nullptr)
        CalculateWorldToLocalMatrix(access, matrix);
    return matrix;
}

Matrix4x4f Transform::GetWorldToLocalMatrixNoScale() const
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    Matrix4x4f matrix;
    matrix.SetTRInverse(position, rotation);
    return matrix;
}

TransformType Transform::GetTransformType() const
{
    const TransformAccess access = GetTransformAccess();
    return access.hierarchy != nullptr ? CalculateHierarchyTransformType(access) : kTransformTypeNoScale;
}

Vector3f Transform::WorldToParentPosition(TransformAccess access, const Vector3f& position) const
{
    Vector3f local = position;
    if (access.index != 0)
        InverseTransformPosition(ParentOf(access), local);
    return local;
}

Quaternionf Transform::WorldToParentRotation(TransformAccess access, const Quaternionf& rotation) const
{
    Quaternionf local = rotation;
    if (access.index != 0)
        InverseTransformRotation(ParentOf(access), local);
    return local;
}

void Transform::ApplyLocalPosition(const Vector3f& position, uint64_t extraSystems, uint64_t ignoredSystems,
                                   bool queue)
{
    const ChangeMasks masks = LoadChangeMasks();
    StoreAndMark(GetTransformAccess(), &StoreLocalPosition, position,
                 (extraSystems | masks.localT | masks.globalT) & ~ignoredSystems,
                 (extraSystems | masks.globalT) & ~ignoredSystems, queue);
}

void Transform::ApplyLocalRotation(const Quaternionf& rotation, uint64_t extraSystems, bool queue)
{
    const ChangeMasks masks = LoadChangeMasks();
    StoreAndMark(GetTransformAccess(), &StoreLocalRotation, rotation, extraSystems | masks.localR | masks.globalR,
                 extraSystems | masks.globalR | masks.globalT, queue);
}

void Transform::ApplyLocalScale(const Vector3f& scale, uint64_t extraSystems, bool queue)
{
    const ChangeMasks masks = LoadChangeMasks();
    StoreAndMark(GetTransformAccess(), &StoreLocalScale, scale, extraSystems | masks.localS | masks.globalS,
                 extraSystems | masks.globalS | masks.globalR | masks.globalT, queue);
}

void Transform::ApplyLocalPositionAndRotation(const Vector3f& position, const Quaternionf& rotation,
                                              uint64_t ignoredSystems)
{
    const TransformAccess access = GetTransformAccess();
    if (access.hierarchy == nullptr)
        return;
    const bool positionChanged = StoreLocalPosition(access, position);
    const bool rotationChanged = StoreLocalRotation(access, rotation);
    MarkPositionAndRotation(access, LoadChangeMasks(), positionChanged, rotationChanged, 0, 0, ignoredSystems);
    Queue(access);
}

void Transform::SetLocalPosition(const Vector3f& position)
{
    ApplyLocalPosition(position, 0, 0, true);
}

void Transform::SetLocalRotation(const Quaternionf& rotation)
{
    ApplyLocalRotation(rotation, 0, true);
}

void Transform::SetLocalScale(const Vector3f& scale)
{
    ApplyLocalScale(scale, 0, true);
}

void Transform::SetLocalPositionAndRotation(const Vector3f& position, const Quaternionf& rotation)
{
    ApplyLocalPositionAndRotation(position, rotation, 0);
}

void Transform::SetPosition(const Vector3f& position)
{
    const TransformAccess access = GetTransformAccess();
    if (access.hierarchy != nullptr)
        ApplyLocalPosition(WorldToParentPosition(access, position), 0, 0, true);
}

void Transform::SetRotation(const Quaternionf& rotation)
{
    const TransformAccess access = GetTransformAccess();
    if (access.hierarchy != nullptr)
        ApplyLocalRotation(WorldToParentRotation(access, rotation), 0, true);
}

void Transform::SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation)
{
    SetPositionAndRotationIgnoringSpecificSystems(position, rotation, 0);
}

void Transform::SetPositionAndRotationIgnoringSpecificSystems(const Vector3f& position, const Quaternionf& rotation,
                                                              uint64_t ignoredSystems)
{
    const TransformAccess access = GetTransformAccess();
    if (access.hierarchy == nullptr)
        return;
    Vector3f localPosition = position;
    Quaternionf localRotation = rotation;
    if (access.index != 0)
        InverseTransformPositionAndRotation(ParentOf(access), localPosition, localRotation);
    ApplyLocalPositionAndRotation(localPosition, localRotation, ignoredSystems);
}

void Transform::SetPositionWithLocalOffset(const Vector3f& position, const Vector3f& localOffset)
{
    SetPosition(TransformPointWithLocalOffset(position, localOffset));
}

void Transform::SetLocalPositionWithoutNotification(const Vector3f& position, uint64_t extraSystems)
{
    ApplyLocalPosition(position, extraSystems, 0, false);
}

void Transform::SetLocalRotationWithoutNotification(const Quaternionf& rotation, uint64_t extraSystems)
{
    ApplyLocalRotation(rotation, extraSystems, false);
}

void Transform::SetLocalScaleWithoutNotification(const Vector3f& scale, uint64_t extraSystems)
{
    ApplyLocalScale(scale, extraSystems, false);
}

void Transform::SetPositionWithoutNotification(const Vector3f& position)
{
    const TransformAccess access = GetTransformAccess();
    if (access.hierarchy != nullptr)
        ApplyLocalPosition(WorldToParentPosition(access, position), 0, 0, false);
}

void Transform::SetRotationWithoutNotification(const Quaternionf& rotation)
{
    const TransformAccess access = GetTransformAccess();
    if (access.hierarchy != nullptr)
        ApplyLocalRotation(WorldToParentRotation(access, rotation), 0, false);
}

void Transform::SetLocalPositionIgnoringSpecificSystems(const Vector3f& position, uint64_t ignoredSystems)
{
    ApplyLocalPosition(position, 0, ignoredSystems, false);
}

void Transform::QueueChanges()
{
    const TransformAccess access = GetTransformAccess();
    if (access.hierarchy != nullptr)
        Queue(access);
}

void Transform::RotateAround(const Vector3f& worldAxis, float radians)
{
    const TransformAccess access = GetTransformAccess();
    if (access.hierarchy != nullptr && ::RotateAround(access, worldAxis, radians))
        Queue(access);
}

void Transform::RotateAroundLocal(const Vector3f& axis, float radians)
{
    if (SqrMagnitude(axis) <= 0.00001f)
        return;
    const Vector3f a = Normalize(axis) * std::sin(radians * 0.5f);
    SetLocalRotation(Quaternionf(a.x, a.y, a.z, std::cos(radians * 0.5f)) * GetLocalRotation());
}

bool RotateAround(TransformAccess access, const Vector3f& worldAxis, float radians)
{
    const float squaredLength = SqrMagnitude(worldAxis);
    const Vector3f rotationVector =
        squaredLength > 1e-30f ? worldAxis * (radians / std::sqrt(squaredLength)) : Vector3f::zero;
    const float angle = Magnitude(rotationVector);
    Quaternionf turn = Quaternionf::identity;
    if (angle != 0.0f)
    {
        const Vector3f v = rotationVector * (std::sin(angle * 0.5f) / angle);
        turn = Quaternionf(v.x, v.y, v.z, std::cos(angle * 0.5f));
    }
    Quaternionf rotation = turn * CalculateGlobalRotation(access);
    if (access.index != 0)
        InverseTransformRotation(ParentOf(access), rotation);
    const ChangeMasks masks = LoadChangeMasks();
    return StoreAndMark(access, &StoreLocalRotation, rotation, masks.localR | masks.globalR,
                        masks.globalR | masks.globalT, false);
}

bool SetGlobalMatrixLossy(TransformAccess access, const Vector3f& worldPosition, const Quaternionf& worldRotation,
                          const Matrix3x3f& worldScale)
{
    const bool hasParent = access.index != 0;
    Vector3f position = worldPosition;
    Quaternionf rotation = worldRotation;
    if (hasParent)
        InverseTransformPositionAndRotation(ParentOf(access), position, rotation);
    const bool positionChanged = StoreLocalPosition(access, position);
    const bool rotationChanged = StoreLocalRotation(access, rotation);

    // What the parent's rotation and scale leave of the world scale, along the new local axes.
    Vector3f scale(worldScale.Get(0, 0), worldScale.Get(1, 1), worldScale.Get(2, 2));
    if (hasParent)
    {
        Matrix3x3f parentRotationAndScale, localRotation, remaining;
        CalculateGlobalRotationAndScale(ParentOf(access), parentRotationAndScale);
        QuaternionToMatrix(access.hierarchy->localTransforms[access.index].rotation, localRotation);
        QuaternionToMatrix(Conjugate(worldRotation), remaining);
        remaining *= parentRotationAndScale;
        remaining *= localRotation;
        for (int i = 0; i < 3; ++i)
        {
            const float d = remaining.Get(i, i);
            scale[i] = std::fabs(d) < kSmallestInvertibleScale ? 0.0f : scale[i] / d;
        }
    }
    const bool scaleChanged = StoreLocalScale(access, scale);

    const ChangeMasks masks = LoadChangeMasks();
    const uint64_t scaleSelf = scaleChanged ? masks.localS | masks.globalS : 0;
    const uint64_t scaleDescendants = scaleChanged ? masks.globalS | masks.globalR | masks.globalT : 0;
    MarkPositionAndRotation(access, masks, positionChanged, rotationChanged, scaleSelf, scaleDescendants, 0);
    return positionChanged || rotationChanged || scaleChanged;
}
