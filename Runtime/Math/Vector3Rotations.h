#pragma once
// Turning and interpolating direction vectors together with their lengths. Vectors too short to
// have a direction, or pointing the same way, move linearly.
#include "Runtime/Math/Vector3.h"

// Turns from toward to by at most maxRadiansDelta and changes its length by at most
// maxMagnitudeDelta.
Vector3f RotateTowards(const Vector3f& from, const Vector3f& to, float maxRadiansDelta, float maxMagnitudeDelta);
// Spherical interpolation of the directions with linear interpolation of the lengths; t is not
// clamped.
Vector3f Slerp(const Vector3f& from, const Vector3f& to, float t);
