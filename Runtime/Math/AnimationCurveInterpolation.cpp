#include "Runtime/Math/AnimationCurveInterpolation.h"

#include <cmath>
#include <type_traits>

namespace
{
// Real cube root of a non-negative x: the logarithm in single precision, the division and the
// exponential in double, so that roots reproduce bit for bit across platforms.
float CubeRoot(float x)
{
    return static_cast<float>(std::exp(static_cast<double>(std::log(x)) / 3.0));
}

float SignedCubeRoot(float x)
{
    return x < 0.0f ? -CubeRoot(-x) : CubeRoot(x);
}

bool IsInUnitRange(float s)
{
    return s >= 0.0f && s <= 1.0f;
}

enum StepKind
{
    kNotStepped,
    kStepHoldLeft,
    kStepTakeRight,
};

StepKind StepOf(float outSlope, float inSlope)
{
    const float inf = Vector3f::infinity;
    if (outSlope == inf || inSlope == inf)
        return kStepHoldLeft;
    if (outSlope == -inf || inSlope == -inf)
        return kStepTakeRight;
    return kNotStepped;
}

// The step decision of component c of the segment lhs -> rhs.
template <typename T>
StepKind SegmentStep(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, int c)
{
    using V = CurveValue<T>;
    if constexpr (std::is_same_v<T, Quaternionf>)
    {
        (void)c;
        StepKind step = kNotStepped;
        for (int i = 0; i < V::kCount; ++i)
        {
            const StepKind s = StepOf(V::Get(lhs.outSlope, i), V::Get(rhs.inSlope, i));
            if (s == kStepHoldLeft)
                return kStepHoldLeft;
            if (s == kStepTakeRight)
                step = kStepTakeRight;
        }
        return step;
    }
    else
    {
        return StepOf(V::Get(lhs.outSlope, c), V::Get(rhs.inSlope, c));
    }
}
} // namespace

float BezierExtractU(float t, float p1x, float p2x)
{
    const float a = 3.0f * p1x - 3.0f * p2x + 1.0f;
    const float b = 3.0f * p2x - 6.0f * p1x;
    const float c = 3.0f * p1x;
    const float fallback = t < 0.5f ? 0.0f : 1.0f;

    if (std::fabs(a) > 0.001f)
    {
        // Cardano's form of a s^3 + b s^2 + c s - t = 0.
        const float p = -b / (3.0f * a);
        const float q = p * p * p + (b * c + 3.0f * a * t) / (6.0f * a * a);
        const float r = c / (3.0f * a);
        const float d = r - p * p;
        const float disc = q * q + d * d * d;
        if (disc < 0.0f)
        {
            // Three real roots on a circle of radius 2R around p.
            const float phi = std::atan2(std::sqrt(-disc), q) / 3.0f;
            const float radius2 = 2.0f * CubeRoot(std::sqrt(q * q - disc));
            const float candidates[] = {p + radius2 * std::cos(phi), p + radius2 * std::cos(phi + 2.0943952f),
                                        p + radius2 * std::cos(phi - 2.0943952f)};
            for (float s : candidates)
            {
                if (IsInUnitRange(s))
                    return s;
            }
            return fallback;
        }
        const float sigma = std::sqrt(disc);
        const float s = p + SignedCubeRoot(q + sigma) + SignedCubeRoot(q - sigma);
        return IsInUnitRange(s) ? s : fallback;
    }
    if (std::fabs(b) > 0.001f)
    {
        const float sigma = std::sqrt(c * c + 4.0f * b * t);
        const float s0 = (-c - sigma) / (2.0f * b);
        if (IsInUnitRange(s0))
            return s0;
        const float s1 = (sigma - c) / (2.0f * b);
        return IsInUnitRange(s1) ? s1 : fallback;
    }
    return std::fabs(c) > 0.001f ? t / c : 0.0f;
}

float BezierInterpolate(float s, float p0, float p1, float p2, float p3)
{
    const float r = 1.0f - s;
    return s * s * s * p3 + 3.0f * s * s * r * p2 + 3.0f * s * r * r * p1 + r * r * r * p0;
}

template <typename T>
T HermiteInterpolate(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, float time)
{
    const float dx = rhs.time - lhs.time;
    if (dx == 0.0f)
        return lhs.value;
    const float u = (time - lhs.time) / dx;
    const float u2 = u * u;
    const float u3 = u2 * u;
    const T m0 = lhs.outSlope * dx;
    const T m1 = rhs.inSlope * dx;
    return lhs.value * (2.0f * u3 - 3.0f * u2 + 1.0f) + m0 * (u3 - 2.0f * u2 + u) +
           rhs.value * (3.0f * u2 - 2.0f * u3) + m1 * (u3 - u2);
}

template <typename T>
T BezierInterpolate(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, float time)
{
    using V = CurveValue<T>;
    const float dx = rhs.time - lhs.time;
    if (dx == 0.0f)
        return lhs.value;
    const float u = (time - lhs.time) / dx;
    const bool outWeighted = (lhs.weightedMode & kKeyframeWeightedOut) != 0;
    const bool inWeighted = (rhs.weightedMode & kKeyframeWeightedIn) != 0;
    T result = lhs.value;
    for (int c = 0; c < V::kCount; ++c)
    {
        const float w1 = outWeighted ? V::Get(lhs.outWeight, c) : kDefaultKeyframeWeight;
        const float w2 = inWeighted ? V::Get(rhs.inWeight, c) : kDefaultKeyframeWeight;
        const float v1 = V::Get(lhs.value, c);
        const float v2 = V::Get(rhs.value, c);
        const float s = BezierExtractU(u, w1, 1.0f - w2);
        V::Get(result, c) =
            BezierInterpolate(s, v1, v1 + V::Get(lhs.outSlope, c) * dx * w1, v2 - V::Get(rhs.inSlope, c) * dx * w2, v2);
    }
    return result;
}

template <typename T>
void SetupStepped(T coeff[4], const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs)
{
    using V = CurveValue<T>;
    for (int c = 0; c < V::kCount; ++c)
    {
        const StepKind step = SegmentStep(lhs, rhs, c);
        if (step == kNotStepped)
            continue;
        V::Get(coeff[0], c) = 0.0f;
        V::Get(coeff[1], c) = 0.0f;
        V::Get(coeff[2], c) = 0.0f;
        V::Get(coeff[3], c) = V::Get(step == kStepHoldLeft ? lhs.value : rhs.value, c);
    }
}

template <typename T>
void ApplySteppedValue(T& value, const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs)
{
    using V = CurveValue<T>;
    for (int c = 0; c < V::kCount; ++c)
    {
        const StepKind step = SegmentStep(lhs, rhs, c);
        if (step != kNotStepped)
            V::Get(value, c) = V::Get(step == kStepHoldLeft ? lhs.value : rhs.value, c);
    }
}

#define OXLEN_INSTANTIATE_CURVE_INTERPOLATION(T)                                                                       \
    template T HermiteInterpolate<T>(const KeyframeTpl<T>&, const KeyframeTpl<T>&, float);                             \
    template T BezierInterpolate<T>(const KeyframeTpl<T>&, const KeyframeTpl<T>&, float);                              \
    template void SetupStepped<T>(T[4], const KeyframeTpl<T>&, const KeyframeTpl<T>&);                                 \
    template void ApplySteppedValue<T>(T&, const KeyframeTpl<T>&, const KeyframeTpl<T>&);
OXLEN_INSTANTIATE_CURVE_INTERPOLATION(float)
OXLEN_INSTANTIATE_CURVE_INTERPOLATION(Vector3f)
OXLEN_INSTANTIATE_CURVE_INTERPOLATION(Quaternionf)
