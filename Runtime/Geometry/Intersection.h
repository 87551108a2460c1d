#pragma once
// Overlap and ray tests between rays, segments, planes, spheres, capsules and axis-aligned boxes.
// Stateless and allocation-free, called from culling, physics, particle and picking code on any
// thread.
//
// Whether touching counts is part of each contract: the plain forms are strict unless said
// otherwise, the ...Inclusive forms count touching as intersecting. Directions closer than 1e-6 to
// parallel never hit. A NaN anywhere in the input never reports a hit, and out-parameters are
// written only where stated.
#include <cstdint>

struct Vector2f;
struct Vector3f;
struct Plane;
struct Ray;
struct Sphere;
struct Capsule;
class AABB;
class MinMaxAABB;
class Matrix4x4f;
enum TransformType : uint8_t;

// Rays. Distances are in units of the direction's length.

// Slab test. On a hit both distances are written: tNear is negative when the origin is inside, and
// a zero direction hits exactly when the origin is inside, with tNear -infinity and tFar +infinity.
// An axis the direction does not move along counts its two faces as inside (a ray sliding along a
// face hits). On a miss nothing is written.
bool IntersectRayAABB(const Ray& ray, const AABB& box, float* tNear, float* tFar);
bool IntersectRayAABB(const Ray& ray, const AABB& box, float* tNear);
bool IntersectRayAABB(const Ray& ray, const AABB& box);

// Both hit when the origin is inside the sphere, whatever the direction. The second form writes the
// entry and exit distances on a hit (t0 negative from inside).
bool IntersectRaySphere(const Ray& ray, const Sphere& sphere);
bool IntersectRaySphere(const Ray& ray, const Sphere& sphere, float* t0, float* t1);

// Writes t when the ray is not parallel to the plane (also for a crossing behind the origin) and is
// true when t > 0.
bool IntersectRayPlane(const Ray& ray, const Plane& plane, float* t);
// As above, but only rays travelling against the normal (from the front through the plane) count;
// t is not written for the others.
bool IntersectRayPlaneOriented(const Ray& ray, const Plane& plane, float* t);

// Segments and lines.

// The point where the segment p0-p1 crosses the plane, ends included; out is left alone on a miss.
bool IntersectSegmentPlane(const Vector3f& p0, const Vector3f& p1, const Plane& plane, Vector3f* out);
// 2D: the segment a-b against the infinite line through c and e. Parallel and collinear ones miss;
// a segment ending on the line hits (the ends are widened by Vector2f::epsilon). out is written on a
// hit only.
bool IntersectLineSegmentWithLine(const Vector2f& a, const Vector2f& b, const Vector2f& c, const Vector2f& e,
                                  Vector2f& out);

// Spheres, boxes and capsules.

bool IntersectSphereSphere(const Sphere& a, const Sphere& b);
bool IntersectSphereSphereInclusive(const Sphere& a, const Sphere& b);
// Boxes whose extents sum to a negative value on some axis never intersect.
bool IntersectAABBAABB(const AABB& a, const AABB& b);
bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b);
// Touching boxes intersect; an empty box intersects nothing.
bool IntersectAABBAABB(const MinMaxAABB& a, const MinMaxAABB& b);
// The overlap of two intersecting boxes; out is left alone when they do not intersect.
bool IntersectionAABBAABB(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB* out);
bool IntersectAABBSphere(const AABB& box, const Sphere& sphere);
// box is in a local space that m maps to world space, sphere in world space; type is m's scale
// classification. Exact for rotations, uniform scale and orthogonal non-uniform scale; for a skewed
// basis a separating-axis test over the face normals, which may report touching shapes near an
// edge as intersecting but never misses an intersection.
bool IntersectTransformedAABBSphere(const AABB& box, const Matrix4x4f& m, TransformType type, const Sphere& sphere);
// Touching counts for both capsule tests.
bool IntersectCapsuleSphere(const Capsule& capsule, const Sphere& sphere);
bool IntersectCapsuleCapsule(const Capsule& a, const Capsule& b);
// Strictly inside; never when the capsule is at least as wide as the sphere.
bool IsCapsuleInsideSphere(const Capsule& capsule, const Sphere& sphere);
