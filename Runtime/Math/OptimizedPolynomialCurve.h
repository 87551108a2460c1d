#pragma once
// OptimizedPolynomialCurve: the two-segment cubic form of a float curve over a normalised lifetime
// [0, 1], for curves of at most three keys from 0 to 1, which particles evaluate per particle. It
// can be integrated once or twice in place (the coefficients then describe the integral from 0),
// so that integrated values cost as little as plain ones.
//
// A plain value: built on one thread from its key curve whenever that changes, then read from any
// number of threads.
#include <utility>

template <typename T>
class AnimationCurveTpl;

struct OptimizedPolynomialCurve
{
    // Segment 0 covers [0, splitTime] in local time x = t, segment 1 [splitTime, 1] in
    // x = t - splitTime; each (c0, c1, c2, c3) is c0 x^3 + c1 x^2 + c2 x + c3.
    float coefficients[2][4] = {};
    float splitTime = 1.0f;
    // After DoubleIntegrate: the first integral of the curve from 0 to splitTime.
    float velocityAtSplit = 0.0f;

    // Builds the form of `curve` times `scale`; false, with nothing changed, when the curve is not
    // valid for it (IsValidOptimizedPolynomialCurve).
    bool BuildOptimizedCurve(const AnimationCurveTpl<float>& curve, float scale);

    // Turn freshly built coefficients into those of the first or the second integral from 0; each
    // is applied at most once after a build.
    void Integrate();
    void DoubleIntegrate();

    // The value at normalised time t of the form as built, as integrated, as double integrated.
    float Evaluate(float t) const;
    float EvaluateIntegrated(float t) const;
    float EvaluateDoubleIntegrated(float t) const;

    // (minimum, maximum) over [0, 1] of the integral (after Integrate), including 0; exact at the
    // integral's extrema.
    std::pair<float, float> FindMinMaxIntegrated() const;
    // (minimum, maximum) of the double integral (after DoubleIntegrate), including 0, sampled at
    // the twenty times 0.05, 0.10, ..., 1.00.
    std::pair<float, float> FindMinMaxDoubleIntegrated() const;
};

// Whether the form can hold `curve`: at most three unweighted keys from time 0 to time 1 (within
// 0.0001), the last segment not stepped between different values; fewer than two keys always fit.
bool IsValidOptimizedPolynomialCurve(const AnimationCurveTpl<float>& curve);

// Set `curve` to the constant `value` (two flat keys at 0 and 1; none for a non-finite value) or to
// the line from (0, 0) to (1, 1), and build `poly` from it with scale 1.
void SetPolynomialCurveToValue(AnimationCurveTpl<float>& curve, OptimizedPolynomialCurve& poly, float value);
void SetPolynomialCurveToLinear(AnimationCurveTpl<float>& curve, OptimizedPolynomialCurve& poly);
