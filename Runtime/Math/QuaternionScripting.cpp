#include "Runtime/Math/QuaternionScripting.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/QuaternionRotations.h"

namespace QuaternionScripting
{
Quaternionf LookRotation(const Vector3f& forward, const Vector3f& up)
{
    Quaternionf q = Quaternionf::identity;
    if (LookRotationToQuaternion(forward, up, &q))
        return q;
    const float length = Magnitude(forward);
    if (length > Vector3f::epsilon)
        return FromToQuaternion(Vector3f::zAxis, forward / length);
    // Reported at the script binding's source position, which is what script authors see.
    DebugStringToFile("Look rotation viewing vector is zero", "./Runtime/Math/MathScripting", 85, -1, kLogModeLog);
    return Quaternionf::identity;
}
} // namespace QuaternionScripting
