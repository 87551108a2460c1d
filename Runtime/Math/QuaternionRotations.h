#pragma once
// Rotations that look along a direction or turn one direction into another, quaternion
// interpolation, the angle between two rotations and axis-angle conversions. Angles are radians
// unless a name says degrees. Degenerate input gives the identity (and false where there is a
// result flag), never NaN.
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

class Matrix3x3f;

// The rotation whose z axis is view and whose y axis lies in the plane of view and up. A view or a
// view-up cross product shorter than 1e-5 gives the identity and false; non-finite input gives false
// and leaves m unchanged.
bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f* m);
// The same as a quaternion; false leaves q untouched.
bool LookRotationToQuaternion(const Vector3f& view, const Vector3f& up, Quaternionf* q);

// Turns unit vector from into unit vector to.
Quaternionf FromToQuaternion(const Vector3f& from, const Vector3f& to);
// The identity when either input is shorter than 1e-5; both are normalised first otherwise.
Quaternionf FromToQuaternionSafe(const Vector3f& from, const Vector3f& to);

// Spherical interpolation along the shorter arc, normalised-linear when the rotations are close
// (cosine 0.95 or more); t is not clamped.
Quaternionf Slerp(const Quaternionf& q1, const Quaternionf& q2, float t);
// Normalised linear interpolation along the shorter arc; t is not clamped. A blend of zero length
// gives the identity.
Quaternionf Lerp(const Quaternionf& q1, const Quaternionf& q2, float t);
// The rotation angle between q1 and q2.
float AngularDistance(const Quaternionf& q1, const Quaternionf& q2);

// Rotation by angleDegrees about axis (normalised here); an axis shorter than 1e-6 gives the
// identity.
Quaternionf AngleAxisToQuaternion(float angleDegrees, const Vector3f& axis);
// The axis and angle (radians) of q, normalised first (the identity when shorter than 1e-5); a
// rotation without a defined axis gives (1, 0, 0).
void QuaternionToAxisAngle(const Quaternionf& q, Vector3f* axis, float* angle);
