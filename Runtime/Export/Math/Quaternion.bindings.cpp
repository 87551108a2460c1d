#include "Runtime/Export/Math/Quaternion.bindings.h"

#include <algorithm>

#include "Runtime/Math/EulerAngles.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/QuaternionRotations.h"
#include "Runtime/Math/QuaternionScripting.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector3Rotations.h"

namespace
{
float Clamp01(float t)
{
    return std::clamp(t, 0.0f, 1.0f);
}

// static Vector3 Vector3.Slerp(Vector3 a, Vector3 b, float t) and SlerpUnclamped
void Vector3_CUSTOM_Slerp_Injected(const Vector3f& a, const Vector3f& b, float t, Vector3f& ret)
{
    ret = Slerp(a, b, Clamp01(t));
}

void Vector3_CUSTOM_SlerpUnclamped_Injected(const Vector3f& a, const Vector3f& b, float t, Vector3f& ret)
{
    ret = Slerp(a, b, t);
}

// static void Vector3.OrthoNormalize2(ref Vector3 a, ref Vector3 b)
void Vector3_CUSTOM_OrthoNormalize2(Vector3f& a, Vector3f& b)
{
    OrthoNormalize(a, b);
}

// static void Vector3.OrthoNormalize3(ref Vector3 a, ref Vector3 b, ref Vector3 c)
void Vector3_CUSTOM_OrthoNormalize3(Vector3f& a, Vector3f& b, Vector3f& c)
{
    OrthoNormalize(a, b, c);
}

// static Vector3 Vector3.RotateTowards(Vector3 current, Vector3 target, float maxRadiansDelta, float maxMagnitudeDelta)
void Vector3_CUSTOM_RotateTowards_Injected(const Vector3f& current, const Vector3f& target, float maxRadiansDelta,
                                           float maxMagnitudeDelta, Vector3f& ret)
{
    ret = RotateTowards(current, target, maxRadiansDelta, maxMagnitudeDelta);
}

// static Quaternion Quaternion.FromToRotation(Vector3 fromDirection, Vector3 toDirection)
void Quaternion_CUSTOM_FromToRotation_Injected(const Vector3f& from, const Vector3f& to, Quaternionf& ret)
{
    ret = FromToQuaternionSafe(from, to);
}

// static Quaternion Quaternion.Inverse(Quaternion rotation): the conjugate, as for a unit quaternion.
void Quaternion_CUSTOM_Inverse_Injected(const Quaternionf& rotation, Quaternionf& ret)
{
    ret = Quaternionf(-rotation.x, -rotation.y, -rotation.z, rotation.w);
}

// static Quaternion Quaternion.Slerp(Quaternion a, Quaternion b, float t), SlerpUnclamped, Lerp, LerpUnclamped
void Quaternion_CUSTOM_Slerp_Injected(const Quaternionf& a, const Quaternionf& b, float t, Quaternionf& ret)
{
    ret = Slerp(a, b, Clamp01(t));
}

void Quaternion_CUSTOM_SlerpUnclamped_Injected(const Quaternionf& a, const Quaternionf& b, float t, Quaternionf& ret)
{
    ret = Slerp(a, b, t);
}

void Quaternion_CUSTOM_Lerp_Injected(const Quaternionf& a, const Quaternionf& b, float t, Quaternionf& ret)
{
    ret = Lerp(a, b, Clamp01(t));
}

void Quaternion_CUSTOM_LerpUnclamped_Injected(const Quaternionf& a, const Quaternionf& b, float t, Quaternionf& ret)
{
    ret = Lerp(a, b, t);
}

// static Quaternion Quaternion.Internal_FromEulerRad(Vector3 euler)
void Quaternion_CUSTOM_Internal_FromEulerRad_Injected(const Vector3f& euler, Quaternionf& ret)
{
    ret = EulerToQuaternion(euler, math::kOrderZXY);
}

// static Vector3 Quaternion.Internal_ToEulerRad(Quaternion rotation): of the normalised rotation; one
// too short to normalise counts as the identity.
void Quaternion_CUSTOM_Internal_ToEulerRad_Injected(const Quaternionf& rotation, Vector3f& ret)
{
    const float length = Magnitude(rotation);
    const Quaternionf unit = length < Vector3f::epsilon ? Quaternionf::identity : rotation / length;
    ret = QuaternionToEuler(unit, math::kOrderZXY);
}

// static void Quaternion.Internal_ToAxisAngleRad(Quaternion q, out Vector3 axis, out float angle)
void Quaternion_CUSTOM_Internal_ToAxisAngleRad_Injected(const Quaternionf& q, Vector3f& axis, float& angle)
{
    QuaternionToAxisAngle(q, &axis, &angle);
}

// static Quaternion Quaternion.AngleAxis(float angle, Vector3 axis); angle in degrees.
void Quaternion_CUSTOM_AngleAxis_Injected(float angle, const Vector3f& axis, Quaternionf& ret)
{
    ret = AngleAxisToQuaternion(angle, axis);
}

// static Quaternion Quaternion.LookRotation(Vector3 forward, Vector3 upwards)
void Quaternion_CUSTOM_LookRotation_Injected(const Vector3f& forward, const Vector3f& up, Quaternionf& ret)
{
    ret = QuaternionScripting::LookRotation(forward, up);
}

const InternalCallEntry kVector3Bindings[] = {
    OXLEN_INTERNAL_CALL("OxlenEngine.Vector3::Slerp_Injected", Vector3_CUSTOM_Slerp_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.Vector3::SlerpUnclamped_Injected", Vector3_CUSTOM_SlerpUnclamped_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.Vector3::OrthoNormalize2", Vector3_CUSTOM_OrthoNormalize2),
    OXLEN_INTERNAL_CALL("OxlenEngine.Vector3::OrthoNormalize3", Vector3_CUSTOM_OrthoNormalize3),
    OXLEN_INTERNAL_CALL("OxlenEngine.Vector3::RotateTowards_Injected", Vector3_CUSTOM_RotateTowards_Injected),
};

const InternalCallEntry kQuaternionBindings[] = {
    OXLEN_INTERNAL_CALL("OxlenEngine.Quaternion::FromToRotation_Injected", Quaternion_CUSTOM_FromToRotation_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.Quaternion::Inverse_Injected", Quaternion_CUSTOM_Inverse_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.Quaternion::Slerp_Injected", Quaternion_CUSTOM_Slerp_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.Quaternion::SlerpUnclamped_Injected", Quaternion_CUSTOM_SlerpUnclamped_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.Quaternion::Lerp_Injected", Quaternion_CUSTOM_Lerp_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.Quaternion::LerpUnclamped_Injected", Quaternion_CUSTOM_LerpUnclamped_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.Quaternion::Internal_FromEulerRad_Injected",
                        Quaternion_CUSTOM_Internal_FromEulerRad_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.Quaternion::Internal_ToEulerRad_Injected",
                        Quaternion_CUSTOM_Internal_ToEulerRad_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.Quaternion::Internal_ToAxisAngleRad_Injected",
                        Quaternion_CUSTOM_Internal_ToAxisAngleRad_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.Quaternion::AngleAxis_Injected", Quaternion_CUSTOM_AngleAxis_Injected),
    OXLEN_INTERNAL_CALL("OxlenEngine.Quaternion::LookRotation_Injected", Quaternion_CUSTOM_LookRotation_Injected),
};
} // namespace

InternalCallTable GetVector3Bindings()
{
    return MakeInternalCallTable(kVector3Bindings);
}

InternalCallTable GetQuaternionBindings()
{
    return MakeInternalCallTable(kQuaternionBindings);
}
