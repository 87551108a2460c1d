#pragma once
// Boxes transformed by rotations and matrices, and boxes of point sets. Pure functions usable on any
// thread.
#include <cstddef>

#include "Runtime/Geometry/AABB.h"

class Matrix4x4f;
struct Quaternionf;

// Rotates and moves box; the new half-size on axis i is Σ_j |R_ij·e_j|, so a negative input extent
// still gives a positive one.
void TransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out);
// The same with the 3x3 part and translation of m (no projective division).
void TransformAABB(const AABB& box, const Matrix4x4f& m, AABB& out);
// Through the eight transformed corners.
void TransformAABBSlow(const AABB& box, const Matrix4x4f& m, AABB& out);
void TransformAABBSlow(const MinMaxAABB& box, const Matrix4x4f& m, MinMaxAABB& out);
// The inverse of the rotate-and-move form.
void InverseTransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out);

// The box of m·(p, 1) over the points (the points as given when m is the identity within epsilon).
// No points give an unbounded box: centre zero, extent +infinity.
AABB CalculateAABBFromPositionArray(const Matrix4x4f& m, const Vector3f* points, size_t count);

// A renderer's box in its own Transform's space, from the renderer's local box, its world matrix and
// its Transform's world-to-local matrix (which differ when scale is removed or a root bone drives
// the renderer). A local box of zero extent gives AABB::zero and false.
bool CalculateLocalAABB(const AABB& rendererLocalAABB, const Matrix4x4f& rendererLocalToWorld,
                        const Matrix4x4f& transformWorldToLocal, AABB* out);
