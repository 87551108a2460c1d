#include "Runtime/Transform/TransformChangeMarks.h"

#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformTypeCalculation.h"

namespace TransformInternal
{
uint64_t GetChangeMask(ChangeMaskKind kind)
{
    return g_ChangeMaskCache[kind].load(std::memory_order_acquire);
}

Quaternionf NormalizeRotation(const Quaternionf& rotation)
{
    const float squaredLength = SqrMagnitude(rotation);
    return squaredLength > 1e-30f ? rotation / __builtin_sqrtf(squaredLength) : Quaternionf::identity;
}

bool StoreLocalPosition(TransformAccess access, const Vector3f& position)
{
    Vector3f& stored = access.hierarchy->localTransforms[access.index].position;
    const bool changed = stored != position;
    stored = position;
    return changed;
}

bool StoreLocalRotation(TransformAccess access, const Quaternionf& rotation)
{
    Quaternionf& stored = access.hierarchy->localTransforms[access.index].rotation;
    const Quaternionf normalized = NormalizeRotation(rotation);
    const bool changed = stored != normalized;
    stored = normalized;
    return changed;
}

bool StoreLocalScale(TransformAccess access, const Vector3f& scale)
{
    Vector3f& stored = access.hierarchy->localTransforms[access.index].scale;
    const bool changed = stored != scale;
    stored = scale;
    if (changed)
        OnScaleChangedCalculateTransformType(access);
    return changed;
}

void MarkChanged(TransformAccess access, uint64_t self, uint64_t descendants)
{
    TransformHierarchy& hierarchy = *access.hierarchy;
    uint64_t combined = 0;
    const uint64_t selfMarks = self & hierarchy.systemInterested[access.index];
    hierarchy.systemChanged[access.index] |= selfMarks;
    combined |= selfMarks;
    int32_t slot = hierarchy.nextIndices[access.index];
    for (uint32_t i = 1; descendants != 0 && i < hierarchy.deepChildCount[access.index];
         ++i, slot = hierarchy.nextIndices[slot])
    {
        const uint64_t marks = descendants & hierarchy.systemInterested[slot];
        hierarchy.systemChanged[slot] |= marks;
        combined |= marks;
    }
    hierarchy.combinedSystemChanged |= combined;
}
} // namespace TransformInternal
