#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Math/CubicPolynomial.h"
#include "Runtime/Math/OptimizedPolynomialCurve.h"
#include "Runtime/Math/PolynomialCurve.h"
#include "Runtime/Math/Tests/AnimationCurveTestSupport.h"
#include "Runtime/Math/Tests/MathTestSupport.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
using Curve = AnimationCurveTpl<float>;
using Key = KeyframeTpl<float>;


// Both forms built from the same curve, for the checks they share.
struct BothForms
{
    OptimizedPolynomialCurve optimized;
    PolynomialCurve general;

    explicit BothForms(const Curve& curve, float scale = 1.0f)
    {
        EXPECT_TRUE(optimized.BuildOptimizedCurve(curve, scale));
        EXPECT_EQ(PolynomialCurve::IsValidPolynomialCurve(curve), PolynomialCurve::kPolyValid);
        EXPECT_TRUE(general.BuildCurve(curve, scale));
    }
    void Integrate()
    {
        optimized.Integrate();
        general.Integrate();
    }
    void DoubleIntegrate()
    {
        optimized.DoubleIntegrate();
        general.DoubleIntegrate();
    }
};

// The first and second integrals of the key curve from 0 to t, by the trapezoid rule on a fine grid.
struct NumericIntegrals
{
    float first, second;
};

NumericIntegrals Integrate(const Curve& curve, float t)
{
    const int steps = 20000;
    const double h = t / steps;
    double integral = 0.0, doubleIntegral = 0.0;
    double previous = curve.Evaluate(0.0f);
    for (int i = 1; i <= steps; ++i)
    {
        const double value = curve.Evaluate(static_cast<float>(i * h));
        const double next = integral + 0.5 * (previous + value) * h;
        doubleIntegral += 0.5 * (integral + next) * h;
        integral = next;
        previous = value;
    }
    return {static_cast<float>(integral), static_cast<float>(doubleIntegral)};
}

Curve Triangle()
{
    return MakeCurve({MakeKey(0, 0, 2, 2), MakeKey(0.5f, 1, 2, -2), MakeKey(1, 0, -2, -2)});
}

TEST(CubicPolynomialRootsGeneric, KnownRoots)
{
    struct Case
    {
        const char* name;
        double a, b, c, d;
        int count;
        float roots[3];
    };
    const Case cases[] = {
        {"three roots, largest first", 1, -6, 11, -6, 3, {3, 2, 1}},
        {"quadratic", 0, 1, 0, -1, 2, {1, -1, 0}},
        {"line", 0, 0, 2, -1, 1, {0.5f, 0, 0}},
        {"constant", 0, 0, 0, 3, 0, {0, 0, 0}},
        {"quadratic without real roots", 0, 1, 0, 1, 0, {0, 0, 0}},
        {"one real root", 1, 0, 1, 10, 1, {-2, 0, 0}},
        // Degenerate forms of the closed solution: a zero linear term after depressing the cubic,
        // a triple root.
        {"x^3 + 1", 1, 0, 0, 1, 1, {-1, 0, 0}},
        {"x^3 - 8", 2, 0, 0, -16, 1, {2, 0, 0}},
        {"(x - 1)^3", 1, -3, 3, -1, 3, {1, 1, 1}},
        {"x^3 - x", 1, 0, -1, 0, 3, {1, 0, -1}},
    };
    for (const Case& c : cases)
    {
        float roots[3] = {};
        ASSERT_EQ(CubicPolynomialRootsGeneric(roots, c.a, c.b, c.c, c.d), c.count) << c.name;
        for (int i = 0; i < c.count; ++i)
            EXPECT_NEAR(roots[i], c.roots[i], 2e-3f) << c.name << ", root " << i;
    }
}

TEST(CubicPolynomialRootsGeneric, FindsEveryRootOfRandomCubics)
{
    MathRandom random(21);
    for (int i = 0; i < 301; ++i)
    {
        // Three distinct real roots in [-3, 3], scaled by a random leading coefficient.
        float r[3];
        for (float& root : r)
            root = random.Range(-3.0f, 3.0f);
        if (std::fabs(r[0] - r[1]) < 0.1f || std::fabs(r[1] - r[2]) < 0.1f || std::fabs(r[0] - r[2]) < 0.1f)
            continue;
        const double a = random.Range(0.5f, 4.0f) * (i % 2 == 0 ? 1.0 : -1.0);
        const double b = -a * (r[0] + r[1] + r[2]);
        const double c = a * (r[0] * r[1] + r[1] * r[2] + r[0] * r[2]);
        const double d = -a * r[0] * r[1] * r[2];
        float roots[3];
        ASSERT_EQ(CubicPolynomialRootsGeneric(roots, a, b, c, d), 3) << i;
        EXPECT_NEAR(roots[0], std::max({r[0], r[1], r[2]}), 1e-3f) << i;
        for (float expected : r)
        {
            const float nearest = std::min(
                {std::fabs(roots[0] - expected), std::fabs(roots[1] - expected), std::fabs(roots[2] - expected)});
            EXPECT_LT(nearest, 1e-3f) << i << ": root " << expected;
        }
    }
}

TEST(CalculateMinMax, WidensThePairByFourValues)
{
    const float values[4] = {0.5f, -2.0f, 3.0f, 1.0f};
    EXPECT_EQ(CalculateMinMax({0.0f, 0.0f}, values), std::make_pair(-2.0f, 3.0f));
    EXPECT_EQ(CalculateMinMax({-5.0f, 5.0f}, values), std::make_pair(-5.0f, 5.0f));
}

TEST(PolynomialCurves, ConstantOneIntegratesToTimeAndHalfTimeSquared)
{
    Curve curve;
    OptimizedPolynomialCurve constant;
    SetPolynomialCurveToValue(curve, constant, 1.0f);
    ASSERT_EQ(curve.GetKeyCount(), 2);
    BothForms forms(curve);
    forms.Integrate();
    for (float t : {0.0f, 0.5f, 1.0f})
    {
        EXPECT_NEAR(forms.optimized.EvaluateIntegrated(t), t, 1e-6f);
        EXPECT_NEAR(forms.general.EvaluateIntegrated(t), t, 1e-6f);
    }
    BothForms twice(curve);
    twice.DoubleIntegrate();
    const float expected[][2] = {{0.25f, 0.03125f}, {0.5f, 0.125f}, {0.75f, 0.28125f}, {1.0f, 0.5f}};
    for (const auto& e : expected)
    {
        EXPECT_NEAR(twice.optimized.EvaluateDoubleIntegrated(e[0]), e[1], 1e-6f) << e[0];
        EXPECT_NEAR(twice.general.EvaluateDoubleIntegrated(e[0]), e[1], 1e-6f) << e[0];
    }
    // A value that cannot be a key leaves the curve empty: the constant 0.
    SetPolynomialCurveToValue(curve, constant, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(curve.GetKeyCount(), 0);
    EXPECT_EQ(constant.Evaluate(0.5f), 0.0f);
}

TEST(PolynomialCurves, LineIntegratesToHalfSquareAndSixthCube)
{
    Curve curve;
    OptimizedPolynomialCurve line;
    SetPolynomialCurveToLinear(curve, line);
    for (float t : {0.0f, 0.3f, 1.0f})
        EXPECT_NEAR(line.Evaluate(t), t, 1e-6f);
    BothForms once(curve);
    once.Integrate();
    BothForms twice(curve);
    twice.DoubleIntegrate();
    for (float t : {0.1f, 0.25f, 0.5f, 0.8f, 1.0f})
    {
        EXPECT_NEAR(once.optimized.EvaluateIntegrated(t), t * t / 2, 1e-6f) << t;
        EXPECT_NEAR(once.general.EvaluateIntegrated(t), t * t / 2, 1e-6f) << t;
        EXPECT_NEAR(twice.optimized.EvaluateDoubleIntegrated(t), t * t * t / 6, 1e-6f) << t;
        EXPECT_NEAR(twice.general.EvaluateDoubleIntegrated(t), t * t * t / 6, 1e-6f) << t;
    }
}

TEST(PolynomialCurves, IntegralsAgreeWithNumericalIntegrationOfTheKeyCurve)
{
    const Curve curves[] = {
        Triangle(),
        MakeCurve({MakeKey(0, 1, 0, -3), MakeKey(0.3f, -1, 0, 0), MakeKey(1, 2, 4, 4)}),
        MakeCurve({MakeKey(0, -1, 0, 5), MakeKey(1, 0.5f, -2, 0)}),
    };
    for (const Curve& curve : curves)
    {
        BothForms once(curve, 2.0f);
        once.Integrate();
        BothForms twice(curve, 2.0f);
        twice.DoubleIntegrate();
        for (float t : {0.1f, 0.3f, 0.5f, 0.65f, 0.9f, 1.0f})
        {
            const NumericIntegrals expected = Integrate(curve, t);
            EXPECT_NEAR(once.optimized.EvaluateIntegrated(t), 2 * expected.first, 1e-4f) << t;
            EXPECT_NEAR(once.general.EvaluateIntegrated(t), 2 * expected.first, 1e-4f) << t;
            EXPECT_NEAR(twice.optimized.EvaluateDoubleIntegrated(t), 2 * expected.second, 1e-4f) << t;
            EXPECT_NEAR(twice.general.EvaluateDoubleIntegrated(t), 2 * expected.second, 1e-4f) << t;
        }
    }
}

// The extremum search against dense sampling of the same integral.
template <typename Form>
void ExpectMinMaxOfIntegral(const Form& integrated, float end)
{
    float lo = 0.0f, hi = 0.0f;
    for (int i = 0; i <= 2000; ++i)
    {
        const float v = integrated.EvaluateIntegrated(end * i / 2000.0f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    const std::pair<float, float> found = integrated.FindMinMaxIntegrated();
    EXPECT_NEAR(found.first, lo, 1e-5f);
    EXPECT_NEAR(found.second, hi, 1e-5f);
    EXPECT_LE(found.first, lo + 1e-6f);
    EXPECT_GE(found.second, hi - 1e-6f);
}

template <typename Form>
void ExpectMinMaxOfDoubleIntegral(const Form& integrated)
{
    float lo = 0.0f, hi = 0.0f;
    for (int i = 1; i <= 20; ++i)
    {
        const float v = integrated.EvaluateDoubleIntegrated(i * 0.05f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    const std::pair<float, float> found = integrated.FindMinMaxDoubleIntegrated();
    EXPECT_NEAR(found.first, lo, 1e-5f);
    EXPECT_NEAR(found.second, hi, 1e-5f);
}

TEST(PolynomialCurves, MinMaxOfTheIntegralsIncludesInnerExtrema)
{
    // Positive, then negative, then positive again: the integral has a maximum and a minimum
    // strictly inside.
    const Curve wave = MakeCurve({MakeKey(0, 1, 0, 0), MakeKey(0.5f, -1, 0, 0), MakeKey(1, 1, 0, 0)});
    BothForms once(wave);
    once.Integrate();
    ExpectMinMaxOfIntegral(once.optimized, 1.0f);
    ExpectMinMaxOfIntegral(once.general, 1.01f);
    EXPECT_GT(once.optimized.FindMinMaxIntegrated().second, once.optimized.EvaluateIntegrated(1.0f));

    BothForms twice(wave, -3.0f);
    twice.DoubleIntegrate();
    ExpectMinMaxOfDoubleIntegral(twice.optimized);
    ExpectMinMaxOfDoubleIntegral(twice.general);

    // An eight-segment curve with constant ends.
    const Curve general = MakeCurve({MakeKey(0.1f, 1, 0, 0), MakeKey(0.2f, -2, 0, 0), MakeKey(0.35f, 0.5f, 3, 3),
                                     MakeKey(0.5f, -1, 0, 0), MakeKey(0.7f, 2, 0, 0), MakeKey(0.9f, -0.5f, -1, 0)});
    PolynomialCurve form;
    ASSERT_TRUE(form.BuildCurve(general, 1.0f));
    PolynomialCurve integrated = form;
    integrated.Integrate();
    ExpectMinMaxOfIntegral(integrated, 1.01f);
    PolynomialCurve doubleIntegrated = form;
    doubleIntegrated.DoubleIntegrate();
    ExpectMinMaxOfDoubleIntegral(doubleIntegrated);
}

TEST(PolynomialCurve, BuiltFormEvaluatesLikeTheClampedKeyCurve)
{
    const Curve curve = MakeCurve({MakeKey(0.1f, 1, 0, 0), MakeKey(0.2f, -2, 0, 0), MakeKey(0.35f, 0.5f, 3, kInf),
                                   MakeKey(0.5f, -1, 0, 0), MakeKey(0.7f, 2, 0, 0), MakeKey(0.9f, -0.5f, -1, 0)});
    PolynomialCurve form;
    ASSERT_TRUE(form.BuildCurve(curve, 0.5f));
    EXPECT_EQ(form.count, 7);
    EXPECT_EQ(form.endTimes[0], 0.1f);
    EXPECT_EQ(form.endTimes[5], 0.9f);
    // Off the key times: at a key a stepped segment of the form still holds, the key curve has
    // already jumped.
    for (int i = 0; i < 1000; ++i)
    {
        const float t = (i + 0.5f) / 1000.0f;
        EXPECT_NEAR(form.Evaluate(t), 0.5f * curve.Evaluate(t), 2e-5f) << t;
    }

    // Keys at 0.2 and 0.8: constant, cubic, constant.
    const Curve inner = MakeCurve({MakeKey(0.2f, 1, 0, 1), MakeKey(0.8f, 3, 1, 0)});
    ASSERT_TRUE(form.BuildCurve(inner, 1.0f));
    EXPECT_EQ(form.count, 3);
    uint32_t lastEnd;
    std::memcpy(&lastEnd, &form.endTimes[2], sizeof(lastEnd));
    EXPECT_EQ(lastEnd, 0x3F8147AEu);
    EXPECT_EQ(form.endTimes[0], 0.2f);
    EXPECT_EQ(form.endTimes[1], 0.8f);
    const float constantStart[4] = {0, 0, 0, 1};
    const float constantEnd[4] = {0, 0, 0, 3};
    EXPECT_TRUE(std::equal(constantStart, constantStart + 4, form.coefficients[0]));
    EXPECT_TRUE(std::equal(constantEnd, constantEnd + 4, form.coefficients[2]));

    // No keys: the constant given by the scale; one key: that key's value times the scale.
    ASSERT_TRUE(form.BuildCurve(Curve(), 4.0f));
    EXPECT_EQ(form.count, 1);
    EXPECT_EQ(form.Evaluate(0.5f), 4.0f);
    ASSERT_TRUE(form.BuildCurve(MakeCurve({MakeKey(0.5f, 3)}), 2.0f));
    EXPECT_EQ(form.Evaluate(0.1f), 6.0f);
    // A form that was never built has no segments.
    EXPECT_EQ(PolynomialCurve().Evaluate(0.5f), 0.0f);
    EXPECT_EQ(PolynomialCurve().FindMinMaxIntegrated(), std::make_pair(0.0f, 0.0f));
}

TEST(PolynomialCurve, ValidityDependsOnWrapModesAndSegmentCount)
{
    const Curve inner = MakeCurve({MakeKey(0.2f, 1), MakeKey(0.8f, 3)});
    const Curve full = MakeCurve({MakeKey(0, 1), MakeKey(1, 3)});
    // Eight keys strictly inside (0, 1): seven cubics and two constant ends.
    Curve nine;
    for (int i = 0; i < 8; ++i)
        nine.AddKey(MakeKey(0.1f + 0.1f * i, static_cast<float>(i % 3)));
    Curve eight = nine;
    eight.GetKey(0).time = 0.0f;

    struct Case
    {
        const char* name;
        Curve curve;
        WrapMode pre, post;
        PolynomialCurve::PolynomialValid expected;
    };
    const Case cases[] = {
        {"empty", Curve(), kWrapModeLoop, kWrapModeLoop, PolynomialCurve::kPolyValid},
        {"inner, clamped", inner, kWrapModeClampForever, kWrapModeClampForever, PolynomialCurve::kPolyValid},
        {"inner, repeat before", inner, kWrapModeLoop, kWrapModeClampForever, PolynomialCurve::kPolyPreWrapUnsupported},
        {"inner, ping-pong after", inner, kWrapModeClampForever, kWrapModePingPong,
         PolynomialCurve::kPolyPostWrapUnsupported},
        // WrapMode 0 stores repeat uncached, which the form holds like clamp.
        {"inner, repeat uncached", inner, kWrapModeDefault, kWrapModeDefault, PolynomialCurve::kPolyValid},
        {"from 0 to 1, repeat", full, kWrapModeLoop, kWrapModePingPong, PolynomialCurve::kPolyValid},
        {"eight segments", eight, kWrapModeClampForever, kWrapModeClampForever, PolynomialCurve::kPolyValid},
        {"nine segments", nine, kWrapModeClampForever, kWrapModeClampForever, PolynomialCurve::kPolyTooManySegments},
    };
    for (const Case& c : cases)
    {
        Curve curve = c.curve;
        curve.SetPreInfinity(c.pre);
        curve.SetPostInfinity(c.post);
        EXPECT_EQ(PolynomialCurve::IsValidPolynomialCurve(curve), c.expected) << c.name;
    }

    PolynomialCurve form;
    ASSERT_TRUE(form.BuildCurve(eight, 1.0f));
    EXPECT_EQ(form.count, 8);
    const PolynomialCurve built = form;
    LogCapture log;
    log.Expect(LogType_Error, "PolynomialCurve::BuildCurve: the curve needs 9 segments, at most 8 fit");
    EXPECT_FALSE(form.BuildCurve(nine, 1.0f));
    EXPECT_EQ(std::memcmp(&form, &built, sizeof(form)), 0);
}

TEST(OptimizedPolynomialCurve, ValidForAtMostThreeUnweightedKeysFromZeroToOne)
{
    const Curve three = MakeCurve({MakeKey(0, 0), MakeKey(0.4f, 1), MakeKey(1, 0)});
    Curve weighted = three;
    weighted.GetKey(1).weightedMode = kKeyframeWeightedIn;
    Curve lateStart = three;
    lateStart.GetKey(0).time = 0.01f;
    Curve earlyEnd = three;
    earlyEnd.GetKey(2).time = 0.9f;
    Curve nearEnds = three;
    nearEnds.GetKey(0).time = 0.00005f;
    nearEnds.GetKey(2).time = 0.99995f;

    struct Case
    {
        const char* name;
        Curve curve;
        bool valid;
    };
    const Case cases[] = {
        {"empty", Curve(), true},
        {"one key anywhere", MakeCurve({MakeKey(0.5f, 2)}), true},
        {"three keys", three, true},
        {"four keys", MakeCurve({MakeKey(0, 0), MakeKey(0.3f, 1), MakeKey(0.6f, 0), MakeKey(1, 1)}), false},
        {"weighted key", weighted, false},
        {"first key at 0.01", lateStart, false},
        {"last key at 0.9", earlyEnd, false},
        {"ends within 0.0001", nearEnds, true},
        {"stepped, equal values", MakeCurve({MakeKey(0, 2, 0, kInf), MakeKey(1, 2)}), true},
        {"stepped, different values", MakeCurve({MakeKey(0, 2, 0, kInf), MakeKey(1, 3)}), false},
        {"stepped first segment", MakeCurve({MakeKey(0, 2, 0, kInf), MakeKey(0.5f, 3), MakeKey(1, 1)}), true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(IsValidOptimizedPolynomialCurve(c.curve), c.valid) << c.name;
        OptimizedPolynomialCurve form;
        form.coefficients[0][3] = 42.0f;
        EXPECT_EQ(form.BuildOptimizedCurve(c.curve, 1.0f), c.valid) << c.name;
        if (!c.valid)
        {
            EXPECT_EQ(form.coefficients[0][3], 42.0f) << c.name;
        }
    }
}

TEST(OptimizedPolynomialCurve, BuiltFormEvaluatesLikeTheKeyCurve)
{
    const Curve curves[] = {
        MakeCurve({MakeKey(0, 0.2f, 0, 1), MakeKey(0.4f, 1, -1, -1), MakeKey(1, -0.5f, 2, 0)}),
        MakeCurve({MakeKey(0, 1, 0, -2), MakeKey(1, 3, 5, 0)}),
        MakeCurve({MakeKey(0, 1, 0, kInf), MakeKey(0.5f, 3), MakeKey(1, 1)}),
    };
    for (const Curve& curve : curves)
    {
        OptimizedPolynomialCurve form;
        ASSERT_TRUE(form.BuildOptimizedCurve(curve, -2.0f));
        for (int i = 0; i < 1000; ++i)
        {
            const float t = (i + 0.5f) / 1000.0f;
            EXPECT_NEAR(form.Evaluate(t), -2.0f * curve.Evaluate(t), 2e-5f) << t;
        }
    }
    OptimizedPolynomialCurve single;
    ASSERT_TRUE(single.BuildOptimizedCurve(MakeCurve({MakeKey(0.3f, 5)}), 3.0f));
    EXPECT_EQ(single.Evaluate(0.0f), 15.0f);
    EXPECT_EQ(single.Evaluate(0.9f), 15.0f);
}
} // namespace
