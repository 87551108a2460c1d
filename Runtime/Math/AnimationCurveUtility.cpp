#include "Runtime/Math/AnimationCurveUtility.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Logging/LogAssert.h"

namespace
{
constexpr float kMinChordDuration = 0.00001f;

template <typename T>
T ChordSlope(const KeyframeTpl<T>& a, const KeyframeTpl<T>& b)
{
    const float dt = b.time - a.time;
    if (std::fabs(dt) > kMinChordDuration)
        return (b.value - a.value) / dt;
    return CurveValue<T>::Splat(0.0f);
}

template <typename T>
T BlendSlopes(const T& prev, const T& next, float bias)
{
    return prev * (0.5f * (1.0f + bias)) + next * (0.5f * (1.0f - bias));
}

template <typename T>
void SetBothSlopes(KeyframeTpl<T>& key, const T& slope)
{
    key.inSlope = slope;
    key.outSlope = slope;
}

bool IsKeyIndexValid(const char* operation, int index, int count)
{
    if (index >= 0 && index < count)
        return true;
    ErrorStringMsg("%s: key index %d is out of range [0, %d)", operation, index, count);
    return false;
}
} // namespace

template <typename T>
void RecalculateSplineSlopeT(AnimationCurveTpl<T>& curve, int index, float bias)
{
    const int n = curve.GetKeyCount();
    if (n < 2 || !IsKeyIndexValid("RecalculateSplineSlope", index, n))
        return;
    const T third = CurveValue<T>::Splat(kDefaultKeyframeWeight);
    KeyframeTpl<T>& key = curve.GetKey(index);
    if (index == 0)
    {
        SetBothSlopes(key, ChordSlope(key, curve.GetKey(1)));
        key.outWeight = third;
    }
    else if (index == n - 1)
    {
        SetBothSlopes(key, ChordSlope(curve.GetKey(n - 2), key));
        key.inWeight = third;
    }
    else
    {
        const T prev = ChordSlope(curve.GetKey(index - 1), key);
        const T next = ChordSlope(key, curve.GetKey(index + 1));
        SetBothSlopes(key, BlendSlopes(prev, next, bias));
        key.inWeight = third;
        key.outWeight = third;
    }
    curve.InvalidateCache();
}

void RecalculateSplineSlope(AnimationCurveTpl<float>& curve, int key, float bias)
{
    RecalculateSplineSlopeT(curve, key, bias);
}

template <typename T>
void RecalculateSplineSlopeLoop(AnimationCurveTpl<T>& curve, int index, float bias)
{
    const int n = curve.GetKeyCount();
    if (n < 2 || !IsKeyIndexValid("RecalculateSplineSlopeLoop", index, n))
        return;
    // The last key stands for the first one: its neighbours across the seam skip it.
    const int next = index == n - 1 ? 1 : index + 1;
    const int prev = index == 0 ? n - 2 : index - 1;
    KeyframeTpl<T>& key = curve.GetKey(index);
    const T prevSlope = ChordSlope(curve.GetKey(prev), key);
    const T nextSlope = ChordSlope(key, curve.GetKey(next));
    SetBothSlopes(key, BlendSlopes(prevSlope, nextSlope, bias));
    curve.InvalidateCache();
}

void RecalculateSplineSlopeLinear(AnimationCurveTpl<float>& curve)
{
    const int n = curve.GetKeyCount();
    if (n < 2)
        return;
    for (int i = 0; i + 1 < n; ++i)
    {
        KeyframeTpl<float>& left = curve.GetKey(i);
        KeyframeTpl<float>& right = curve.GetKey(i + 1);
        const float dy = left.value - right.value;
        const float dt = left.time - right.time;
        // 0 / 0 would put NaN slopes on a zero-length segment that a cache hint can still land on.
        const float g = dt == 0.0f && dy == 0.0f ? 0.0f : dy / dt;
        left.outSlope = g;
        right.inSlope = g;
    }
    curve.InvalidateCache();
}

int AddKeySmoothTangents(AnimationCurveTpl<float>& curve, float time, float value)
{
    const int index = curve.AddKey(KeyframeTpl<float>(time, value));
    if (index < 0)
        return -1;
    if (index > 0)
        RecalculateSplineSlopeT(curve, index - 1, 0.0f);
    RecalculateSplineSlopeT(curve, index, 0.0f);
    if (index + 1 < curve.GetKeyCount())
        RecalculateSplineSlopeT(curve, index + 1, 0.0f);
    return index;
}

int MoveCurveKey(AnimationCurveTpl<float>& curve, int index, KeyframeTpl<float> key)
{
    if (!IsKeyIndexValid("MoveCurveKey", index, curve.GetKeyCount()))
        return -1;
    const KeyframeTpl<float> original = curve.GetKey(index);
    const KeyframeTpl<float>* removed = curve.GetKeys().begin() + index;
    curve.RemoveKeys(removed, removed + 1);

    const auto& keys = curve.GetKeys();
    const int m = curve.GetKeyCount();
    if (m > 0 && keys[0].time < key.time && key.time < keys[m - 1].time)
    {
        const KeyframeTpl<float>* atOrAfter = std::lower_bound(
            keys.begin(), keys.end(), key.time, [](const KeyframeTpl<float>& k, float t) { return k.time < t; });
        const int j = static_cast<int>(atOrAfter - keys.begin());
        const int s = std::max(std::min(j - 1, m - 2), 0);
        const auto closeTo = [&](int i) { return std::fabs(key.time - keys[i].time) < kMinChordDuration; };
        // Two keys closer than a chord's minimum duration would have no usable tangent between them.
        if ((s > 0 && closeTo(s - 1)) || closeTo(s) || (s + 1 < m && closeTo(s + 1)) || closeTo(m - 1))
            key.time = original.time;
    }

    const int newIndex = curve.AddKey(key);
    if (newIndex < 0)
    {
        // Refused onto another key's exact time: the moved key is put back rather than lost.
        auto& mutableKeys = curve.GetKeys();
        mutableKeys.insert(mutableKeys.begin() + index, original);
        curve.InvalidateCache();
    }
    return newIndex;
}

template <typename T>
void AddLoopingFrame(AnimationCurveTpl<T>& curve, float time)
{
    const int n = curve.GetKeyCount();
    if (n == 0 || !std::isfinite(curve.GetKey(0).time) || !std::isfinite(curve.GetKey(n - 1).time))
        return;
    curve.InvalidateCache();
    const KeyframeTpl<T>& first = curve.GetKey(0);
    KeyframeTpl<T> frame(time, first.value);
    SetBothSlopes(frame, first.outSlope);
    // Refused when a key is already at `time`; the loop tangents are recomputed either way.
    (void)curve.AddKey(frame);
    RecalculateSplineSlopeLoop(curve, 0, 0.0f);
    RecalculateSplineSlopeLoop(curve, curve.GetKeyCount() - 1, 0.0f);
}

void EnsureQuaternionContinuityAndRecalculateSlope(AnimationCurveTpl<Quaternionf>& curve)
{
    const int n = curve.GetKeyCount();
    if (n == 0 || !std::isfinite(curve.GetKey(0).time) || !std::isfinite(curve.GetKey(n - 1).time))
        return;
    Quaternionf previous = curve.GetKey(n - 1).value;
    for (int i = 0; i < n; ++i)
    {
        Quaternionf& value = curve.GetKey(i).value;
        if (Dot(previous, value) < 0.0f)
            value = -value;
        previous = value;
    }
    for (int i = 0; i < n; ++i)
        RecalculateSplineSlopeT(curve, i, 0.0f);
}

void EnsureQuaternionContinuityLoopFrame(AnimationCurveTpl<Quaternionf>& curve)
{
    const int n = curve.GetKeyCount();
    if (n < 2)
        return;
    Quaternionf& last = curve.GetKey(n - 1).value;
    if (Dot(last, curve.GetKey(n - 2).value) < 0.0f)
        last = -last;
    RecalculateSplineSlopeLoop(curve, n - 1, 0.0f);
}

void ScaleCurveTime(AnimationCurveTpl<float>& curve, float scale)
{
    for (KeyframeTpl<float>& key : curve.GetKeys())
    {
        key.time *= scale;
        key.inSlope /= scale;
        key.outSlope /= scale;
    }
    curve.InvalidateCache();
}

template <typename T>
bool IsWeightedCurve(const AnimationCurveTpl<T>& curve)
{
    if (curve.GetKeyCount() < 2)
        return false;
    const auto& keys = curve.GetKeys();
    return std::any_of(keys.begin(), keys.end(),
                       [](const KeyframeTpl<T>& key) { return key.weightedMode != kKeyframeWeightedNone; });
}

template void RecalculateSplineSlopeT<float>(AnimationCurveTpl<float>&, int, float);
template void RecalculateSplineSlopeT<Quaternionf>(AnimationCurveTpl<Quaternionf>&, int, float);
template void RecalculateSplineSlopeLoop<float>(AnimationCurveTpl<float>&, int, float);
template void RecalculateSplineSlopeLoop<Vector3f>(AnimationCurveTpl<Vector3f>&, int, float);
template void RecalculateSplineSlopeLoop<Quaternionf>(AnimationCurveTpl<Quaternionf>&, int, float);
template void AddLoopingFrame<float>(AnimationCurveTpl<float>&, float);
template void AddLoopingFrame<Vector3f>(AnimationCurveTpl<Vector3f>&, float);
template void AddLoopingFrame<Quaternionf>(AnimationCurveTpl<Quaternionf>&, float);
template bool IsWeightedCurve<float>(const AnimationCurveTpl<float>&);
template bool IsWeightedCurve<Vector3f>(const AnimationCurveTpl<Vector3f>&);
template bool IsWeightedCurve<Quaternionf>(const AnimationCurveTpl<Quaternionf>&);
