#pragma once
// World values of hierarchy slots. Nothing is cached: each call walks the parent slots, so the
// answer always reflects the local values stored at the time. They read only the hierarchy and do
// not wait for its jobs, so they are also safe inside jobs that own it.
//
// Each level applies scale, then rotation, then translation. Rotations through a negatively scaled
// parent are mirrored (the components whose axis pair has opposite signs are negated), and a scale
// component below 1e-9 in magnitude inverts to 0 instead of an infinity.
#include "Runtime/Transform/TransformHierarchy.h"

class Matrix4x4f;

Vector3f CalculateGlobalPosition(TransformAccessReadOnly access);
Quaternionf CalculateGlobalRotation(TransformAccessReadOnly access);
// The product of every level's T·R·S, root first.
void CalculateLocalToWorldMatrix(TransformAccessReadOnly access, Matrix4x4f& out);
// The product of every level's inverse S⁻¹·Rᵀ·T⁻¹, the slot's own first.
void CalculateWorldToLocalMatrix(TransformAccessReadOnly access, Matrix4x4f& out);

// Convert world values into the space of the slot, level by level from the root down to the slot
// itself; the inverses of the walks above.
void InverseTransformPosition(TransformAccessReadOnly access, Vector3f& position);
void InverseTransformRotation(TransformAccessReadOnly access, Quaternionf& rotation);
void InverseTransformPositionAndRotation(TransformAccessReadOnly access, Vector3f& position, Quaternionf& rotation);
