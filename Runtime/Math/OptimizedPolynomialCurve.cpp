#include "Runtime/Math/OptimizedPolynomialCurve.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/AnimationCurveUtility.h"
#include "Runtime/Math/CubicPolynomial.h"

namespace
{
// Key times this close to 0 and 1 count as the ends of the lifetime.
constexpr float kEndTolerance = 0.0001f;
// A stepped last segment between values closer than this is the constant it steps to anyway.
constexpr float kSameValue = 1e-9f;
} // namespace

bool IsValidOptimizedPolynomialCurve(const AnimationCurveTpl<float>& curve)
{
    const int n = curve.GetKeyCount();
    if (n >= 4)
        return false;
    if (n < 2)
        return true;
    const KeyframeTpl<float>& beforeLast = curve.GetKey(n - 2);
    const KeyframeTpl<float>& last = curve.GetKey(n - 1);
    // Stepping to a different value at the very end would need a third segment of zero length.
    if (std::fabs(beforeLast.value - last.value) > kSameValue &&
        (std::isinf(beforeLast.outSlope) || std::isinf(last.inSlope)))
        return false;
    if (IsWeightedCurve(curve))
        return false;
    if (std::fabs(curve.GetKey(0).time) > kEndTolerance)
        return false;
    return std::fabs(last.time - 1.0f) <= kEndTolerance;
}

bool OptimizedPolynomialCurve::BuildOptimizedCurve(const AnimationCurveTpl<float>& curve, float scale)
{
    if (!IsValidOptimizedPolynomialCurve(curve))
        return false;
    *this = OptimizedPolynomialCurve();
    const int n = curve.GetKeyCount();
    if (n == 1)
    {
        coefficients[0][3] = coefficients[1][3] = curve.GetKey(0).value;
    }
    else if (n >= 2)
    {
        CalculateSegmentPolynomial(curve, 0, coefficients[0]);
        if (n == 2)
        {
            std::copy(coefficients[0], coefficients[0] + 4, coefficients[1]);
        }
        else
        {
            CalculateSegmentPolynomial(curve, 1, coefficients[1]);
            splitTime = curve.GetKey(1).time;
        }
    }
    for (float(&segment)[4] : coefficients)
        ScaleTerms(segment, scale, scale, scale, scale);
    return true;
}

void OptimizedPolynomialCurve::Integrate()
{
    for (float(&segment)[4] : coefficients)
        ScaleTerms(segment, 1.0f / 4.0f, 1.0f / 3.0f, 1.0f / 2.0f, 1.0f);
}

void OptimizedPolynomialCurve::DoubleIntegrate()
{
    const float* c = coefficients[0];
    const float t = splitTime;
    velocityAtSplit = (((c[0] / 4.0f * t + c[1] / 3.0f) * t + c[2] / 2.0f) * t + c[3]) * t;
    for (float(&segment)[4] : coefficients)
        ScaleTerms(segment, 1.0f / 20.0f, 1.0f / 12.0f, 1.0f / 6.0f, 1.0f / 2.0f);
}

float OptimizedPolynomialCurve::Evaluate(float t) const
{
    // With two keys segment 1 repeats segment 0 after the split at 1, so t = 1 must stay in 0.
    return t <= splitTime ? Horner(coefficients[0], t) : Horner(coefficients[1], t - splitTime);
}

float OptimizedPolynomialCurve::EvaluateIntegrated(float t) const
{
    const float x0 = std::min(t, splitTime);
    const float x1 = std::max(0.0f, t - splitTime);
    return Horner(coefficients[0], x0) * x0 + Horner(coefficients[1], x1) * x1;
}

float OptimizedPolynomialCurve::EvaluateDoubleIntegrated(float t) const
{
    const float x0 = std::min(t, splitTime);
    const float x1 = std::max(0.0f, t - splitTime);
    return Horner(coefficients[0], x0) * x0 * x0 + Horner(coefficients[1], x1) * x1 * x1 + x1 * velocityAtSplit;
}

std::pair<float, float> OptimizedPolynomialCurve::FindMinMaxIntegrated() const
{
    std::pair<float, float> minMax(0.0f, 0.0f);
    const float starts[2] = {0.0f, splitTime};
    const float ends[2] = {splitTime, 1.0f};
    for (int s = 0; s < 2; ++s)
    {
        // Extrema of the integral lie where its derivative, the curve itself, is zero.
        const float* c = coefficients[s];
        float roots[3];
        const int count = CubicPolynomialRootsGeneric(roots, 4.0f * c[0], 3.0f * c[1], 2.0f * c[2], c[3]);
        for (int r = 0; r < count; ++r)
        {
            const float t = roots[r] + starts[s];
            if (starts[s] <= t && t < ends[s])
                Widen(minMax, EvaluateIntegrated(t));
        }
        Widen(minMax, EvaluateIntegrated(ends[s]));
    }
    return minMax;
}

std::pair<float, float> OptimizedPolynomialCurve::FindMinMaxDoubleIntegrated() const
{
    std::pair<float, float> minMax(0.0f, 0.0f);
    float times[4] = {0.05f, 0.1f, 0.15f, 0.2f};
    for (int group = 0; group < 5; ++group)
    {
        float values[4];
        for (int i = 0; i < 4; ++i)
        {
            values[i] = EvaluateDoubleIntegrated(times[i]);
            times[i] += 0.2f;
        }
        minMax = CalculateMinMax(minMax, values);
    }
    return minMax;
}

void SetPolynomialCurveToValue(AnimationCurveTpl<float>& curve, OptimizedPolynomialCurve& poly, float value)
{
    const KeyframeTpl<float> keys[2] = {KeyframeTpl<float>(0.0f, value), KeyframeTpl<float>(1.0f, value)};
    curve.Assign(keys, keys + 2);
    poly.BuildOptimizedCurve(curve, 1.0f);
}

void SetPolynomialCurveToLinear(AnimationCurveTpl<float>& curve, OptimizedPolynomialCurve& poly)
{
    KeyframeTpl<float> keys[2] = {KeyframeTpl<float>(0.0f, 0.0f), KeyframeTpl<float>(1.0f, 1.0f)};
    keys[0].outSlope = 1.0f;
    keys[1].inSlope = 1.0f;
    curve.Assign(keys, keys + 2);
    poly.BuildOptimizedCurve(curve, 1.0f);
}
