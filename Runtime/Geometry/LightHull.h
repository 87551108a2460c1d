#pragma once
// Polygonal hulls for shadow setup: the screen box a hull projects to, and the volume a directional
// light's shadow must cover (the camera frustum clipped to the scene, extruded towards the light).
// Hulls are polygon lists: vertices back to back plus a parallel array of 8-bit per-polygon vertex
// counts. Pure functions on caller-owned data, callable on any thread.
#include <cstdint>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/DynamicArray.h"

class Matrix4x4f;
class MinMaxAABB;
struct Plane;

// The normalised-device box of the hull transformed by m, clipped to the front of the eye (w >= 0)
// and to the near plane (z + w >= 0). Empty when the hull is wholly outside the unit cube on some
// axis; otherwise clamped to [-1, 1]. Vertices that project to NaN are ignored.
void CalcHullBounds(const Vector3f* vertices, const uint8_t* polygonSizes, uint8_t polygonCount, const Matrix4x4f& m,
                    MinMaxAABB& out);

// Appends the camera frustum (corners as GetFrustumPoints orders them) clipped to sceneBounds, and
// for each of its vertices the point where it leaves sceneBounds when moved against lightDir. Leaves
// out unchanged when nothing of the frustum lies inside the bounds, and when a clipped face would
// exceed 255 vertices (reported as an error).
void CalculateFocusedLightHull(const Vector3f frustum[8], const Vector3f& lightDir, const MinMaxAABB& sceneBounds,
                               dynamic_array<Vector3f>& out);

// Sutherland-Hodgman clip of one polygon keeping the side with signed distance >= 0 (a NaN distance
// counts as outside). Crossing points go to out and are also appended to cap (advancing *capCount).
// out needs room for min(255, count + count / 2) vertices (the most a clip can emit) and cap for
// 255 in all. Fewer than 3
// vertices yield none. A result that would exceed 255 vertices in out or in cap is refused with an
// error: nothing is emitted and *capCount is left as it was. True when vertices were emitted.
bool ClipPolysByPlane(uint8_t count, const Vector3f* in, const Plane& plane, uint8_t* outCount, Vector3f* out,
                      uint8_t* capCount, Vector3f* cap);
