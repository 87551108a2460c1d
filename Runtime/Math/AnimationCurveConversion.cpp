#include "Runtime/Math/AnimationCurveConversion.h"

#include <cmath>
#include <cstdint>

#include "Runtime/Logging/LogAssert.h"

namespace
{
constexpr float kInfinity = Vector3f::infinity;
// Frame numbers and sample counts stay below 2^24, where floats still count every integer: sample
// times stay distinct and the work stays bounded.
constexpr float kMaxFrame = 16777216.0f;

// The frames f0 <= f < f1 sampled inside the segment starting at `from` and ending at `to`.
void SampleFrames(float from, float to, float rate, float& f0, float& f1)
{
    f0 = std::floor(from * rate + 0.5f) + 1.0f;
    f1 = std::floor(to * rate + 0.5f);
}

// A stepped segment stays stepped: its infinite slopes replace the chord slope of every line the
// segment becomes, per component.
template <typename T>
T KeepSteps(T slope, const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs)
{
    using V = CurveValue<T>;
    for (int c = 0; c < V::kCount; ++c)
    {
        const float out = V::Get(lhs.outSlope, c);
        const float in = V::Get(rhs.inSlope, c);
        if (out == kInfinity || in == kInfinity)
            V::Get(slope, c) = kInfinity;
        else if (out == -kInfinity || in == -kInfinity)
            V::Get(slope, c) = -kInfinity;
    }
    return slope;
}

template <typename T>
KeyframeTpl<T> HermiteKey(float time, const T& value, const T& inSlope, const T& outSlope)
{
    KeyframeTpl<T> key(time, value);
    key.inSlope = inSlope;
    key.outSlope = outSlope;
    return key;
}

// Ends the line from the last key of `keys` at (time, value) and appends the key there.
template <typename T>
void AppendLineTo(dynamic_array<KeyframeTpl<T>>& keys, float time, const T& value, const T& outSlope,
                  const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs)
{
    KeyframeTpl<T>& previous = keys.back();
    const T slope = KeepSteps((previous.value - value) / (previous.time - time), lhs, rhs);
    previous.outSlope = slope;
    // A copied key may still carry the out weight it had towards the weighted segment.
    previous.weightedMode &= ~kKeyframeWeightedOut;
    previous.outWeight = CurveValue<T>::Splat(kDefaultKeyframeWeight);
    keys.push_back(HermiteKey(time, value, slope, outSlope));
}

// Checks the work before anything is written.
template <typename T>
bool CanSample(const AnimationCurveTpl<T>& src, float rate)
{
    if (!(rate > 0.0f) || !std::isfinite(rate))
    {
        ErrorStringMsg("ConvertToHermiteCurve: the sample rate %g is not a positive finite number", rate);
        return false;
    }
    double samples = 0.0;
    for (int i = 0; i + 1 < src.GetKeyCount(); ++i)
    {
        const KeyframeTpl<T>& lhs = src.GetKey(i);
        const KeyframeTpl<T>& rhs = src.GetKey(i + 1);
        if (!IsWeightedSegment(lhs, rhs))
            continue;
        float f0, f1;
        SampleFrames(lhs.time, rhs.time, rate, f0, f1);
        if (!(std::fabs(f0) <= kMaxFrame) || !(std::fabs(f1) <= kMaxFrame))
        {
            ErrorStringMsg(
                "ConvertToHermiteCurve: weighted segment %d reaches beyond frame %.0f at %g samples per second", i,
                kMaxFrame, rate);
            return false;
        }
        if (f1 > f0)
            samples += static_cast<double>(f1) - static_cast<double>(f0);
    }
    if (samples > kMaxFrame)
    {
        ErrorStringMsg("ConvertToHermiteCurve: %.0f samples exceed the limit of %.0f", samples, kMaxFrame);
        return false;
    }
    return true;
}
} // namespace

template <typename T>
bool ConvertToHermiteCurve(const AnimationCurveTpl<T>& src, AnimationCurveTpl<T>& dst, float sampleRate)
{
    const int n = src.GetKeyCount();
    if (n < 2)
        return false;
    bool weighted = false;
    for (int i = 0; i + 1 < n && !weighted; ++i)
        weighted = IsWeightedSegment(src.GetKey(i), src.GetKey(i + 1));
    if (!weighted || !CanSample(src, sampleRate))
        return false;

    const T zero = CurveValue<T>::Splat(0.0f);
    // Built aside: src is sampled throughout and may be dst itself.
    dynamic_array<KeyframeTpl<T>> keys(dst.GetKeys().get_memory_label());
    typename AnimationCurveTpl<T>::Cache cache;
    bool converted = false;
    for (int i = 0; i + 1 < n; ++i)
    {
        const KeyframeTpl<T>& lhs = src.GetKey(i);
        const KeyframeTpl<T>& rhs = src.GetKey(i + 1);
        if (!IsWeightedSegment(lhs, rhs))
        {
            if (converted)
                keys.push_back(rhs);
            continue;
        }
        if (!converted)
        {
            for (int k = 0; k < i; ++k)
                keys.push_back(src.GetKey(k));
            keys.push_back(HermiteKey(lhs.time, lhs.value, lhs.inSlope, zero));
        }
        float f0, f1;
        SampleFrames(lhs.time, rhs.time, sampleRate, f0, f1);
        for (int64_t f = static_cast<int64_t>(f0); f < static_cast<int64_t>(f1); ++f)
        {
            const float time = static_cast<float>(f) / sampleRate;
            AppendLineTo(keys, time, src.Evaluate(time, &cache), zero, lhs, rhs);
        }
        AppendLineTo(keys, rhs.time, rhs.value, rhs.outSlope, lhs, rhs);
        converted = true;
    }
    dst.GetKeys().insert_range(dst.GetKeys().end(), keys.begin(), keys.end());
    dst.InvalidateCache();
    return true;
}

template bool ConvertToHermiteCurve<float>(const AnimationCurveTpl<float>&, AnimationCurveTpl<float>&, float);
template bool ConvertToHermiteCurve<Vector3f>(const AnimationCurveTpl<Vector3f>&, AnimationCurveTpl<Vector3f>&, float);
template bool ConvertToHermiteCurve<Quaternionf>(const AnimationCurveTpl<Quaternionf>&, AnimationCurveTpl<Quaternionf>&,
                                                 float);
