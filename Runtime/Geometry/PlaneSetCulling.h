#pragma once
// Culling against convex plane sets (camera frusta, shadow-caster volumes): is a box or sphere
// entirely behind at least one plane? Plane normals point into the kept volume. Stateless and
// allocation-free, called from the culling jobs on any thread.
//
// Every box test keeps a box whose most-inside corner lies exactly on a plane, and a NaN distance
// never culls, so the answer errs on the side of drawing. None of them reports "fully inside".
#include <cstdint>

struct Plane;
struct Ray;
struct Vector4f;
class AABB;
namespace math
{
struct float4;
}

// Planes whose bit is set in mask, in index order; true for mask 0 (planes may then be null).
bool IntersectAABBFrustum(const AABB& box, const Plane* planes, uint32_t mask);
bool IntersectAABBFrustumFull(const AABB& box, const Plane planes[6]);
// Planes 0 .. count-1; true for count < 1.
bool IntersectAABBPlaneBounds(const AABB& box, const Plane* planes, int count);
// IntersectAABBFrustum over the first count planes, at most 32 of them; true for count < 1.
bool TestPlanesAABB(const Plane* planes, int count, const AABB& box);

// The packed form of a plane set for the four-at-a-time tests: per group of four planes one float4
// each of the x, y and z components of the normals and of the offsets. out needs
// 4 * ((count + 3) / 4) elements; the lanes past the last plane repeat it, so they never change a
// result. Nothing is written for count < 1.
void PrepareOptimizedPlanes(const Plane* planes, int count, math::float4* out);
// The same; the trailing argument has no effect.
void PrepareOptimizedPlanes(const Plane* planes, int count, math::float4* out, int);
// IntersectAABBPlaneBounds over packed planes, with the same result bit for bit.
bool IntersectAABBPlaneBoundsOptimized(const AABB& box, const math::float4* packed, int count);
// sphere: the centre in xyz, the radius in w. False when the centre is more than the radius behind
// some plane; true for count < 1.
bool IntersectSpherePlaneBoundsOptimized(const math::float4& sphere, const math::float4* packed, int count);

// The nearest plane the ray crosses from its front side (the first one on ties): its distance and
// index, or -1 with planeIndex -1 when it crosses none. From inside a frustum that is the plane the
// ray leaves through.
float RayDistanceToFrustumOriented(const Ray& ray, const Plane* planes, int count, int& planeIndex);
// How far the point (xyz of point) is behind the plane it is least behind, or 0 when it is behind
// none (inside, or count < 1).
float PointDistanceToFrustum(const Vector4f& point, const Plane* planes, int count);
