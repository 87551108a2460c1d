#include "Runtime/Math/CubicPolynomial.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Math/AnimationCurve.h"

namespace
{
// Two pi rounded to float and back, so that the three trigonometric roots match across platforms.
constexpr double kTwoPi = 6.2831854820251465;
constexpr double kFourPi = 12.566370964050293;

double SignedCubeRoot(double w)
{
    return w > 0.0 ? std::pow(w, 1.0 / 3.0) : -std::pow(-w, 1.0 / 3.0);
}

// The largest real root of a x^3 + b x^2 + c x + d (Cardano, on the cubic depressed by x = y - f).
double LargestCubicRoot(double a, double b, double c, double d)
{
    const double f = b / (3.0 * a);
    const double q = c / (3.0 * a) - f * f;
    const double r = f * f * f - f * c / (2.0 * a) + d / (2.0 * a);
    const double disc = r * r + q * q * q;
    if (disc > 0.0)
    {
        // One real root. Either root w of the resolvent quadratic gives it; the one of larger
        // magnitude keeps w away from zero, where -q / o would lose every digit (x^3 + 1 has
        // q = 0 and the other w is exactly 0).
        const double root = std::sqrt(disc);
        const double w = r > 0.0 ? -(root + r) : root - r;
        const double o = SignedCubeRoot(w);
        return o - q / o - f;
    }
    const double s = std::sqrt(-q * q * q);
    // q = 0 here means r = 0 too: a triple root.
    if (s == 0.0)
        return -f;
    // Rounding can push the cosine just outside [-1, 1].
    const double theta = std::acos(std::clamp(-r / s, -1.0, 1.0));
    const double o = std::pow(s, 1.0 / 3.0);
    const double k = o - q / o;
    const double r0 = k * std::cos(theta / 3.0) - f;
    const double r1 = k * std::cos((theta + kTwoPi) / 3.0) - f;
    const double r2 = k * std::cos((theta + kFourPi) / 3.0) - f;
    return std::max(r0, std::max(r1, r2));
}
} // namespace

int CubicPolynomialRootsGeneric(float roots[3], double a, double b, double c, double d)
{
    if (std::fabs(a) >= static_cast<double>(0.0001f))
    {
        roots[0] = static_cast<float>(LargestCubicRoot(a, b, c, d));
        // Deflate by the stored root: a x^2 + tau x + upsilon holds the other two.
        const double m = roots[0];
        const float tau = static_cast<float>(m * a + b);
        const float upsilon = static_cast<float>(m * a * m + b * m + c);
        const double disc = static_cast<double>(tau) * tau - 4.0 * a * upsilon;
        if (disc < 0.0)
            return 1;
        const double root = std::sqrt(disc);
        roots[1] = static_cast<float>((root - tau) * (0.5 / a));
        roots[2] = static_cast<float>((-root - tau) * (0.5 / a));
        return 3;
    }
    const float bf = static_cast<float>(b);
    const float cf = static_cast<float>(c);
    const float df = static_cast<float>(d);
    if (std::fabs(bf) < 0.00001f)
    {
        if (std::fabs(cf) > 0.00001f)
        {
            roots[0] = -df / cf;
            return 1;
        }
        return 0;
    }
    const float disc = cf * cf - 4.0f * bf * df;
    if (disc < 0.0f)
        return 0;
    const float root = std::sqrt(disc);
    roots[0] = (root - cf) * (0.5f / bf);
    roots[1] = (-root - cf) * (0.5f / bf);
    return 2;
}

void Widen(std::pair<float, float>& minMax, float value)
{
    minMax.first = std::min(minMax.first, value);
    minMax.second = std::max(minMax.second, value);
}

std::pair<float, float> CalculateMinMax(std::pair<float, float> minMax, const float values[4])
{
    for (int i = 0; i < 4; ++i)
        Widen(minMax, values[i]);
    return minMax;
}

void CalculateSegmentPolynomial(const AnimationCurveTpl<float>& curve, int lhs, float coefficients[4])
{
    AnimationCurveTpl<float>::Cache cache;
    curve.CalculateCacheData(cache, lhs, lhs + 1, 0.0f);
    std::copy(cache.coeff, cache.coeff + 4, coefficients);
}
