#include "Runtime/Math/PolynomialCurve.h"

#include <algorithm>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/CubicPolynomial.h"

namespace
{
// The last segment ends a little after 1 so that t = 1 falls inside it (the float 0x3F8147AE).
constexpr float kLastEndTime = 1.01f;

void SetConstant(float c[4], float value)
{
    c[0] = c[1] = c[2] = 0.0f;
    c[3] = value;
}

// Ping-pong and repeat cannot be held by constant end segments; repeat uncached (3) and unknown
// codes are accepted and held like clamp. The public wrap modes tell codes 0 and 1 apart exactly.
bool WrapsAround(WrapMode mode)
{
    return mode == kWrapModePingPong || mode == kWrapModeLoop;
}

// The segments a curve of two or more keys needs: one per key pair plus the constant ends.
int SegmentsNeeded(const AnimationCurveTpl<float>& curve)
{
    const int n = curve.GetKeyCount();
    return n - 1 + (curve.GetKey(0).time != 0.0f ? 1 : 0) + (curve.GetKey(n - 1).time != 1.0f ? 1 : 0);
}
} // namespace

PolynomialCurve::PolynomialValid PolynomialCurve::IsValidPolynomialCurve(const AnimationCurveTpl<float>& curve)
{
    const int n = curve.GetKeyCount();
    if (n == 0)
        return kPolyValid;
    int segments = n - 1;
    if (curve.GetKey(0).time != 0.0f)
    {
        if (WrapsAround(curve.GetPreInfinity()))
            return kPolyPreWrapUnsupported;
        ++segments;
    }
    if (curve.GetKey(n - 1).time != 1.0f)
    {
        if (WrapsAround(curve.GetPostInfinity()))
            return kPolyPostWrapUnsupported;
        ++segments;
    }
    return segments <= kMaxSegments ? kPolyValid : kPolyTooManySegments;
}

bool PolynomialCurve::BuildCurve(const AnimationCurveTpl<float>& curve, float scale)
{
    const int n = curve.GetKeyCount();
    if (n >= 2 && SegmentsNeeded(curve) > kMaxSegments)
    {
        ErrorStringMsg("PolynomialCurve::BuildCurve: the curve needs %d segments, at most %d fit",
                       SegmentsNeeded(curve), kMaxSegments);
        return false;
    }
    *this = PolynomialCurve();
    count = 1;
    endTimes[0] = kLastEndTime;
    if (n == 0)
    {
        SetConstant(coefficients[0], scale);
        return true;
    }
    if (n == 1)
    {
        SetConstant(coefficients[0], curve.GetKey(0).value * scale);
        return true;
    }

    int offset = 0;
    if (curve.GetKey(0).time != 0.0f)
    {
        SetConstant(coefficients[0], curve.GetKey(0).value);
        endTimes[0] = curve.GetKey(0).time;
        offset = 1;
    }
    for (int i = 0; i + 1 < n; ++i)
    {
        CalculateSegmentPolynomial(curve, i, coefficients[i + offset]);
        endTimes[i + offset] = curve.GetKey(i + 1).time;
    }
    count = n - 1 + offset;
    if (curve.GetKey(n - 1).time != 1.0f)
    {
        SetConstant(coefficients[count], curve.GetKey(n - 1).value);
        ++count;
    }
    endTimes[count - 1] = kLastEndTime;
    for (int i = 0; i < count; ++i)
        ScaleTerms(coefficients[i], scale, scale, scale, scale);
    return true;
}

int PolynomialCurve::UsedSegments() const
{
    return std::clamp(count, 0, kMaxSegments);
}

int PolynomialCurve::FindSegment(float t) const
{
    const int used = UsedSegments();
    if (used == 0)
        return -1;
    // Particles ask in any order, so the search does not branch on t: the end times before the
    // last follow the keys' order, and the number of them below t is the first segment whose end
    // is not below t.
    int segment = 0;
    for (int i = 0; i + 1 < used; ++i)
        segment += t > endTimes[i] ? 1 : 0;
    return segment;
}

void PolynomialCurve::AccumulateIntegrals()
{
    const int used = UsedSegments();
    float integral = 0.0f;
    for (int i = 0; i < used; ++i)
    {
        integralAtStart[i] = integral;
        if (i + 1 == used)
            break;
        const float* c = coefficients[i];
        const float length = endTimes[i] - SegmentStart(i);
        integral += (((c[0] / 4.0f * length + c[1] / 3.0f) * length + c[2] / 2.0f) * length + c[3]) * length;
    }
}

void PolynomialCurve::Integrate()
{
    AccumulateIntegrals();
    for (int i = 0; i < UsedSegments(); ++i)
        ScaleTerms(coefficients[i], 1.0f / 4.0f, 1.0f / 3.0f, 1.0f / 2.0f, 1.0f);
}

void PolynomialCurve::DoubleIntegrate()
{
    AccumulateIntegrals();
    const int used = UsedSegments();
    float integral = 0.0f;
    for (int i = 0; i < used; ++i)
    {
        float* c = coefficients[i];
        ScaleTerms(c, 1.0f / 20.0f, 1.0f / 12.0f, 1.0f / 6.0f, 1.0f / 2.0f);
        doubleIntegralAtStart[i] = integral;
        const float length = std::max(0.0f, endTimes[i] - SegmentStart(i));
        integral += length * integralAtStart[i] + Horner(c, length) * length * length;
    }
}

float PolynomialCurve::Evaluate(float t) const
{
    const int i = FindSegment(t);
    if (i < 0)
        return 0.0f;
    return Horner(coefficients[i], t - SegmentStart(i));
}

float PolynomialCurve::EvaluateIntegrated(float t) const
{
    const int i = FindSegment(t);
    if (i < 0)
        return 0.0f;
    const float x = t - SegmentStart(i);
    return integralAtStart[i] + Horner(coefficients[i], x) * x;
}

float PolynomialCurve::EvaluateDoubleIntegrated(float t) const
{
    const int i = FindSegment(t);
    if (i < 0)
        return 0.0f;
    const float x = t - SegmentStart(i);
    return doubleIntegralAtStart[i] + integralAtStart[i] * x + Horner(coefficients[i], x) * x * x;
}

std::pair<float, float> PolynomialCurve::FindMinMaxIntegrated() const
{
    std::pair<float, float> minMax(0.0f, 0.0f);
    for (int i = 0; i < UsedSegments(); ++i)
    {
        // Extrema of the integral lie where its derivative, the curve itself, is zero.
        const float* c = coefficients[i];
        const float start = SegmentStart(i);
        float roots[3];
        const int found = CubicPolynomialRootsGeneric(roots, 4.0f * c[0], 3.0f * c[1], 2.0f * c[2], c[3]);
        for (int r = 0; r < found; ++r)
        {
            const float t = roots[r] + start;
            if (start <= t && t < endTimes[i])
                Widen(minMax, EvaluateIntegrated(t));
        }
        Widen(minMax, EvaluateIntegrated(endTimes[i]));
    }
    return minMax;
}

std::pair<float, float> PolynomialCurve::FindMinMaxDoubleIntegrated() const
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
