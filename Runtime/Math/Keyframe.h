#pragma once
// KeyframeTpl<T>: one key of an animation curve (AnimationCurve.h) for T = float, Vector3f or
// Quaternionf. The layout is fixed: serialized curves and the script-facing key struct copy keys as
// raw memory (28, 68 and 88 bytes). CurveValue<T> gives the curve code per-component access, since
// slopes, weights and stepped segments are decided per component.
#include <cstdint>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

template <typename T>
struct CurveValue;

template <>
struct CurveValue<float>
{
    static constexpr int kCount = 1;
    static constexpr float Splat(float s) { return s; }
    static float Get(const float& v, int) { return v; }
    static float& Get(float& v, int) { return v; }
};

template <>
struct CurveValue<Vector3f>
{
    static constexpr int kCount = 3;
    static constexpr Vector3f Splat(float s) { return Vector3f(s, s, s); }
    static float Get(const Vector3f& v, int i) { return v[i]; }
    static float& Get(Vector3f& v, int i) { return v[i]; }
};

template <>
struct CurveValue<Quaternionf>
{
    static constexpr int kCount = 4;
    // Curve arithmetic is component-wise: zero is (0, 0, 0, 0), not the identity rotation.
    static constexpr Quaternionf Splat(float s) { return Quaternionf(s, s, s, s); }
    static float Get(const Quaternionf& q, int i) { return (&q.x)[i]; }
    static float& Get(Quaternionf& q, int i) { return (&q.x)[i]; }
};

// Bits of KeyframeTpl::weightedMode: which of the key's tangent weights are used.
enum KeyframeWeightedMode
{
    kKeyframeWeightedNone = 0,
    kKeyframeWeightedIn = 1,
    kKeyframeWeightedOut = 2,
    kKeyframeWeightedBoth = 3,
};

// The weight of an unweighted tangent: a third of the segment, where the Bezier and Hermite forms
// of a segment coincide.
inline constexpr float kDefaultKeyframeWeight = 1.0f / 3.0f;

template <typename T>
struct KeyframeTpl
{
    float time;
    T value;
    T inSlope;  // value per second arriving at the key; +-infinity makes the segment stepped
    T outSlope; // value per second leaving the key
    int32_t weightedMode;
    T inWeight;  // fraction of the preceding segment covered by the incoming tangent
    T outWeight; // fraction of the following segment covered by the outgoing tangent

    KeyframeTpl() : KeyframeTpl(0.0f, CurveValue<T>::Splat(0.0f)) {}
    KeyframeTpl(float inTime, const T& inValue)
        : time(inTime), value(inValue), inSlope(CurveValue<T>::Splat(0.0f)), outSlope(CurveValue<T>::Splat(0.0f)),
          weightedMode(kKeyframeWeightedNone), inWeight(CurveValue<T>::Splat(kDefaultKeyframeWeight)),
          outWeight(CurveValue<T>::Splat(kDefaultKeyframeWeight))
    {
    }

    // Exact float comparison of every field: a NaN field never compares equal.
    bool operator==(const KeyframeTpl& o) const
    {
        return time == o.time && value == o.value && inSlope == o.inSlope && outSlope == o.outSlope &&
               weightedMode == o.weightedMode && inWeight == o.inWeight && outWeight == o.outWeight;
    }
    bool operator!=(const KeyframeTpl& o) const { return !(*this == o); }
};

// Whether the segment lhs -> rhs takes the weighted (Bezier) form: either facing tangent uses its
// weight.
template <typename T>
bool IsWeightedSegment(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs)
{
    return (lhs.weightedMode & kKeyframeWeightedOut) != 0 || (rhs.weightedMode & kKeyframeWeightedIn) != 0;
}

static_assert(sizeof(KeyframeTpl<float>) == 28, "float keys are copied as 28-byte records");
static_assert(sizeof(KeyframeTpl<Vector3f>) == 68, "Vector3f keys are copied as 68-byte records");
static_assert(sizeof(KeyframeTpl<Quaternionf>) == 88, "Quaternionf keys are copied as 88-byte records");
