#pragma once
// Conversions between Euler angles (radians) and quaternions or rotation matrices. Two
// quaternion-to-Euler conversions exist; they agree away from gimbal lock. This one,
// QuaternionToEuler, zeroes the first-applied angle at the lock; the vector library's
// math::quatToEuler zeroes the last-applied one.
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/RotationOrder.h"
#include "Runtime/Math/Vector3.h"

class Matrix3x3f;

Quaternionf EulerToQuaternion(const Vector3f& euler, math::RotationOrder order);
// The matrix of EulerToQuaternion(euler, kOrderZXY), written directly.
void EulerToMatrix(const Vector3f& euler, Matrix3x3f& m);
// The quaternion is used as given (not normalised); an order outside 0..5 gives (0, 0, 0).
Vector3f QuaternionToEuler(const Quaternionf& q, math::RotationOrder order);
