#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/ColorTemperature.h"
#include "Runtime/Math/HtmlColor.h"
#include "Runtime/Math/Tests/MathTestSupport.h"

namespace
{
const float kInfinity = std::numeric_limits<float>::infinity();

struct Lanes
{
    float v[4];
};

Lanes ToLanes(const math::float4& a)
{
    Lanes l;
    math::store(a, l.v);
    return l;
}

// The table conversion of one channel, written out step by step.
uint32_t ReferenceSRGB8(float v)
{
    if (!(v > 1.0f / 8192.0f))
        v = 1.0f / 8192.0f;
    if (v > 0.99999994f)
        v = 0.99999994f;
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof(bits));
    const uint32_t entry = kFP32_to_sRGB8_table[(bits - 0x39000000u) >> 20];
    const uint32_t bias = (entry >> 16) << 9, scale = entry & 0xFFFF, t = (bits >> 12) & 0xFF;
    return (bias + scale * t) >> 16;
}

uint32_t ReferenceAlpha8(float a)
{
    const float clamped = std::fmin(1.0f, std::fmax(0.0f, a));
    return uint32_t(clamped * 255.0f + 0.5f);
}

uint32_t Channel(uint32_t word, int channel)
{
    return (word >> (8 * channel)) & 0xFF;
}

TEST(ColorSpaceConversion, ScalarCurvesAtTheirEnds)
{
    EXPECT_EQ(GammaToLinearSpace(1.0f), 1.0f);
    EXPECT_EQ(LinearToGammaSpace(1.0f), 1.0f);
    EXPECT_EQ(LinearToGammaSpace(-1.0f), 0.0f);
    EXPECT_EQ(GammaToLinearSpace(-1.0f), -1.0f / 12.92f);
    EXPECT_FLOAT_EQ(GammaToLinearSpace(0.5f), std::pow((0.5f + 0.055f) / 1.055f, 2.4f));
    EXPECT_FLOAT_EQ(LinearToGammaSpace(0.001f), 0.01292f);
    EXPECT_FLOAT_EQ(LinearToGammaSpace(2.0f), std::pow(2.0f, 0.454545468f));
    EXPECT_FLOAT_EQ(GammaToLinearSpace(2.0f), std::pow(2.0f, 2.2f));
    EXPECT_TRUE(std::isnan(GammaToLinearSpace(kNaN)));
    EXPECT_TRUE(std::isnan(LinearToGammaSpace(kNaN)));
    // The two curves invert each other inside [0, 1].
    for (float v = 0.0f; v <= 1.0f; v += 0.0625f)
        EXPECT_NEAR(GammaToLinearSpace(LinearToGammaSpace(v)), v, 1e-6f) << v;
}

TEST(ColorSpaceConversion, EightBitValuesOfTheTable)
{
    struct Case
    {
        float linear;
        uint32_t srgb;
    };
    const Case cases[] = {{0.0f, 0},   {0.001f, 3},    {0.0031308f, 10}, {0.01f, 25},    {0.2f, 124},
                          {0.5f, 188}, {0.7354f, 223}, {0.99f, 254},     {1.0f, 255},    {1.5f, 255},
                          {-0.3f, 0},  {kNaN, 0},      {kInfinity, 255}, {-kInfinity, 0}};
    for (const Case& c : cases)
    {
        const math::floatNx4 rgba(math::float4(c.linear), math::float4(c.linear), math::float4(c.linear),
                                  math::float4(1.0f));
        const uint32_t word = LinearToGammaSpaceLDR_soaN(rgba)[1];
        EXPECT_EQ(Channel(word, 0), c.srgb) << c.linear;
        EXPECT_EQ(Channel(word, 1), c.srgb) << c.linear;
        EXPECT_EQ(Channel(word, 2), c.srgb) << c.linear;
    }
    const math::floatNx4 alpha(math::float4(0.0f), math::float4(0.0f), math::float4(0.0f),
                               math::float4(0.5f, -1.0f, 2.0f, kNaN));
    const math::pix4 pixels = LinearToGammaSpaceLDR_soaN(alpha);
    EXPECT_EQ(pixels[0], 128u << 24);
    EXPECT_EQ(pixels[1], 0u);
    EXPECT_EQ(pixels[2], 255u << 24);
    EXPECT_EQ(pixels[3], 0u);
}

// The four-lane path against the table written out, on random values (some out of range) in an odd
// count of pixels; and the table against the exact curve.
TEST(ColorSpaceConversion, EightBitPathMatchesTheTableAndTheCurve)
{
    std::mt19937 engine(1234);
    std::uniform_real_distribution<float> range(-0.25f, 1.25f);
    const int kPixels = 1001;
    std::vector<float> values(kPixels * 4);
    for (float& v : values)
        v = range(engine);
    values[17] = kNaN;
    for (int first = 0; first < kPixels; first += 4)
    {
        float lanes[4][4]; // channel, pixel
        for (int channel = 0; channel < 4; ++channel)
            for (int k = 0; k < 4; ++k)
                lanes[channel][k] = values[4 * ((first + k) % kPixels) + channel];
        const math::pix4 pixels = LinearToGammaSpaceLDR_soaN(
            math::floatNx4(math::load(lanes[0]), math::load(lanes[1]), math::load(lanes[2]), math::load(lanes[3])));
        for (int k = 0; k < 4; ++k)
        {
            const uint32_t expected = ReferenceSRGB8(lanes[0][k]) | ReferenceSRGB8(lanes[1][k]) << 8 |
                                      ReferenceSRGB8(lanes[2][k]) << 16 | ReferenceAlpha8(lanes[3][k]) << 24;
            ASSERT_EQ(pixels[k], expected) << "pixel " << first + k;
        }
    }
    for (int i = 0; i <= 4096; ++i)
    {
        const float v = float(i) / 4096.0f;
        const float exact = LinearToGammaSpace(v) * 255.0f;
        EXPECT_NEAR(float(ReferenceSRGB8(v)), exact, 0.6f) << v;
    }
}

TEST(ColorSpaceConversion, FourLaneConversionIsQuantisedOnlyInRange)
{
    const Lanes low = ToLanes(LinearToGammaSpace_soa1(math::float4(0.5f, 0.2f, 0.001f, 0.9f)));
    const float lowExpected[4] = {188.0f / 255.0f, 124.0f / 255.0f, 3.0f / 255.0f, 243.0f / 255.0f};
    const Lanes high = ToLanes(LinearToGammaSpace_soa1(math::float4(0.5f, 0.2f, 0.001f, 2.0f)));
    const float highExpected[4] = {0.735357f, 0.484529f, 0.01292f, 1.370352f};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_FLOAT_EQ(low.v[k], lowExpected[k]) << k;
        EXPECT_NEAR(high.v[k], highExpected[k], 2e-6f) << k;
    }
    const Lanes edges = ToLanes(LinearToGammaSpace_soa1(math::float4(1.0f, -1.0f, kNaN, 0.0f)));
    EXPECT_EQ(edges.v[0], 1.0f);
    EXPECT_EQ(edges.v[1], 0.0f);
    EXPECT_EQ(edges.v[2], 0.0f);
    EXPECT_EQ(edges.v[3], 0.0f);
}

TEST(ColorTemperature, MatchesTheReferenceValues)
{
    struct Case
    {
        float kelvin;
        float r, g, b;
    };
    const Case cases[] = {
        {1000, 1, 0.04161f, 0.00334f},  {1500, 1, 0.14694f, 0},         {2500, 1, 0.35841f, 0.06693f},
        {3500, 1, 0.55025f, 0.24998f},  {4500, 1, 0.71137f, 0.49172f},  {6500, 1, 0.94336f, 0.98279f},
        {6570, 1, 0.95172f, 0.99832f},  {6580, 1, 0.95039f, 1},         {6600, 0.99689f, 0.94774f, 1},
        {10000, 0.60289f, 0.71006f, 1}, {40000, 0.32911f, 0.50275f, 1},
    };
    for (const Case& c : cases)
    {
        const ColorRGBAf color = CorrelatedColorTemperatureToRGB(c.kelvin);
        EXPECT_NEAR(color.r, c.r, 1e-4f) << c.kelvin;
        EXPECT_NEAR(color.g, c.g, 1e-4f) << c.kelvin;
        EXPECT_NEAR(color.b, c.b, 1e-4f) << c.kelvin;
        EXPECT_EQ(color.a, 1.0f) << c.kelvin;
    }
}

TEST(ColorTemperature, SwitchesFitsAt6570KAndClampsTheRange)
{
    // At 6570 K green jumps from its lower to its upper fit, while blue keeps its lower fit until just
    // above; red's upper fit starts slightly above 1 and is clamped.
    const ColorRGBAf at = CorrelatedColorTemperatureToRGB(6570.0f);
    const ColorRGBAf below = CorrelatedColorTemperatureToRGB(6569.0f);
    const ColorRGBAf above = CorrelatedColorTemperatureToRGB(6571.0f);
    EXPECT_EQ(below.r, 1.0f);
    EXPECT_EQ(at.r, 1.0f);
    EXPECT_GT(at.g - below.g, 0.0015f);
    EXPECT_LT(above.g - at.g, 0.0005f);
    EXPECT_LT(at.b, 1.0f);
    EXPECT_EQ(above.b, 1.0f);

    EXPECT_EQ(CorrelatedColorTemperatureToRGB(500.0f), CorrelatedColorTemperatureToRGB(1000.0f));
    EXPECT_EQ(CorrelatedColorTemperatureToRGB(50000.0f), CorrelatedColorTemperatureToRGB(40000.0f));
    EXPECT_EQ(CorrelatedColorTemperatureToRGB(-kInfinity), CorrelatedColorTemperatureToRGB(1000.0f));
    EXPECT_EQ(CorrelatedColorTemperatureToRGB(kInfinity), CorrelatedColorTemperatureToRGB(40000.0f));
    const ColorRGBAf nan = CorrelatedColorTemperatureToRGB(kNaN);
    EXPECT_TRUE(std::isnan(nan.r) && std::isnan(nan.g) && std::isnan(nan.b));
}

TEST(Color, CompareApproximatelyChecksEveryChannel)
{
    const ColorRGBAf a(0.5f, 0.5f, 0.5f, 0.5f);
    EXPECT_TRUE(CompareApproximately(a, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f), 0.0f));
    EXPECT_TRUE(CompareApproximately(a, ColorRGBAf(0.6f, 0.4f, 0.5f, 0.5f), 0.11f));
    EXPECT_FALSE(CompareApproximately(a, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.7f), 0.1f));
    EXPECT_FALSE(CompareApproximately(a, ColorRGBAf(0.5f, kNaN, 0.5f, 0.5f), 1.0f));
}

TEST(HtmlColor, ParsesHexFormsAndNames)
{
    struct Case
    {
        const char* text;
        bool parsed;
        ColorRGBA32 color;
    };
    const ColorRGBA32 white(255, 255, 255, 255);
    const Case cases[] = {
        {"#F00", true, ColorRGBA32(255, 0, 0, 255)},
        {"#f00a", true, ColorRGBA32(255, 0, 0, 170)},
        {"#FF000080", true, ColorRGBA32(255, 0, 0, 128)},
        {"#ff0000", true, ColorRGBA32(255, 0, 0, 255)},
        {"#12ab9C", true, ColorRGBA32(0x12, 0xAB, 0x9C, 255)},
        {"Red", true, ColorRGBA32(255, 0, 0, 255)},
        {"RED", true, ColorRGBA32(255, 0, 0, 255)},
        {"transparent", true, ColorRGBA32(0, 0, 0, 0)},
        {"lightBlue", true, ColorRGBA32(173, 216, 230, 255)},
        {"#12", false, white},
        {"#", false, white},
        {"#123456789", false, white},
        {"#1234567890", false, white},
        {"#12345", false, white},
        {"#GG0000", false, white},
        {"#ff 000", false, white},
        {"gray", false, white},
        {"", false, white},
        {"red ", false, white},
    };
    for (const Case& c : cases)
    {
        ColorRGBA32 out(1, 2, 3, 4);
        EXPECT_EQ(TryParseHtmlColor(core::string(c.text), out), c.parsed) << c.text;
        EXPECT_EQ(out, c.color) << c.text;
    }
}

TEST(HtmlColor, EveryNameParsesToItsValue)
{
    for (int i = 0; i < kHTMLColorCount; ++i)
    {
        ColorRGBA32 out;
        ASSERT_TRUE(TryParseHtmlColor(core::string(kFormattingHTMLColorStrings[i]), out));
        EXPECT_EQ(out, kFormattingHTMLColorValues[i]) << kFormattingHTMLColorStrings[i];
    }
}
} // namespace
