#pragma once
// Tests against triangles given by their three corners: ray picking, sphere contacts and
// triangle-triangle overlap. Stateless and allocation-free, usable on any thread; a NaN corner never
// reports a hit.
struct Vector3f;
struct Ray;
struct Sphere;

// Moller-Trumbore; both faces hit, a ray closer than 1e-6 to the triangle's plane (by the
// determinant) misses, and a hit at the origin (t == 0) counts. t is written on a hit only.
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float* t);
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c);

float TriangleArea3D(const Vector3f& a, const Vector3f& b, const Vector3f& c);

// Touching counts. A zero-area triangle has no interior: a centre whose nearest point would lie
// inside it is found only through the corners.
bool IntersectSphereTriangle(const Sphere& sphere, const Vector3f& a, const Vector3f& b, const Vector3f& c);

// Moller's interval test. coplanar is always written. Coplanar triangles (every corner of one
// within 1e-6 of the other's plane, by the unnormalised plane equation) are decided in 2D and leave
// p and q alone; other intersecting pairs write the end points of the shared segment to p and q.
bool IntersectTriTri(const Vector3f& a1, const Vector3f& b1, const Vector3f& c1, const Vector3f& a2,
                     const Vector3f& b2, const Vector3f& c2, Vector3f* p, Vector3f* q, bool* coplanar);
