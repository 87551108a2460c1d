#pragma once
// Random curves and curve comparisons for the tests of the curve editing operations (in-between
// keys, clipping, combining, conversion).
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/AnimationCurveInterpolation.h"
#include "Runtime/Math/Tests/MathTestSupport.h"

struct RandomCurveOptions
{
    int keys = 7;
    bool weighted = true; // random weightedMode bits and weights
    bool stepped = false; // now and then an infinite slope
};

// Keys at least 0.1 apart from time `start` on, with random values, slopes and (optionally)
// weights and steps. Components of vector and quaternion keys are drawn independently.
template <typename T>
AnimationCurveTpl<T> RandomCurve(MathRandom& random, const RandomCurveOptions& options, float start = 0.0f)
{
    using V = CurveValue<T>;
    const float inf = std::numeric_limits<float>::infinity();
    AnimationCurveTpl<T> curve;
    float time = start;
    for (int i = 0; i < options.keys; ++i)
    {
        KeyframeTpl<T> key;
        key.time = time;
        for (int c = 0; c < V::kCount; ++c)
        {
            V::Get(key.value, c) = random.Range(-2.0f, 2.0f);
            V::Get(key.inSlope, c) = random.Range(-3.0f, 3.0f);
            V::Get(key.outSlope, c) = random.Range(-3.0f, 3.0f);
            V::Get(key.inWeight, c) = random.Range(0.05f, 0.95f);
            V::Get(key.outWeight, c) = random.Range(0.05f, 0.95f);
            if (options.stepped && random.Range(0.0f, 1.0f) < 0.15f)
                V::Get(key.outSlope, c) = random.Range(0.0f, 1.0f) < 0.5f ? inf : -inf;
        }
        key.weightedMode = options.weighted ? static_cast<int>(random.Range(0.0f, 3.999f)) : 0;
        curve.AddKey(key);
        time += random.Range(0.1f, 1.0f);
    }
    return curve;
}

// Evaluates with a new cache each time, so nothing cached earlier can answer.
template <typename T>
T EvaluateFresh(const AnimationCurveTpl<T>& curve, float time)
{
    typename AnimationCurveTpl<T>::Cache cache;
    return curve.Evaluate(time, &cache);
}

// A plain evaluation of a clamped curve in double precision, the Bezier time solved by bisection.
// The engine's closed-form solve works in single precision and loses digits for weights whose
// time cubic is nearly quadratic; comparing two curves through this evaluation shows whether they
// have the same shape, whatever their weights.
template <typename T>
T ReferenceEvaluate(const AnimationCurveTpl<T>& curve, float time)
{
    using V = CurveValue<T>;
    const int n = curve.GetKeyCount();
    if (n == 0)
        return V::Splat(0.0f);
    if (n == 1 || time <= curve.GetKey(0).time)
        return curve.GetKey(0).value;
    if (time >= curve.GetKey(n - 1).time)
        return curve.GetKey(n - 1).value;
    const auto* keys = curve.GetKeys().data();
    const auto* later =
        std::upper_bound(keys, keys + n, time, [](float t, const KeyframeTpl<T>& k) { return t < k.time; });
    const KeyframeTpl<T>& a = later[-1];
    const KeyframeTpl<T>& b = later[0];
    const double dx = static_cast<double>(b.time) - a.time;
    const double u = (time - static_cast<double>(a.time)) / dx;
    const bool weighted = (a.weightedMode & kKeyframeWeightedOut) != 0 || (b.weightedMode & kKeyframeWeightedIn) != 0;
    T result = a.value;
    for (int c = 0; c < V::kCount; ++c)
    {
        const double y0 = V::Get(a.value, c);
        const double y1 = V::Get(b.value, c);
        const double m0 = V::Get(a.outSlope, c) * dx;
        const double m1 = V::Get(b.inSlope, c) * dx;
        double value;
        if (weighted)
        {
            const double w0 = (a.weightedMode & kKeyframeWeightedOut) != 0 ? V::Get(a.outWeight, c) : 1.0 / 3.0;
            const double w1 = (b.weightedMode & kKeyframeWeightedIn) != 0 ? V::Get(b.inWeight, c) : 1.0 / 3.0;
            const auto bezier = [](double s, double p0, double p1, double p2, double p3)
            {
                const double r = 1.0 - s;
                return r * r * r * p0 + 3.0 * r * r * s * p1 + 3.0 * r * s * s * p2 + s * s * s * p3;
            };
            double lo = 0.0, hi = 1.0;
            for (int i = 0; i < 60; ++i)
            {
                const double mid = 0.5 * (lo + hi);
                (bezier(mid, 0.0, w0, 1.0 - w1, 1.0) < u ? lo : hi) = mid;
            }
            value = bezier(0.5 * (lo + hi), y0, y0 + m0 * w0, y1 - m1 * w1, y1);
        }
        else
        {
            const double u2 = u * u, u3 = u2 * u;
            value = (2 * u3 - 3 * u2 + 1) * y0 + (u3 - 2 * u2 + u) * m0 + (3 * u2 - 2 * u3) * y1 + (u3 - u2) * m1;
        }
        V::Get(result, c) = static_cast<float>(value);
    }
    ApplySteppedValue(result, a, b);
    return result;
}

template <typename T>
void ExpectValueNear(const T& actual, const T& expected, float tolerance, const std::string& where)
{
    for (int c = 0; c < CurveValue<T>::kCount; ++c)
        EXPECT_NEAR(CurveValue<T>::Get(actual, c), CurveValue<T>::Get(expected, c), tolerance)
            << where << ", component " << c;
}

enum class CurveEvaluation
{
    kEngine,    // the curves' own Evaluate
    kReference, // ReferenceEvaluate: clamped curves only
};

// `actual` at t + shift equals `expected` at t for `steps` + 1 times t spread over [from, to].
template <typename T>
void ExpectCurvesMatch(const AnimationCurveTpl<T>& actual, const AnimationCurveTpl<T>& expected, float from, float to,
                       float tolerance, float shift = 0.0f, int steps = 400,
                       CurveEvaluation evaluation = CurveEvaluation::kEngine)
{
    const auto evaluate = [evaluation](const AnimationCurveTpl<T>& curve, float t)
    { return evaluation == CurveEvaluation::kEngine ? EvaluateFresh(curve, t) : ReferenceEvaluate(curve, t); };
    for (int i = 0; i <= steps; ++i)
    {
        const float t = from + (to - from) * static_cast<float>(i) / static_cast<float>(steps);
        ExpectValueNear(evaluate(actual, t + shift), evaluate(expected, t), tolerance, "t = " + std::to_string(t));
        if (::testing::Test::HasFailure())
            return;
    }
}
