#pragma once
// PolynomialCurve: the up-to-eight-segment cubic form of a float curve over a normalised lifetime
// [0, 1], for curves whose keys need not start at 0 or end at 1 as long as the curve holds its end
// values outside the keys. Like OptimizedPolynomialCurve it can be integrated once or twice in
// place; each segment then also carries the integrals accumulated up to its start.
//
// A plain value: built on one thread from its key curve whenever that changes, then read from any
// number of threads.
#include <cstdint>
#include <utility>

template <typename T>
class AnimationCurveTpl;

struct PolynomialCurve
{
    enum PolynomialValid
    {
        kPolyValid = 0,               // converts into at most eight segments
        kPolyPreWrapUnsupported = 1,  // starts after 0 and repeats or ping-pongs before its first key
        kPolyPostWrapUnsupported = 2, // ends before 1 and repeats or ping-pongs after its last key
        kPolyTooManySegments = 3,     // needs more than eight segments
    };
    static constexpr int kMaxSegments = 8;

    // Per segment (c0, c1, c2, c3) of c0 x^3 + c1 x^2 + c2 x + c3, x = t - the segment's start.
    float coefficients[kMaxSegments][4] = {};
    // After integration: the first and second integrals from 0 to each segment's start.
    float integralAtStart[kMaxSegments] = {};
    float doubleIntegralAtStart[kMaxSegments] = {};
    // Segment i covers (endTimes[i - 1], endTimes[i]], segment 0 starts at 0; the last used one
    // ends at 1.01 so that t = 1 falls inside it.
    float endTimes[kMaxSegments] = {};
    int32_t count = 0;

    static PolynomialValid IsValidPolynomialCurve(const AnimationCurveTpl<float>& curve);

    // Builds the form of `curve` times `scale`: constant segments before the first and after the
    // last key where those lie inside (0, 1), one cubic per key pair between them. An empty curve
    // counts as the constant 1. Refuses (false, logged, nothing changed) a curve that needs more
    // than eight segments; the wrap modes are the caller's to check with IsValidPolynomialCurve.
    bool BuildCurve(const AnimationCurveTpl<float>& curve, float scale);

    // Turn freshly built coefficients into those of the first or the second integral from 0; each
    // is applied at most once after a build.
    void Integrate();
    void DoubleIntegrate();

    // The value at normalised time t of the form as built, as integrated, as double integrated. A
    // time after every end time uses the last segment, a NaN time the first; a form without
    // segments is 0.
    float Evaluate(float t) const;
    float EvaluateIntegrated(float t) const;
    float EvaluateDoubleIntegrated(float t) const;

    // (minimum, maximum) of the integral (after Integrate) from 0 to 1.01, including 0; exact at the
    // integral's extrema.
    std::pair<float, float> FindMinMaxIntegrated() const;
    // (minimum, maximum) of the double integral (after DoubleIntegrate), including 0, sampled at
    // the twenty times 0.05, 0.10, ..., 1.00.
    std::pair<float, float> FindMinMaxDoubleIntegrated() const;

private:
    // The segment holding t: the first whose end time is not below t, else the last; -1 without
    // segments. Assumes the end times of a built form, ascending up to the last.
    int FindSegment(float t) const;
    int UsedSegments() const;
    float SegmentStart(int segment) const { return segment == 0 ? 0.0f : endTimes[segment - 1]; }
    // Fills integralAtStart from the coefficients as built.
    void AccumulateIntegrals();
};
