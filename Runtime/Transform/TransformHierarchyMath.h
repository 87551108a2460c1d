#pragma once
// World values of hierarchy slots. Nothing is cached: each call walks the parent slots, so the
// answer always reflects the local values stored at the time. They read only the hierarchy and do
// not wait for its jobs, so they are also safe inside jobs that own it.
//
// Each level applies scale, then rotation, then translation. Rotations through a negatively scaled
// parent are mirrored (the components whose axis pair has opposite signs are negated), and a scale
// component below 1e-9 in magnitude inverts to 0 instead of an infinity.
#include "Runtime/Transform/TransformHierarchy.h"

class Matrix3x3f;
class Matrix4x4f;

Vector3f CalculateGlobalPosition(TransformAccessReadOnly access);
Quaternionf CalculateGlobalRotation(TransformAccessReadOnly access);
// Both in one walk.
void CalculateGlobalPositionAndRotation(TransformAccessReadOnly access, Vector3f& position, Quaternionf& rotation);
// The product of every level's R·S, root first: the world rotation, scale and shear together.
void CalculateGlobalRotationAndScale(TransformAccessReadOnly access, Matrix3x3f& out);
// The world scale matrix: the world rotation's transpose times the product above. Diagonal for
// unsheared hierarchies; it carries the shear otherwise.
void CalculateGlobalScale(TransformAccessReadOnly access, Matrix3x3f& out);
// The product of every level's T·R·S, root first.
void CalculateLocalToWorldMatrix(TransformAccessReadOnly access, Matrix4x4f& out);
// The product of every level's inverse S⁻¹·Rᵀ·T⁻¹, the slot's own first.
void CalculateWorldToLocalMatrix(TransformAccessReadOnly access, Matrix4x4f& out);

// Convert world values into the space of the slot, level by level from the root down to the slot
// itself; the inverses of the walks above.
void InverseTransformPosition(TransformAccessReadOnly access, Vector3f& position);
void InverseTransformRotation(TransformAccessReadOnly access, Quaternionf& rotation);
void InverseTransformPositionAndRotation(TransformAccessReadOnly access, Vector3f& position, Quaternionf& rotation);

// Local to world through the slot itself and every parent: a point (scale, rotation and
// translation), a vector (scale and rotation) and a direction (rotation only; its length stays,
// and only the axes a parent mirrors are flipped).
Vector3f TransformPoint(TransformAccessReadOnly access, const Vector3f& point);
Vector3f TransformVector(TransformAccessReadOnly access, const Vector3f& vector);
Vector3f TransformDirection(TransformAccessReadOnly access, const Vector3f& direction);
// World to local for vectors and directions. Directions are flipped on the axes each parent
// mirrors; applyOwnScaleSign flips them on the axes of the slot's own scale too.
Vector3f InverseTransformVector(TransformAccessReadOnly access, const Vector3f& vector);
void InverseTransformVectors(TransformAccessReadOnly access, const Vector3f* in, Vector3f* out, int32_t count);
Vector3f InverseTransformDirection(TransformAccessReadOnly access, const Vector3f& direction, bool applyOwnScaleSign);
void InverseTransformDirections(TransformAccessReadOnly access, const Vector3f* in, Vector3f* out, int32_t count,
                                bool applyOwnScaleSign);
