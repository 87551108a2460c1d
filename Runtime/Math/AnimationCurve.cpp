#include "Runtime/Math/AnimationCurve.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Math/AnimationCurveInterpolation.h"
#include "Runtime/Math/RotationOrder.h"

namespace
{
constexpr float kInfinity = Vector3f::infinity;

// Clamp windows ahead of the first key reach this far back from the time that filled them, so
// evaluation creeping towards the curve keeps hitting the cache.
constexpr float kClampWindowBefore = 1000.0f;

template <typename T>
constexpr T Zero()
{
    return CurveValue<T>::Splat(0.0f);
}

template <typename T>
bool IsFiniteValue(const T& value)
{
    for (int c = 0; c < CurveValue<T>::kCount; ++c)
    {
        if (!std::isfinite(CurveValue<T>::Get(value, c)))
            return false;
    }
    return true;
}

// Keys that would make the whole curve evaluate to non-finite values or break the time order.
template <typename T>
bool IsInvalidKey(const KeyframeTpl<T>& key)
{
    return !std::isfinite(key.time) || !IsFiniteValue(key.value);
}

template <typename T>
T EvaluatePolynomial(const typename AnimationCurveTpl<T>::Cache& cache, float time)
{
    const float x = time - cache.time;
    return ((cache.coeff[0] * x + cache.coeff[1]) * x + cache.coeff[2]) * x + cache.coeff[3];
}

// A held value for the window [time, timeEnd).
template <typename T>
void SetHeldValue(typename AnimationCurveTpl<T>::Cache& cache, int index, float time, float timeEnd, const T& value)
{
    cache.index = index;
    cache.time = time;
    cache.timeEnd = timeEnd;
    cache.coeff[0] = cache.coeff[1] = cache.coeff[2] = Zero<T>();
    cache.coeff[3] = value;
}

// The position of d within one period of the repeating modes. Keys that all share one time have a
// period of 0: every time maps onto that time instead of dividing by zero into NaN.
float WrapIntoPeriod(float d, float period)
{
    if (period == 0.0f)
        return 0.0f;
    return d - std::floor(d / period) * period;
}

// Public wrap modes 0..4 to stored infinity codes; anything else clamps.
constexpr int32_t kInfinityOfWrapMode[] = {kInfinityRepeatUncached, kInfinityClamp, kInfinityRepeat, kInfinityClamp,
                                           kInfinityPingPong};

int32_t InfinityFromWrapMode(WrapMode mode)
{
    const int value = static_cast<int>(mode);
    return value >= 0 && value <= 4 ? kInfinityOfWrapMode[value] : kInfinityClamp;
}

WrapMode WrapModeFromInfinity(int32_t code)
{
    switch (code)
    {
        case kInfinityPingPong:
            return kWrapModePingPong;
        case kInfinityRepeat:
            return kWrapModeLoop;
        case kInfinityRepeatUncached:
            return kWrapModeDefault;
        default:
            return kWrapModeClampForever;
    }
}
} // namespace

template <typename T>
AnimationCurveTpl<T>::AnimationCurveTpl() : AnimationCurveTpl(kMemDynamicArray)
{
}

template <typename T>
AnimationCurveTpl<T>::AnimationCurveTpl(const MemLabelId& label)
    : m_Curve(label), m_PreInfinity(kInfinityClamp), m_PostInfinity(kInfinityClamp), m_RotationOrder(math::kOrderZXY)
{
}

template <typename T>
T AnimationCurveTpl<T>::Evaluate(float time, Cache* cache) const
{
    const int n = GetKeyCount();
    if (n == 1)
        return m_Curve[0].value;
    Cache& c = cache != nullptr ? *cache : m_Cache;
    if (c.time <= time && time < c.timeEnd)
        return EvaluatePolynomial<T>(c, time);
    if (n == 0)
        return Zero<T>();
    const float first = m_Curve[0].time;
    const float last = m_Curve[n - 1].time;
    if (!std::isfinite(first) || !std::isfinite(last))
        return Zero<T>();
    if (time >= last)
        return EvaluateWrapped(time, m_PostInfinity, true, c);
    if (time < first)
        return EvaluateWrapped(time, m_PreInfinity, false, c);
    return EvaluateInside(time, time, c);
}

template <typename T>
T AnimationCurveTpl<T>::EvaluateWrapped(float time, int32_t mode, bool afterLast, Cache& cache) const
{
    const int n = GetKeyCount();
    const float first = m_Curve[0].time;
    const float last = m_Curve[n - 1].time;
    const float range = last - first;
    const float d = time - first;
    switch (mode)
    {
        case kInfinityPingPong:
        {
            const float x = WrapIntoPeriod(d, 2.0f * range) - range;
            return InterpolateAt(first + range - std::fabs(x), cache);
        }
        case kInfinityRepeat:
        {
            float wrapped = WrapIntoPeriod(d, range) + first;
            if (afterLast)
                wrapped = std::min(std::max(wrapped, first), last);
            return EvaluateInside(time, wrapped, cache);
        }
        case kInfinityClamp:
            if (afterLast)
            {
                SetHeldValue<T>(cache, n - 1, last, kInfinity, m_Curve[n - 1].value);
                return m_Curve[n - 1].value;
            }
            // A window starting at -infinity would make every later hit compute infinity - infinity.
            if (std::isfinite(time))
                SetHeldValue<T>(cache, 0, time - kClampWindowBefore, first, m_Curve[0].value);
            return m_Curve[0].value;
        default:
            return InterpolateAt(WrapIntoPeriod(d, range) + first, cache);
    }
}

template <typename T>
T AnimationCurveTpl<T>::EvaluateInside(float time, float wrappedTime, Cache& cache) const
{
    int lhs, rhs;
    FindIndexForSampling(cache, wrappedTime, lhs, rhs);
    const Keyframe& left = m_Curve[lhs];
    const Keyframe& right = m_Curve[rhs];
    if (IsWeightedSegment(left, right))
    {
        // Weighted segments have no polynomial in time: keep only the search hint.
        cache.index = lhs;
        cache.time = kInfinity;
        return InterpolateKeyframe(left, right, wrappedTime);
    }
    CalculateCacheData(cache, lhs, rhs, time - wrappedTime);
    return EvaluatePolynomial<T>(cache, time);
}

template <typename T>
T AnimationCurveTpl<T>::InterpolateAt(float time, const Cache& hint) const
{
    int lhs, rhs;
    FindIndexForSampling(hint, time, lhs, rhs);
    return InterpolateKeyframe(m_Curve[lhs], m_Curve[rhs], time);
}

template <typename T>
T AnimationCurveTpl<T>::EvaluateClamp(float time, Cache* cache) const
{
    const int n = GetKeyCount();
    if (n == 1)
        return m_Curve[0].value;
    Cache& c = cache != nullptr ? *cache : m_ClampCache;
    if (c.time <= time && time < c.timeEnd)
        return EvaluatePolynomial<T>(c, time);
    if (n == 0)
        return Zero<T>();
    const float first = m_Curve[0].time;
    const float last = m_Curve[n - 1].time;
    if (time > last)
    {
        SetHeldValue<T>(c, n - 1, last, kInfinity, m_Curve[n - 1].value);
        return m_Curve[n - 1].value;
    }
    if (time < first)
    {
        if (std::isfinite(time))
            SetHeldValue<T>(c, 0, time - kClampWindowBefore, first, m_Curve[0].value);
        return m_Curve[0].value;
    }
    return EvaluateInside(time, time, c);
}

template <typename T>
T AnimationCurveTpl<T>::InterpolateKeyframe(const Keyframe& lhs, const Keyframe& rhs, float time)
{
    T value = IsWeightedSegment(lhs, rhs) ? BezierInterpolate(lhs, rhs, time) : HermiteInterpolate(lhs, rhs, time);
    ApplySteppedValue(value, lhs, rhs);
    return value;
}

template <typename T>
void AnimationCurveTpl<T>::FindIndexForSampling(const Cache& cache, float time, int& lhs, int& rhs) const
{
    const int n = GetKeyCount();
    const Keyframe* k = m_Curve.data();
    const int i = cache.index;
    if (i >= 0 && i < n)
    {
        // Steadily increasing or decreasing times land within a few keys of the last segment.
        if (time > k[i].time)
        {
            for (int step = 1; step <= 3 && i + step < n; ++step)
            {
                if (k[i + step].time > time)
                {
                    lhs = i + step - 1;
                    rhs = i + step;
                    return;
                }
            }
        }
        else
        {
            if (time >= k[i].time)
            {
                lhs = i;
                rhs = std::min(i + 1, n - 1);
                return;
            }
            for (int step = 1; step <= 2 && i - step >= 0; ++step)
            {
                if (time >= k[i - step].time)
                {
                    lhs = i - step;
                    rhs = i - step + 1;
                    return;
                }
            }
        }
    }
    // The first key later than the time; a NaN time compares false everywhere and lands after the
    // last key.
    const Keyframe* later = std::upper_bound(k, k + n, time, [](float t, const Keyframe& key) { return t < key.time; });
    const int j = static_cast<int>(later - k);
    // A wrapped time can round to just below the first key: that is the first key's segment, never
    // an index before the keys.
    lhs = std::max(j - 1, 0);
    rhs = std::min(j, n - 1);
}

template <typename T>
void AnimationCurveTpl<T>::CalculateCacheData(Cache& cache, int lhs, int rhs, float timeOffset) const
{
    const Keyframe& left = m_Curve[lhs];
    const Keyframe& right = m_Curve[rhs];
    cache.index = lhs;
    cache.time = left.time + timeOffset;
    cache.timeEnd = right.time + timeOffset;

    const float dx = std::max(right.time - left.time, 0.0001f);
    const T dy = right.value - left.value;
    const T m1 = left.outSlope * dx;
    const T m2 = right.inSlope * dx;
    const float r = 1.0f / dx;
    const float r2 = r * r;
    cache.coeff[0] = (m1 + m2 - dy - dy) * r2 * r;
    cache.coeff[1] = (dy + dy + dy - m1 - m1 - m2) * r2;
    cache.coeff[2] = left.outSlope;
    cache.coeff[3] = left.value;
    SetupStepped(cache.coeff, left, right);
}

template <typename T>
int AnimationCurveTpl<T>::FindIndex(const Cache& cache, float time) const
{
    const int n = GetKeyCount();
    const Keyframe* k = m_Curve.data();
    const int i = cache.index;
    if (i >= 0 && i < n)
    {
        if (time > k[i].time && i + 3 < n)
        {
            for (int step = 1; step <= 3; ++step)
            {
                if (time < k[i + step].time)
                    return i + step - 1;
            }
        }
        if (time <= k[i].time && i > 2)
        {
            for (int step = 1; step <= 3; ++step)
            {
                if (time > k[i - step].time)
                    return i - step;
            }
        }
    }
    const Keyframe* atOrAfter =
        std::lower_bound(k, k + n, time, [](const Keyframe& key, float t) { return key.time < t; });
    const int j = static_cast<int>(atOrAfter - k);
    return std::max(std::min(j - 1, n - 2), 0);
}

template <typename T>
int AnimationCurveTpl<T>::AddKey(const Keyframe& key)
{
    InvalidateCache();
    const Keyframe* at = std::lower_bound(m_Curve.begin(), m_Curve.end(), key.time,
                                          [](const Keyframe& existing, float t) { return existing.time < t; });
    // Not greater: the same time, or a NaN on either side, which has no place in the order.
    if (at != m_Curve.end() && !(at->time > key.time))
        return -1;
    const int index = static_cast<int>(at - m_Curve.begin());
    m_Curve.insert(at, key);
    return index;
}

template <typename T>
void AnimationCurveTpl<T>::RemoveKeys(const Keyframe* first, const Keyframe* last)
{
    InvalidateCache();
    m_Curve.erase(first, last);
}

template <typename T>
void AnimationCurveTpl<T>::StripInvalidKeys()
{
    Keyframe* kept = std::remove_if(m_Curve.begin(), m_Curve.end(), IsInvalidKey<T>);
    if (kept == m_Curve.end())
        return;
    m_Curve.erase(kept, m_Curve.end());
    // The cached segment may belong to a removed key.
    InvalidateCache();
}

template <typename T>
void AnimationCurveTpl<T>::Assign(const Keyframe* first, const Keyframe* last)
{
    AssertMsg(first <= last, "AnimationCurve::Assign: the key range ends before it starts");
    // Copied aside first: the range may be this curve's own keys.
    KeyframeContainer keys(m_Curve.get_memory_label());
    if (first < last)
        keys.assign_range(first, last);
    Keyframe* kept = std::remove_if(keys.begin(), keys.end(), IsInvalidKey<T>);
    keys.erase(kept, keys.end());
    m_Curve = std::move(keys);
    InvalidateCache();
}

template <typename T>
std::pair<float, float> AnimationCurveTpl<T>::GetRange() const
{
    if (m_Curve.empty())
        return std::pair<float, float>(kInfinity, -kInfinity);
    return GetRangeAssumeValid();
}

template <typename T>
std::pair<float, float> AnimationCurveTpl<T>::GetRangeAssumeValid() const
{
    return std::pair<float, float>(m_Curve.front().time, m_Curve.back().time);
}

template <typename T>
void AnimationCurveTpl<T>::SetPreInfinity(WrapMode mode)
{
    m_PreInfinity = InfinityFromWrapMode(mode);
    InvalidateCache();
}

template <typename T>
void AnimationCurveTpl<T>::SetPostInfinity(WrapMode mode)
{
    m_PostInfinity = InfinityFromWrapMode(mode);
    InvalidateCache();
}

template <typename T>
WrapMode AnimationCurveTpl<T>::GetPreInfinity() const
{
    return WrapModeFromInfinity(m_PreInfinity);
}

template <typename T>
WrapMode AnimationCurveTpl<T>::GetPostInfinity() const
{
    return WrapModeFromInfinity(m_PostInfinity);
}

template <typename T>
void AnimationCurveTpl<T>::InvalidateCache()
{
    m_Cache.Invalidate();
    m_ClampCache.Invalidate();
}

template class AnimationCurveTpl<float>;
template class AnimationCurveTpl<Vector3f>;
template class AnimationCurveTpl<Quaternionf>;
