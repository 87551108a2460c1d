#pragma once
// Curve builders for the animation curve tests.
#include <initializer_list>

#include "Runtime/Math/AnimationCurve.h"

constexpr float kThird = 1.0f / 3.0f;

inline KeyframeTpl<float> MakeKey(float time, float value, float inSlope = 0.0f, float outSlope = 0.0f)
{
    KeyframeTpl<float> key(time, value);
    key.inSlope = inSlope;
    key.outSlope = outSlope;
    return key;
}

// `key` with the weighted mode and weights given.
inline KeyframeTpl<float> Weighted(KeyframeTpl<float> key, int mode, float inWeight, float outWeight)
{
    key.weightedMode = mode;
    key.inWeight = inWeight;
    key.outWeight = outWeight;
    return key;
}

template <typename T = float>
AnimationCurveTpl<T> MakeCurve(std::initializer_list<KeyframeTpl<T>> keys)
{
    AnimationCurveTpl<T> curve;
    for (const KeyframeTpl<T>& key : keys)
        curve.AddKey(key);
    return curve;
}
