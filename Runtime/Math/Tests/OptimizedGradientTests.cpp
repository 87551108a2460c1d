#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/OptimizedGradient.h"
#include "Runtime/Math/Tests/MathTestSupport.h"

namespace
{
uint32_t Channel(uint32_t word, int channel)
{
    return (word >> (8 * channel)) & 0xFF;
}

// With sharedTimes the alpha keys sit at the colour key times, so that every sample is a key.
Gradient RandomGradient(std::mt19937& engine, GradientMode mode, bool sharedTimes = false)
{
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_int_distribution<int> keyCount(1, 8);
    Gradient::ColorKey colors[8];
    Gradient::AlphaKey alphas[8];
    const int colorCount = keyCount(engine), alphaCount = keyCount(engine);
    for (int i = 0; i < colorCount; ++i)
        colors[i] = {ColorRGBAf(unit(engine), unit(engine), unit(engine), 1), unit(engine)};
    for (int i = 0; i < 8; ++i)
        alphas[i] = {unit(engine), sharedTimes && i < colorCount ? colors[i].time : unit(engine)};
    Gradient g;
    g.SetKeys(colors, unsigned(colorCount), alphas, unsigned(sharedTimes ? colorCount : alphaCount));
    g.m_Mode = mode;
    return g;
}

// The blend mode written out per time: span search, integer weight and per-channel integer blend.
uint32_t ReferenceBlend(const OptimizedGradient& o, float t)
{
    for (uint32_t i = 1; i < o.count; ++i)
    {
        if (!(t < o.times[i]))
            continue;
        const float offset = std::fmin(1.0f, std::fmax(0.0f, t - o.times[i - 1]));
        const int w = int(offset * o.invSpans[i] * 255.0f);
        uint32_t out = 0;
        for (int c = 0; c < 4; ++c)
        {
            const int c0 = int(Channel(o.colors[i - 1], c)), c1 = int(Channel(o.colors[i], c));
            const int blended = c0 + int(std::floor(double((c1 - c0) * w + 128) / 256.0));
            out |= uint32_t(blended) << (8 * c);
        }
        return out;
    }
    return o.colors[o.count - 1];
}

TEST(OptimizedGradient, DefaultGradientHasThreeSamples)
{
    OptimizedGradient o;
    Gradient g;
    o.Initialize(g);
    ASSERT_EQ(o.count, 3u);
    EXPECT_EQ(o.times[0], 0.0f);
    EXPECT_EQ(o.times[1], 1.0f);
    EXPECT_EQ(o.times[2], 1.0f);
    EXPECT_EQ(o.times[3], 1.0f); // padding to four
    EXPECT_EQ(o.invSpans[0], 0.0f);
    EXPECT_FLOAT_EQ(o.invSpans[1], 1.0f);
    EXPECT_FLOAT_EQ(o.invSpans[2], 1e6f);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(o.colors[i], 0xFFFFFFFFu);

    g.m_Mode = kGradientModeFixed;
    o.Initialize(g);
    ASSERT_EQ(o.count, 3u);
    EXPECT_EQ(o.times[0], -1.0f / 65535.0f);
    EXPECT_EQ(o.times[1], 1.0f - 1.0f / 65535.0f);
    EXPECT_EQ(o.times[2], 1.0f);
}

TEST(OptimizedGradient, SixteenDistinctTimesEndAtOne)
{
    Gradient::ColorKey colors[8];
    Gradient::AlphaKey alphas[8];
    for (int i = 0; i < 8; ++i)
    {
        colors[i] = {ColorRGBAf(float(i) / 8, 0, 0, 1), 0.01f + float(i) * 0.1f};
        alphas[i] = {1, 0.02f + float(i) * 0.1f};
    }
    Gradient g;
    g.SetKeys(colors, 8, alphas, 8);
    OptimizedGradient o;
    o.Initialize(g);
    ASSERT_EQ(o.count, 16u);
    for (int i = 1; i < 16; ++i)
        EXPECT_LT(o.times[i - 1], o.times[i]) << i;
    EXPECT_EQ(o.times[15], 1.0f);
    EXPECT_FLOAT_EQ(o.times[14], Gradient::DecodeTime(Gradient::EncodeTime(0.71f)));
}

TEST(OptimizedGradient, BlendMatchesTheIntegerReferenceAndTheSource)
{
    std::mt19937 engine(5);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int round = 0; round < 101; ++round)
    {
        const Gradient g = RandomGradient(engine, kGradientModeBlend);
        OptimizedGradient o;
        o.Initialize(g);
        for (int i = 0; i < 9; ++i)
        {
            float t[4];
            for (float& v : t)
                v = unit(engine);
            if (i == 0)
                t[round % 4] = o.times[1 + round % (o.count - 1)]; // exactly on a sample
            const math::pix4 fast = o.Evaluate<kGradientModeBlend>(math::load(t));
            for (int k = 0; k < 4; ++k)
            {
                ASSERT_EQ(fast[k], ReferenceBlend(o, t[k])) << "round " << round << " t " << t[k];
                // 8-bit samples and a truncated weight: within two steps of the exact value. With 16
                // distinct key times the last one gives way to 1.0, and the curve between is lost.
                if (o.count == OptimizedGradient::kMaxSamples)
                    continue;
                const uint32_t exact = g.Evaluate(t[k]).AsUInt32();
                for (int c = 0; c < 4; ++c)
                    ASSERT_LE(std::abs(int(Channel(fast[k], c)) - int(Channel(exact, c))), 2)
                        << "round " << round << " t " << t[k] << " channel " << c;
            }
        }
    }
}

TEST(OptimizedGradient, FixedAndPerceptualFollowTheSource)
{
    std::mt19937 engine(6);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int round = 0; round < 101; ++round)
    {
        const Gradient fixed = RandomGradient(engine, kGradientModeFixed);
        // Samples between keys would be clamped to the gamut and re-blended from there; with samples
        // only at the keys both forms blend the same colours.
        const Gradient perceptual = RandomGradient(engine, kGradientModePerceptualBlend, true);
        OptimizedGradient of, op;
        of.Initialize(fixed);
        op.Initialize(perceptual);
        float t[4];
        for (float& v : t)
            v = unit(engine);
        const math::pix4 fastFixed = of.Evaluate<kGradientModeFixed>(math::load(t));
        const math::pix4 fastPerceptual = op.Evaluate<kGradientModePerceptualBlend>(math::load(t));
        for (int k = 0; k < 4; ++k)
        {
            // Away from the key times the held colour is the same.
            bool nearKey = false;
            for (int i = 0; i < fixed.m_NumColorKeys; ++i)
                nearKey |= std::fabs(t[k] - Gradient::DecodeTime(fixed.m_ColorKeyTimes[i])) < 3.0f / 65535.0f;
            for (int i = 0; i < fixed.m_NumAlphaKeys; ++i)
                nearKey |= std::fabs(t[k] - Gradient::DecodeTime(fixed.m_AlphaKeyTimes[i])) < 3.0f / 65535.0f;
            if (!nearKey)
            {
                ASSERT_EQ(fastFixed[k], fixed.Evaluate(t[k]).AsUInt32()) << "round " << round << " t " << t[k];
            }
            // Both blend the same key colours in the same space; the fast form from 8-bit samples.
            const uint32_t exact = perceptual.Evaluate(t[k]).AsUInt32();
            for (int c = 0; c < 4; ++c)
                ASSERT_LE(std::abs(int(Channel(fastPerceptual[k], c)) - int(Channel(exact, c))), 3)
                    << "round " << round << " t " << t[k] << " channel " << c;
        }
    }
}

// At and past the end of the range, and for NaN, every mode gives the last sample's colour.
TEST(OptimizedGradient, TimesAtOrPastTheEndGiveTheLastColour)
{
    const Gradient::ColorKey colors[] = {{ColorRGBAf(1, 0, 0, 1), 0.0f}, {ColorRGBAf(0, 0, 1, 1), 1.0f}};
    const Gradient::AlphaKey alphas[] = {{1, 0}, {0.5f, 1}};
    for (GradientMode mode : {kGradientModeBlend, kGradientModeFixed, kGradientModePerceptualBlend})
    {
        Gradient g;
        g.SetKeys(colors, 2, alphas, 2);
        g.m_Mode = mode;
        OptimizedGradient o;
        o.Initialize(g);
        const uint32_t last = g.Evaluate(1.0f).AsUInt32();
        const math::float4 ends(1.0f, 2.0f, kNaN, 1.0f);
        math::pix4 result;
        if (mode == kGradientModeBlend)
            result = o.Evaluate<kGradientModeBlend>(ends);
        else if (mode == kGradientModeFixed)
            result = o.Evaluate<kGradientModeFixed>(ends);
        else
            result = o.Evaluate<kGradientModePerceptualBlend>(ends);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(result[k], last) << "mode " << int(mode) << " lane " << k;
        EXPECT_EQ(Channel(last, 2), 255u);
        EXPECT_EQ(Channel(last, 3), 128u);
    }
}
} // namespace
