#include "Runtime/Math/AnimationCurveCombine.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/AnimationCurveInbetween.h"

namespace
{
// In-between keys need a segment with finite ends.
template <typename T>
bool HasFiniteSegments(const AnimationCurveTpl<T>& curve)
{
    const int n = curve.GetKeyCount();
    return n >= 2 && std::isfinite(curve.GetKey(0).time) && std::isfinite(curve.GetKey(n - 1).time);
}

// The weight a key uses on one side: its own when the side is weighted, otherwise a third.
float UsedWeight(const KeyframeTpl<float>& key, int bit, float weight)
{
    return (key.weightedMode & bit) != 0 ? weight : kDefaultKeyframeWeight;
}

// Gives `key` the weight bit `bit` without changing how its other components evaluate: they get the
// weight an unweighted side uses.
template <typename T>
void AddWeightBit(KeyframeTpl<T>& key, int bit, T& weight)
{
    if ((key.weightedMode & bit) != 0)
        return;
    weight = CurveValue<T>::Splat(kDefaultKeyframeWeight);
    key.weightedMode |= bit;
}

// Aligned keys: dst and src have keys at the same times, index by index.
template <typename T>
void CopyComponent(const AnimationCurveTpl<float>& src, int component, AnimationCurveTpl<T>& dst)
{
    using V = CurveValue<T>;
    const int count = std::min(src.GetKeyCount(), dst.GetKeyCount());
    for (int k = 0; k < count; ++k)
    {
        const KeyframeTpl<float>& from = src.GetKey(k);
        KeyframeTpl<T>& to = dst.GetKey(k);
        V::Get(to.value, component) = from.value;
        V::Get(to.inSlope, component) = from.inSlope;
        V::Get(to.outSlope, component) = from.outSlope;
        if ((from.weightedMode & kKeyframeWeightedIn) != 0)
            AddWeightBit(to, kKeyframeWeightedIn, to.inWeight);
        if ((from.weightedMode & kKeyframeWeightedOut) != 0)
            AddWeightBit(to, kKeyframeWeightedOut, to.outWeight);
        // A src side without its bit stores a weight it never used; the merged key may now use it.
        V::Get(to.inWeight, component) = UsedWeight(from, kKeyframeWeightedIn, from.inWeight);
        V::Get(to.outWeight, component) = UsedWeight(from, kKeyframeWeightedOut, from.outWeight);
    }
}

template <typename T>
void CombineIntoKeys(const AnimationCurveTpl<float>& src, int component, AnimationCurveTpl<T>& dst)
{
    using V = CurveValue<T>;
    const T zero = V::Splat(0.0f);
    const int srcCount = src.GetKeyCount();
    if (srcCount > 0)
    {
        // New keys beyond dst's ends hold the end values: the ends' outer tangents must agree.
        if (dst.GetKey(0).time > src.GetKey(0).time)
            dst.GetKey(0).inSlope = zero;
        if (src.GetKey(srcCount - 1).time > dst.GetKey(dst.GetKeyCount() - 1).time)
            dst.GetKey(dst.GetKeyCount() - 1).outSlope = zero;
    }

    typename AnimationCurveTpl<T>::Cache dstHint;
    for (int i = 0; i < srcCount; ++i)
    {
        const float time = src.GetKey(i).time;
        if (HasFiniteSegments(dst))
        {
            AddInbetweenKey(dst, time, &dstHint);
        }
        else
        {
            KeyframeTpl<T> copy = dst.GetKey(0);
            copy.time = time;
            dst.AddKey(copy);
            dstHint.Invalidate();
        }
    }

    if (HasFiniteSegments(src))
    {
        AnimationCurveTpl<float> aligned(src);
        const int dstCount = dst.GetKeyCount();
        if (aligned.GetKey(0).time > dst.GetKey(0).time)
            aligned.GetKey(0).inSlope = 0.0f;
        if (dst.GetKey(dstCount - 1).time > aligned.GetKey(aligned.GetKeyCount() - 1).time)
            aligned.GetKey(aligned.GetKeyCount() - 1).outSlope = 0.0f;
        AnimationCurveTpl<float>::Cache srcHint;
        for (int i = 0; i < dstCount; ++i)
            AddInbetweenKey(aligned, dst.GetKey(i).time, &srcHint);
        CopyComponent(aligned, component, dst);
    }
    else
    {
        const float value = srcCount == 1 ? src.GetKey(0).value : 0.0f;
        for (KeyframeTpl<T>& key : dst.GetKeys())
        {
            V::Get(key.value, component) = value;
            V::Get(key.inSlope, component) = 0.0f;
            V::Get(key.outSlope, component) = 0.0f;
        }
    }
}

template <typename T>
void CreateKeys(const AnimationCurveTpl<float>& src, int component, AnimationCurveTpl<T>& dst, const T& defaultValue)
{
    using V = CurveValue<T>;
    for (const KeyframeTpl<float>& from : src.GetKeys())
    {
        KeyframeTpl<T> key(from.time, defaultValue);
        V::Get(key.value, component) = from.value;
        V::Get(key.inSlope, component) = from.inSlope;
        V::Get(key.outSlope, component) = from.outSlope;
        V::Get(key.inWeight, component) = from.inWeight;
        V::Get(key.outWeight, component) = from.outWeight;
        key.weightedMode = from.weightedMode;
        dst.GetKeys().push_back(key);
    }
    dst.SetRotationOrder(src.GetRotationOrder());
}
} // namespace

template <typename T>
bool CombineCurve(const AnimationCurveTpl<float>& src, int component, AnimationCurveTpl<T>& dst, const T& defaultValue)
{
    if (component < 0 || component >= CurveValue<T>::kCount)
    {
        ErrorStringMsg("CombineCurve: component %d is out of range [0, %d)", component, CurveValue<T>::kCount);
        return false;
    }
    if (component == 0)
    {
        // The public wrap modes carry the stored codes 0-3 over unchanged and turn any other code
        // into clamp.
        dst.SetPreInfinity(src.GetPreInfinity());
        dst.SetPostInfinity(src.GetPostInfinity());
    }
    if (dst.GetKeyCount() > 0)
        CombineIntoKeys(src, component, dst);
    else
        CreateKeys(src, component, dst, defaultValue);
    dst.InvalidateCache();
    return true;
}

template bool CombineCurve<Vector3f>(const AnimationCurveTpl<float>&, int, AnimationCurveTpl<Vector3f>&,
                                     const Vector3f&);
template bool CombineCurve<Quaternionf>(const AnimationCurveTpl<float>&, int, AnimationCurveTpl<Quaternionf>&,
                                        const Quaternionf&);
