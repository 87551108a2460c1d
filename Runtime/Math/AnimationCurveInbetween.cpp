#include "Runtime/Math/AnimationCurveInbetween.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Math/AnimationCurveInterpolation.h"
#include "Runtime/Math/Vector2.h"

namespace
{
constexpr float kInfinity = Vector3f::infinity;

// How far outside [0, 1] the split position may lie and still count as inside the segment.
constexpr float kSegmentSlack = 0.00001f;

// Below this duration the Hermite derivative is not computed: the slope of a key that close to its
// neighbour is taken as this very steep finite value instead.
constexpr float kMinSlopeDuration = 1.7453293e-7f;
constexpr float kSteepSlope = 5729578.0f;

// AddInbetweenKey adds nothing closer than this to a key of the segment.
constexpr float kMinKeyDistance = 0.000002f;

template <typename T>
using Value = CurveValue<T>;

template <typename T>
bool IsFlatSegment(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs)
{
    for (int c = 0; c < Value<T>::kCount; ++c)
    {
        if (Value<T>::Get(lhs.value, c) != Value<T>::Get(rhs.value, c) || Value<T>::Get(lhs.outSlope, c) != 0.0f ||
            Value<T>::Get(rhs.inSlope, c) != 0.0f)
            return false;
    }
    return true;
}

// The Bezier parameter whose time is u, for the time polynomial with inner control times p1, p2.
// The closed-form solve works in single precision and can be off by several thousandths where the
// time cubic is nearly quadratic; the split must happen exactly at u, or both halves drift from
// the original shape. A few Newton steps, each kept only if it gets closer, polish it.
float SplitParameter(float u, float p1, float p2)
{
    const auto time = [p1, p2](double s)
    {
        const double r = 1.0 - s;
        return 3.0 * r * r * s * p1 + 3.0 * r * s * s * p2 + s * s * s;
    };
    double s = BezierExtractU(u, p1, p2);
    double error = time(s) - u;
    for (int i = 0; i < 3 && error != 0.0; ++i)
    {
        const double r = 1.0 - s;
        const double slope = 3.0 * (r * r * p1 + 2.0 * r * s * (p2 - p1) + s * s * (1.0 - p2));
        if (!(slope > 0.0))
            break;
        const double next = std::clamp(s - error / slope, 0.0, 1.0);
        const double nextError = time(next) - u;
        if (!(std::fabs(nextError) < std::fabs(error)))
            break;
        s = next;
        error = nextError;
    }
    return static_cast<float>(s);
}

// The flat key replacing a split outside the segment, or false when `u` lies inside it. A NaN
// position (a time on a zero-length segment, or a NaN time) holds the left value, as evaluation
// does on zero-length segments.
template <typename T>
bool OutsideSegmentKey(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, float time, float u, KeyframeTpl<T>& out)
{
    if (!(u >= -kSegmentSlack))
    {
        out = KeyframeTpl<T>(time, lhs.value);
        return true;
    }
    if (u > 1.0f + kSegmentSlack)
    {
        out = KeyframeTpl<T>(time, rhs.value);
        return true;
    }
    return false;
}
} // namespace

template <typename T>
void HermiteCalculateInbetweenKey(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, float time, KeyframeTpl<T>& out)
{
    if (IsFlatSegment(lhs, rhs))
    {
        out = KeyframeTpl<T>(time, lhs.value);
        return;
    }
    const float dx = rhs.time - lhs.time;
    const float u = (time - lhs.time) / dx;
    if (OutsideSegmentKey(lhs, rhs, time, u, out))
        return;

    const float u2 = u * u;
    const float u3 = u2 * u;
    for (int c = 0; c < Value<T>::kCount; ++c)
    {
        const float y0 = Value<T>::Get(lhs.value, c);
        const float y1 = Value<T>::Get(rhs.value, c);
        const float outSlope = Value<T>::Get(lhs.outSlope, c);
        const float inSlope = Value<T>::Get(rhs.inSlope, c);
        const float m0 = dx * outSlope;
        const float m1 = dx * inSlope;
        float slope = kSteepSlope;
        if (dx > kMinSlopeDuration)
            slope = (y0 * (6.0f * u2 - 6.0f * u) + m0 * (3.0f * u2 - 4.0f * u + 1.0f) + m1 * (3.0f * u2 - 2.0f * u) +
                     y1 * (6.0f * u - 6.0f * u2)) /
                    dx;
        // A stepped segment stays stepped on both sides of the new key.
        if (inSlope == -kInfinity || outSlope == -kInfinity)
            slope = -kInfinity;
        if (inSlope == kInfinity || outSlope == kInfinity)
            slope = kInfinity;
        Value<T>::Get(out.inSlope, c) = slope;
        Value<T>::Get(out.outSlope, c) = slope;
        Value<T>::Get(out.value, c) = (2.0f * u3 - 3.0f * u2 + 1.0f) * y0 + (u3 - 2.0f * u2 + u) * m0 +
                                      (3.0f * u2 - 2.0f * u3) * y1 + (u3 - u2) * m1;
    }
    out.time = time;
    ApplySteppedValue(out.value, lhs, rhs);
}

template <typename T>
void BezierSplit(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, float time, KeyframeTpl<T>& out, T& leftWeight,
                 T& rightWeight)
{
    const float dx = rhs.time - lhs.time;
    const float u = (time - lhs.time) / dx;
    const bool outWeighted = (lhs.weightedMode & kKeyframeWeightedOut) != 0;
    const bool inWeighted = (rhs.weightedMode & kKeyframeWeightedIn) != 0;
    for (int c = 0; c < Value<T>::kCount; ++c)
    {
        const float w0 = outWeighted ? Value<T>::Get(lhs.outWeight, c) : kDefaultKeyframeWeight;
        const float w1 = inWeighted ? Value<T>::Get(rhs.inWeight, c) : kDefaultKeyframeWeight;
        const float y0 = Value<T>::Get(lhs.value, c);
        const float y1 = Value<T>::Get(rhs.value, c);
        const float outTangent = Value<T>::Get(lhs.outSlope, c) * dx;
        const float inTangent = Value<T>::Get(rhs.inSlope, c) * dx;

        float value, inWeight, outWeight, slope, newLeft, newRight;
        if (outTangent == kInfinity || inTangent == kInfinity || outTangent == -kInfinity || inTangent == -kInfinity)
        {
            // Stepped: infinite control points have no split. Both halves keep the step, with the
            // value the step takes (+infinity holds the left value and wins over -infinity).
            const bool holdLeft = outTangent == kInfinity || inTangent == kInfinity;
            value = holdLeft ? y0 : y1;
            slope = holdLeft ? kInfinity : -kInfinity;
            inWeight = outWeight = newLeft = newRight = 0.0f;
        }
        else
        {
            const Vector2f p0(0.0f, y0);
            const Vector2f p1(w0, y0 + outTangent * w0);
            const Vector2f p2(1.0f - w1, y1 - inTangent * w1);
            const Vector2f p3(1.0f, y1);
            const float s = SplitParameter(u, w0, 1.0f - w1);
            const float r = 1.0f - s;
            const Vector2f q0 = p0 * r + p1 * s;
            const Vector2f q1 = p1 * r + p2 * s;
            const Vector2f q2 = p2 * r + p3 * s;
            const Vector2f r1 = q0 * r + q1 * s;
            const Vector2f r2 = q1 * r + q2 * s;
            const Vector2f split = r1 * r + r2 * s;
            value = split.y;
            inWeight = (u - r1.x) / u;
            outWeight = (r2.x - u) / (1.0f - u);
            slope = (r2.y - r1.y) / (r2.x - r1.x);
            newLeft = q0.x / u;
            newRight = (1.0f - q2.x) / (1.0f - u);
        }
        Value<T>::Get(out.value, c) = value;
        Value<T>::Get(out.inWeight, c) = inWeight;
        Value<T>::Get(out.outWeight, c) = outWeight;
        Value<T>::Get(out.inSlope, c) = slope / dx;
        Value<T>::Get(out.outSlope, c) = slope / dx;
        Value<T>::Get(leftWeight, c) = newLeft;
        Value<T>::Get(rightWeight, c) = newRight;
    }
    out.time = time;
    out.weightedMode = kKeyframeWeightedBoth;
}

template <typename T>
void BezierCalculateInbetweenKey(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, float time, KeyframeTpl<T>& out,
                                 KeyframeTpl<T>& newLhs, KeyframeTpl<T>& newRhs)
{
    newLhs = lhs;
    newRhs = rhs;
    if (IsFlatSegment(lhs, rhs))
    {
        // lhs's weight bits and weights are kept; its incoming slope faces another segment and
        // would bend the flat half (lhs, out).
        out = lhs;
        out.time = time;
        out.inSlope = Value<T>::Splat(0.0f);
        return;
    }
    const float u = (time - lhs.time) / (rhs.time - lhs.time);
    if (OutsideSegmentKey(lhs, rhs, time, u, out))
        return;

    T leftWeight, rightWeight;
    BezierSplit(lhs, rhs, time, out, leftWeight, rightWeight);
    newLhs.weightedMode |= kKeyframeWeightedOut;
    newLhs.outWeight = leftWeight;
    newRhs.weightedMode |= kKeyframeWeightedIn;
    newRhs.inWeight = rightWeight;
    ApplySteppedValue(out.value, lhs, rhs);
}

template <typename T>
int AddInbetweenKey(AnimationCurveTpl<T>& curve, float time, typename AnimationCurveTpl<T>::Cache* cache)
{
    // A key at a non-finite time would make the whole curve evaluate to zero.
    if (!std::isfinite(time))
        return -1;
    typename AnimationCurveTpl<T>::Cache local;
    typename AnimationCurveTpl<T>::Cache& hint = cache != nullptr ? *cache : local;
    const int n = curve.GetKeyCount();
    if (n <= 1)
    {
        curve.InvalidateCache();
        const T value = n == 1 ? curve.GetKey(0).value : Value<T>::Splat(0.0f);
        const int index = curve.AddKey(KeyframeTpl<T>(time, value));
        if (index >= 0)
            hint.Invalidate();
        return index;
    }

    const int segment = curve.FindIndex(hint, time);
    // Only the search hint is kept: the cached window and polynomial belong to whatever the cache
    // evaluated before and must not answer for the changed curve.
    hint.index = segment;
    hint.time = kInfinity;
    const KeyframeTpl<T> lhs = curve.GetKey(segment);
    const KeyframeTpl<T> rhs = curve.GetKey(segment + 1);
    if (std::fabs(time - lhs.time) <= kMinKeyDistance || std::fabs(time - rhs.time) <= kMinKeyDistance)
        return -1;

    KeyframeTpl<T> key;
    KeyframeTpl<T> newLhs, newRhs;
    const bool weighted = IsWeightedSegment(lhs, rhs);
    if (weighted)
        BezierCalculateInbetweenKey(lhs, rhs, time, key, newLhs, newRhs);
    else
        HermiteCalculateInbetweenKey(lhs, rhs, time, key);

    const int index = curve.AddKey(key);
    hint.Invalidate();
    if (index < 0)
        return -1;
    if (weighted)
    {
        // The neighbours' weights change only once the key is in: a refused key leaves the curve
        // as it was.
        curve.GetKey(segment < index ? segment : segment + 1) = newLhs;
        curve.GetKey(segment + 1 < index ? segment + 1 : segment + 2) = newRhs;
        curve.InvalidateCache();
    }
    return index;
}

#define OXLEN_INSTANTIATE_CURVE_INBETWEEN(T)                                                                           \
    template void HermiteCalculateInbetweenKey<T>(const KeyframeTpl<T>&, const KeyframeTpl<T>&, float,                 \
                                                  KeyframeTpl<T>&);                                                    \
    template void BezierCalculateInbetweenKey<T>(const KeyframeTpl<T>&, const KeyframeTpl<T>&, float, KeyframeTpl<T>&, \
                                                 KeyframeTpl<T>&, KeyframeTpl<T>&);                                    \
    template void BezierSplit<T>(const KeyframeTpl<T>&, const KeyframeTpl<T>&, float, KeyframeTpl<T>&, T&, T&);        \
    template int AddInbetweenKey<T>(AnimationCurveTpl<T>&, float, AnimationCurveTpl<T>::Cache*);
OXLEN_INSTANTIATE_CURVE_INBETWEEN(float)
OXLEN_INSTANTIATE_CURVE_INBETWEEN(Vector3f)
OXLEN_INSTANTIATE_CURVE_INBETWEEN(Quaternionf)
