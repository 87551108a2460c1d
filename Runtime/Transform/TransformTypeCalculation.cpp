#include "Runtime/Transform/TransformTypeCalculation.h"

#include <cmath>

namespace
{
constexpr float kScaleTolerance = 0.0001f;

bool Differ(float a, float b)
{
    return std::fabs(a - b) > kScaleTolerance;
}
} // namespace

uint8_t CalculateTransformType(TransformAccessReadOnly access)
{
    const Vector3f& s = access.hierarchy->localTransforms[access.index].scale;
    const bool negative = (std::signbit(s.x) != std::signbit(s.y)) != std::signbit(s.z);
    if (negative)
        return kTransformTypeNonUniformScale | kTransformTypeOddNegativeScale;
    if (Differ(s.x, s.y) || Differ(s.y, s.z) || Differ(s.z, s.x))
        return kTransformTypeNonUniformScale;
    if (Differ(s.x, 1.0f) && Differ(s.y, 1.0f) && Differ(s.z, 1.0f))
        return kTransformTypeUniformScale;
    return kTransformTypeNoScale;
}

void OnScaleChangedCalculateTransformType(TransformAccess access)
{
    access.hierarchy->transformTypes[access.index] = CalculateTransformType(access);
}

TransformType CalculateHierarchyTransformType(TransformAccessReadOnly access)
{
    const TransformHierarchy& hierarchy = *access.hierarchy;
    uint32_t type = hierarchy.transformTypes[access.index];
    for (int32_t p = hierarchy.parentIndices[access.index]; p != -1; p = hierarchy.parentIndices[p])
    {
        const uint32_t parentType = hierarchy.transformTypes[p];
        type = ((type | parentType) & ~uint32_t(kTransformTypeOddNegativeScale)) |
               ((type ^ parentType) & kTransformTypeOddNegativeScale);
    }
    if (type & kTransformTypeNonUniformScale)
        type &= ~uint32_t(kTransformTypeUniformScale);
    return static_cast<TransformType>(type);
}
