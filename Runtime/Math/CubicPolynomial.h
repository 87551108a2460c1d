#pragma once
// Cubic polynomials behind the polynomial curve forms (PolynomialCurve.h,
// OptimizedPolynomialCurve.h): the closed-form real roots used to find extrema of integrated
// curves, the widening of a (minimum, maximum) pair, and the cubic of one key-curve segment.
// Coefficients run from the cubic term down: (c0, c1, c2, c3) is c0 x^3 + c1 x^2 + c2 x + c3.
#include <utility>

template <typename T>
class AnimationCurveTpl;

// Writes the real roots of a x^3 + b x^2 + c x + d = 0 to `roots` and returns their count: 3 or 1
// for a cubic, 2 or 0 for a quadratic (|a| below 0.0001), 1 or 0 for a line (|b| below 0.00001).
// The first root of a cubic is its largest; the others are not sorted and may repeat. Cubics are
// solved in double precision.
int CubicPolynomialRootsGeneric(float roots[3], double a, double b, double c, double d);

// The pair widened to include the four values.
std::pair<float, float> CalculateMinMax(std::pair<float, float> minMax, const float values[4]);

// The cubic of the segment from key `lhs` to the next key in local time x = t - that key's time,
// computed as the curve's evaluation cache does (a stepped segment is a constant).
void CalculateSegmentPolynomial(const AnimationCurveTpl<float>& curve, int lhs, float coefficients[4]);
