#include "Runtime/Math/AnimationCurveClip.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Math/AnimationCurveInbetween.h"

namespace
{
// Cut points closer than this to a key use the key itself; the clipped range must be longer.
constexpr float kClipTolerance = 0.001f;

template <typename T>
int NearestKeyIndex(const AnimationCurveTpl<T>& curve, float time)
{
    const KeyframeTpl<T>* k = curve.GetKeys().data();
    const int n = curve.GetKeyCount();
    const KeyframeTpl<T>* atOrAfter =
        std::lower_bound(k, k + n, time, [](const KeyframeTpl<T>& key, float t) { return key.time < t; });
    if (atOrAfter == k + n)
        return n - 1;
    const int j = static_cast<int>(atOrAfter - k);
    const int i = std::max(j - 1, 0);
    // Ties take the earlier key.
    return std::fabs(k[j].time - time) < std::fabs(k[i].time - time) ? j : i;
}

// Replaces the left key of the segment (left, left + 1) by an in-between key at `time`, or the right
// key when `replaceRight`; a weighted split also rewrites the other key's facing weight.
template <typename T>
void SplitSegmentAt(AnimationCurveTpl<T>& curve, int left, float time, bool replaceRight)
{
    KeyframeTpl<T>& lhs = curve.GetKey(left);
    KeyframeTpl<T>& rhs = curve.GetKey(left + 1);
    KeyframeTpl<T> key;
    if (IsWeightedSegment(lhs, rhs))
    {
        KeyframeTpl<T> newLhs, newRhs;
        BezierCalculateInbetweenKey(lhs, rhs, time, key, newLhs, newRhs);
        lhs = replaceRight ? newLhs : key;
        rhs = replaceRight ? key : newRhs;
    }
    else
    {
        HermiteCalculateInbetweenKey(lhs, rhs, time, key);
        (replaceRight ? rhs : lhs) = key;
    }
}
} // namespace

template <typename T>
bool ClipAnimationCurve(const AnimationCurveTpl<T>& src, AnimationCurveTpl<T>& dst, float start, float end)
{
    const int n = src.GetKeyCount();
    if (n == 0)
        return false;
    const float first = src.GetKey(0).time;
    const float last = src.GetKey(n - 1).time;
    // Key times are re-based by the requested start, so it must be finite; an infinite end just
    // means up to the last key.
    if (!std::isfinite(first) || !std::isfinite(last) || !std::isfinite(start) || std::isnan(end))
        return false;
    const float clippedStart = start < first ? first : std::min(start, last);
    const float clippedEnd = end < first ? first : std::min(end, last);
    if (clippedEnd - clippedStart <= kClipTolerance)
        return false;

    int firstKey = NearestKeyIndex(src, clippedStart);
    int lastKey = NearestKeyIndex(src, clippedEnd);
    const float startGap = std::fabs(clippedStart - src.GetKey(firstKey).time);
    const float endGap = std::fabs(clippedEnd - src.GetKey(lastKey).time);
    // Widen to the keys around a cut point that falls between keys.
    if (src.GetKey(firstKey).time - clippedStart > kClipTolerance && firstKey > 0)
        --firstKey;
    if (clippedEnd - src.GetKey(lastKey).time > kClipTolerance && lastKey < n - 1)
        ++lastKey;
    // Only keys out of time order (which no inserting operation makes) can cross the two searches.
    if (lastKey < firstKey)
        return false;

    const KeyframeTpl<T>* keys = src.GetKeys().data();
    dst.Assign(keys + firstKey, keys + lastKey + 1);
    const int m = dst.GetKeyCount();
    if (m >= 2 && startGap > kClipTolerance)
        SplitSegmentAt(dst, 0, clippedStart, false);
    if (m >= 2 && endGap > kClipTolerance)
        SplitSegmentAt(dst, m - 2, clippedEnd, true);
    for (KeyframeTpl<T>& key : dst.GetKeys())
        key.time -= start;
    dst.InvalidateCache();
    return m > 0 && std::isfinite(dst.GetKey(0).time) && std::isfinite(dst.GetKey(m - 1).time);
}

template bool ClipAnimationCurve<float>(const AnimationCurveTpl<float>&, AnimationCurveTpl<float>&, float, float);
template bool ClipAnimationCurve<Vector3f>(const AnimationCurveTpl<Vector3f>&, AnimationCurveTpl<Vector3f>&, float,
                                           float);
template bool ClipAnimationCurve<Quaternionf>(const AnimationCurveTpl<Quaternionf>&, AnimationCurveTpl<Quaternionf>&,
                                              float, float);
