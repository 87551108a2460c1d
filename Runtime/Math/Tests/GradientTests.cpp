#include <cmath>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/Tests/MathTestSupport.h"

namespace
{
Gradient MakeGradient(std::initializer_list<Gradient::ColorKey> colors,
                      std::initializer_list<Gradient::AlphaKey> alphas, GradientMode mode = kGradientModeBlend)
{
    Gradient g;
    g.SetKeys(colors.begin(), unsigned(colors.size()), alphas.begin(), unsigned(alphas.size()));
    g.m_Mode = mode;
    return g;
}

const ColorRGBAf kBlack(0, 0, 0, 1), kWhite(1, 1, 1, 1), kBlue(0, 0, 1, 1), kYellow(1, 1, 0, 1);

void ExpectColorNear(const ColorRGBAf& actual, const ColorRGBAf& expected, float tolerance)
{
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
    EXPECT_NEAR(actual.a, expected.a, tolerance);
}

// One lane of a four-wide result.
ColorRGBAf Lane(const math::floatNx4& c, int k)
{
    float r[4], g[4], b[4], a[4];
    math::store(c.x, r);
    math::store(c.y, g);
    math::store(c.z, b);
    math::store(c.w, a);
    return ColorRGBAf(r[k], g[k], b[k], a[k]);
}

TEST(Gradient, DefaultIsOpaqueWhiteEverywhere)
{
    const Gradient g;
    EXPECT_EQ(g.m_NumColorKeys, 2);
    EXPECT_EQ(g.m_NumAlphaKeys, 2);
    EXPECT_EQ(g.m_ColorKeyTimes[0], 0);
    EXPECT_EQ(g.m_ColorKeyTimes[1], 65535);
    EXPECT_EQ(g.m_Mode, kGradientModeBlend);
    EXPECT_EQ(g.m_ColorSpace, kUninitializedColorSpace);
    for (int i = 2; i < Gradient::kMaxKeys; ++i)
    {
        EXPECT_EQ(g.m_Keys[i], ColorRGBAf(0, 0, 0, 0));
        EXPECT_EQ(g.m_ColorKeyTimes[i], 0);
        EXPECT_EQ(g.m_AlphaKeyTimes[i], 0);
    }
    for (float t : {0.0f, 0.3f, 1.0f, -2.0f, 5.0f, kNaN})
    {
        EXPECT_EQ(g.EvaluateHDR(t), kWhite) << t;
        EXPECT_EQ(g.Evaluate(t), ColorRGBA32(255, 255, 255, 255)) << t;
    }
}

TEST(Gradient, TimesAreStoredAsSixteenBitFractions)
{
    struct Case
    {
        float time;
        uint16_t stored;
    };
    const Case cases[] = {{0.0f, 0},     {0.5f, 32768}, {1.0f, 65535},  {-0.5f, 0},
                          {1.5f, 65535}, {kNaN, 0},     {0.25f, 16384}, {1.0f / 65535.0f, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(Gradient::EncodeTime(c.time), c.stored) << c.time;
    EXPECT_EQ(Gradient::DecodeTime(65535), 1.0f);
    EXPECT_FLOAT_EQ(Gradient::DecodeTime(32768), 32768.0f / 65535.0f);

    const Gradient g = MakeGradient({{kBlack, -0.5f}, {kWhite, 0.5f}}, {{1, 0}, {1, 2}});
    EXPECT_EQ(g.m_ColorKeyTimes[0], 0);
    EXPECT_EQ(g.m_ColorKeyTimes[1], 32768);
    EXPECT_EQ(g.m_AlphaKeyTimes[1], 65535);
}

TEST(Gradient, KeysAreSortedStablyAndIndependently)
{
    const ColorRGBAf a(0.1f, 0, 0, 1), b(0.2f, 0, 0, 1), c(0.3f, 0, 0, 1), d(0.4f, 0, 0, 1);
    Gradient g;
    const Gradient::ColorKey colors[] = {{c, 0.9f}, {a, 0.5f}, {b, 0.5f}, {d, 0.1f}};
    const Gradient::AlphaKey alphas[] = {{0.7f, 0.8f}, {0.6f, 0.2f}, {0.5f, 0.6f}};
    g.SetKeys(colors, 4, alphas, 3);
    EXPECT_EQ(g.m_NumColorKeys, 4);
    EXPECT_EQ(g.m_NumAlphaKeys, 3);
    const float expectedRed[] = {0.4f, 0.1f, 0.2f, 0.3f}; // equal times keep their given order
    const uint16_t expectedColorTimes[] = {Gradient::EncodeTime(0.1f), 32768, 32768, Gradient::EncodeTime(0.9f)};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(g.m_Keys[i].r, expectedRed[i]) << i;
        EXPECT_EQ(g.m_ColorKeyTimes[i], expectedColorTimes[i]) << i;
    }
    const float expectedAlpha[] = {0.6f, 0.5f, 0.7f};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(g.m_Keys[i].a, expectedAlpha[i]) << i;
}

TEST(Gradient, FewerThanTwoKeysBecomeTwo)
{
    const ColorRGBAf red(1, 0, 0, 1);
    Gradient g;
    const Gradient::ColorKey one[] = {{red, 0.4f}};
    g.SetColorKeys(one, 1);
    EXPECT_EQ(g.m_NumColorKeys, 2);
    EXPECT_EQ(g.m_ColorKeyTimes[0], 0);
    EXPECT_EQ(g.m_ColorKeyTimes[1], 65535);
    for (float t : {0.0f, 0.4f, 1.0f})
        EXPECT_EQ(g.EvaluateHDR(t), red) << t;

    // No keys: two keys with whatever colour entry 0 held.
    g.SetColorKeys(nullptr, 0);
    EXPECT_EQ(g.m_NumColorKeys, 2);
    EXPECT_EQ(g.EvaluateHDR(0.7f), red);

    const Gradient::AlphaKey alpha[] = {{0.25f, 0.9f}};
    g.SetAlphaKeys(alpha, 1);
    EXPECT_EQ(g.m_NumAlphaKeys, 2);
    EXPECT_EQ(g.EvaluateHDR(0.1f).a, 0.25f);

    // Loaded data is repaired the same way, without touching the other kind.
    Gradient loaded;
    loaded.m_NumAlphaKeys = 1;
    loaded.m_Keys[0].a = 0.5f;
    loaded.m_AlphaKeyTimes[0] = 1234;
    loaded.ValidateColorKeys();
    loaded.ValidateAlphaKeys();
    EXPECT_EQ(loaded.m_NumAlphaKeys, 2);
    EXPECT_EQ(loaded.m_AlphaKeyTimes[0], 0);
    EXPECT_EQ(loaded.m_AlphaKeyTimes[1], 65535);
    EXPECT_EQ(loaded.m_Keys[1].a, 0.5f);
    EXPECT_EQ(loaded.m_Keys[1].r, 1.0f);
}

TEST(Gradient, NativeSettersUseTheFirstEightKeys)
{
    Gradient::ColorKey colors[10];
    for (int i = 0; i < 10; ++i)
        colors[i] = {ColorRGBAf(float(i), 0, 0, 1), 1.0f - float(i) / 10.0f};
    Gradient g;
    g.SetColorKeys(colors, 10);
    EXPECT_EQ(g.m_NumColorKeys, 8);
    EXPECT_EQ(g.m_Keys[0].r, 7.0f); // keys 8 and 9 were dropped, the rest sorted
    EXPECT_EQ(g.m_Keys[7].r, 0.0f);
}

TEST(Gradient, ThreeModes)
{
    Gradient g = MakeGradient({{kBlack, 0}, {kWhite, 1}}, {{1, 0}, {1, 1}});
    ExpectColorNear(g.EvaluateHDR(0.25f), ColorRGBAf(0.25f, 0.25f, 0.25f, 1), 1e-4f);

    g.m_Mode = kGradientModeFixed;
    EXPECT_EQ(g.EvaluateHDR(0.0f), kBlack);
    for (float t : {1e-4f, 0.25f, 0.999f, 1.0f})
        EXPECT_EQ(g.EvaluateHDR(t), kWhite) << t;

    // Perceptual blend in gamma space, blue to yellow.
    g = MakeGradient({{kBlue, 0}, {kYellow, 1}}, {{1, 0}, {1, 1}}, kGradientModePerceptualBlend);
    ExpectColorNear(g.EvaluateHDR(0.5f), ColorRGBAf(0.42255f, 0.67237f, 0.78054f, 1), 1.0f / 255.0f);
    const float times[] = {0.2f, 0.5f, 0.6f, 0.9f};
    const float reds[] = {0.02109f, 0.42255f, 0.53729f, 0.88297f};
    for (int i = 0; i < 4; ++i)
    {
        const ColorRGBAf c = g.EvaluateHDR(times[i]);
        EXPECT_NEAR(c.r, reds[i], 1.0f / 255.0f) << times[i];
        // Without values above 1 the sRGB encoding comes from the 8-bit table.
        EXPECT_FLOAT_EQ(std::round(c.r * 255.0f) / 255.0f, c.r);
    }
    // The keys come back through the colour-space round trip, to float precision.
    ExpectColorNear(g.EvaluateHDR(0.0f), kBlue, 1e-6f);
    ExpectColorNear(g.EvaluateHDR(1.0f), kYellow, 1e-6f);

    // Any other mode value blends perceptually too.
    Gradient other = g;
    other.m_Mode = 7;
    EXPECT_EQ(other.EvaluateHDR(0.6f), g.EvaluateHDR(0.6f));

    // Blue and yellow read the same in both spaces; with linear keys the result stays linear, so it is
    // the gamma-space result decoded.
    g.m_ColorSpace = kLinearColorSpace;
    const ColorRGBAf linear = g.EvaluateHDR(0.5f);
    EXPECT_NEAR(linear.r, GammaToLinearSpace(0.42255f), 2e-3f);
    EXPECT_NEAR(linear.g, GammaToLinearSpace(0.67237f), 2e-3f);
    EXPECT_NEAR(linear.b, GammaToLinearSpace(0.78054f), 2e-3f);
}

TEST(Gradient, ClampsToTheFirstAndLastKeysAndKeepsHDR)
{
    const ColorRGBAf hdr(4, 2, 0.5f, 3);
    const Gradient g = MakeGradient({{kBlack, 0.2f}, {hdr, 0.8f}}, {{0.5f, 0.3f}, {3, 0.6f}});
    for (float t : {-1.0f, 0.0f, 0.2f, kNaN})
        EXPECT_EQ(g.EvaluateHDR(t), ColorRGBAf(0, 0, 0, 0.5f)) << t;
    for (float t : {0.8f, 1.0f, 9.0f})
        EXPECT_EQ(g.EvaluateHDR(t), hdr) << t;
    EXPECT_EQ(g.Evaluate(1.0f), ColorRGBA32(255, 255, 128, 255));
    EXPECT_EQ(g.Evaluate(0.0f), ColorRGBA32(0, 0, 0, 128));
}

// Alpha keys have their own times and never blend perceptually; fixed mode holds each key up to and
// including its time.
TEST(Gradient, AlphaKeysAreIndependent)
{
    Gradient g = MakeGradient({{kBlack, 0}, {kWhite, 1}}, {{0, 0}, {1, 0.5f}, {0.5f, 1}});
    ExpectColorNear(g.EvaluateHDR(0.25f), ColorRGBAf(0.25f, 0.25f, 0.25f, 0.5f), 1e-4f);
    ExpectColorNear(g.EvaluateHDR(0.75f), ColorRGBAf(0.75f, 0.75f, 0.75f, 0.75f), 1e-4f);
    g.m_Mode = kGradientModePerceptualBlend;
    EXPECT_NEAR(g.EvaluateHDR(0.25f).a, 0.5f, 1e-4f);
    g.m_Mode = kGradientModeFixed;
    EXPECT_EQ(g.EvaluateHDR(0.5f).a, 1.0f);
    EXPECT_EQ(g.EvaluateHDR(0.50002f).a, 0.5f);
    EXPECT_EQ(g.EvaluateHDR(0.0f).a, 0.0f);
}

// A plain per-time evaluation of the blend and fixed modes, for checking the shared four-lane search.
ColorRGBAf ReferenceEvaluate(const Gradient& g, float t, bool fixed)
{
    auto channel = [&](const uint16_t* times, int n, int c)
    {
        float u = t * 65535.0f;
        if (!(u > float(times[0])))
            u = times[0];
        if (u > float(times[n - 1]))
            u = times[n - 1];
        int i = fixed ? 0 : 1;
        while (!(u <= float(times[i])))
            ++i;
        const float* key = &g.m_Keys[i].r;
        if (fixed)
            return key[c];
        const float* previous = &g.m_Keys[i - 1].r;
        const float span = std::fmax(float(times[i]) - float(times[i - 1]), 0.000001f);
        const float f = std::fmin((u - float(times[i - 1])) / span, 1.0f);
        return previous[c] + (key[c] - previous[c]) * f;
    };
    return ColorRGBAf(channel(g.m_ColorKeyTimes, g.m_NumColorKeys, 0), channel(g.m_ColorKeyTimes, g.m_NumColorKeys, 1),
                      channel(g.m_ColorKeyTimes, g.m_NumColorKeys, 2), channel(g.m_AlphaKeyTimes, g.m_NumAlphaKeys, 3));
}

TEST(Gradient, FourLaneEvaluationMatchesPerTimeEvaluation)
{
    std::mt19937 engine(77);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f), value(-1.0f, 3.0f), time(-0.2f, 1.2f);
    std::uniform_int_distribution<int> keyCount(1, 8);
    for (int round = 0; round < 201; ++round)
    {
        Gradient::ColorKey colors[8];
        Gradient::AlphaKey alphas[8];
        const int colorCount = keyCount(engine), alphaCount = keyCount(engine);
        for (int i = 0; i < colorCount; ++i)
            colors[i] = {ColorRGBAf(value(engine), value(engine), value(engine), 1), unit(engine)};
        for (int i = 0; i < alphaCount; ++i)
            alphas[i] = {value(engine), unit(engine)};
        if (round % 5 == 0)
            colors[colorCount - 1].time = colors[0].time; // equal times
        Gradient g;
        g.SetKeys(colors, unsigned(colorCount), alphas, unsigned(alphaCount));

        float t[4];
        for (float& v : t)
            v = time(engine);
        if (round % 7 == 0)
            t[round % 4] = kNaN;
        const math::float4 times = math::load(t);
        const math::floatNx4 blend = g.EvaluateHDR<kGradientModeBlend>(times);
        const math::floatNx4 fixed = g.EvaluateHDR<kGradientModeFixed>(times);
        for (int k = 0; k < 4; ++k)
        {
            ASSERT_EQ(Lane(blend, k), ReferenceEvaluate(g, t[k], false)) << "round " << round << " lane " << k;
            ASSERT_EQ(Lane(fixed, k), ReferenceEvaluate(g, t[k], true)) << "round " << round << " lane " << k;
        }
        const math::pix4 bytes = g.Evaluate(times);
        g.m_Mode = kGradientModeBlend;
        for (int k = 0; k < 4; ++k)
        {
            const ColorRGBAf c = ReferenceEvaluate(g, t[k], false);
            auto byte = [](float v) { return uint32_t(std::fmin(1.0f, std::fmax(0.0f, v)) * 255.0f + 0.5f); };
            ASSERT_EQ(bytes[k], byte(c.r) | byte(c.g) << 8 | byte(c.b) << 16 | byte(c.a) << 24);
        }
    }
}

TEST(Gradient, EqualityLooksOnlyAtUsedKeys)
{
    const Gradient a = MakeGradient({{kBlack, 0}, {kWhite, 1}}, {{1, 0}, {1, 1}});
    Gradient b = a;
    EXPECT_TRUE(a == b);
    b.m_Keys[5] = ColorRGBAf(9, 9, 9, 9);
    b.m_ColorKeyTimes[5] = 77;
    EXPECT_TRUE(a == b);
    b = a;
    b.m_Keys[1].a = 0.5f;
    EXPECT_FALSE(a == b);
    b = a;
    b.m_AlphaKeyTimes[1] = 65000;
    EXPECT_FALSE(a == b);
    b = a;
    b.m_ColorSpace = kLinearColorSpace;
    EXPECT_FALSE(a == b);
    b = a;
    b.m_Mode = kGradientModeFixed;
    EXPECT_TRUE(a != b);
}
} // namespace
