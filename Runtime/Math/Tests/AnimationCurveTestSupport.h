#pragma once
// Curve builders for the animation curve tests.
#include <initializer_list>

#include "Runtime/Math/AnimationCurve.h"

inline KeyframeTpl<float> MakeKey(float time, float value, float inSlope = 0.0f, float outSlope = 0.0f)
{
    KeyframeTpl<float> key(time, value);
    key.inSlope = inSlope;
    key.outSlope = outSlope;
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
