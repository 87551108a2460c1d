#pragma once
// Cubic polynomials behind the polynomial curve forms (PolynomialCurve.h,
// OptimizedPolynomialCurve.h): evaluation and per-term scaling, the closed-form real roots used to
// find extrema of integrated curves, the widening of a (minimum, maximum) pair, and the cubic of
// one key-curve segment.
// Coefficients run from the cubic term down: (c0, c1, c2, c3) is c0 x^3 + c1 x^2 + c2 x + c3.
#include <utility>

template <typename T>
class AnimationCurveTpl;

// Writes the real roots of a x^3 + b x^2 + c x + d = 0 to `roots` and returns their count: 3 or 1
// for a cubic, 2 or 0 for a quadratic (|a| below 0.0001), 1 or 0 for a line (|b| below 0.00001).
// The first root of a cubic is its largest; the others are not sorted and may repeat. Cubics are
// solved in double precision.
int CubicPolynomialRootsGeneric(float roots[3], double a, double b, double c, double d);

// The cubic (c0, c1, c2, c3) at x, in Horner form.
inline float Horner(const float c[4], float x)
{
    return ((c[0] * x + c[1]) * x + c[2]) * x + c[3];
}

// Multiplies each coefficient by its own factor (integrating divides each term by its new power).
inline void ScaleTerms(float c[4], float s0, float s1, float s2, float s3)
{
    c[0] *= s0;
    c[1] *= s1;
    c[2] *= s2;
    c[3] *= s3;
}

// The pair widened to include `value`, or the four values.
void Widen(std::pair<float, float>& minMax, float value);
std::pair<float, float> CalculateMinMax(std::pair<float, float> minMax, const float values[4]);

// The cubic of the segment from key `lhs` to the next key in local time x = t - that key's time,
// computed as the curve's evaluation cache does (a stepped segment is a constant).
void CalculateSegmentPolynomial(const AnimationCurveTpl<float>& curve, int lhs, float coefficients[4]);
