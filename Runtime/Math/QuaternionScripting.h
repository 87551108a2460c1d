#pragma once
// Rotation builders as scripts reach them: the native builders plus the fallbacks scripts rely on.
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

namespace QuaternionScripting
{
// The look rotation of forward and up; when up cannot be used, the from-to rotation from +z to
// forward; a zero forward logs "Look rotation viewing vector is zero" and gives the identity.
Quaternionf LookRotation(const Vector3f& forward, const Vector3f& up);
} // namespace QuaternionScripting
