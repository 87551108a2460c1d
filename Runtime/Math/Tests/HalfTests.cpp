#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Math/Half.h"

namespace
{
uint32_t Bits(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, sizeof(b));
    return b;
}

float FromBits(uint32_t b)
{
    float f;
    std::memcpy(&f, &b, sizeof(f));
    return f;
}

bool IsHalfNaN(uint16_t h)
{
    return (h & 0x7C00) == 0x7C00 && (h & 0x3FF) != 0;
}

// The value of a finite half, computed in double.
double HalfValue(uint16_t h)
{
    const int exponent = (h >> 10) & 0x1F, mantissa = h & 0x3FF;
    const double magnitude =
        exponent == 0 ? std::ldexp(double(mantissa), -24) : std::ldexp(double(1024 + mantissa), exponent - 25);
    return (h & 0x8000) != 0 ? -magnitude : magnitude;
}

class HalfConversion : public testing::Test
{
protected:
    // Engine start fills the table; the tests do not start the engine.
    static void SetUpTestSuite() { InitializeHalfConversionTables(nullptr); }

    // The nearest half to a float, ties away from zero, by search over every finite positive half.
    static uint16_t ReferenceHalf(float f)
    {
        static const std::vector<double> values = []
        {
            std::vector<double> v;
            for (uint32_t h = 0; h < 0x7C00; ++h)
                v.push_back(HalfValue(uint16_t(h)));
            return v;
        }();
        const uint16_t sign = std::signbit(f) ? 0x8000 : 0;
        if (std::isnan(f))
            return 0x7E00;
        const double magnitude = std::fabs(double(f));
        // Past the largest half plus half its spacing the result overflows.
        if (magnitude >= 65520.0)
            return sign | 0x7C00;
        const size_t above = std::lower_bound(values.begin(), values.end(), magnitude) - values.begin();
        if (above == 0)
            return sign;
        if (above == values.size())
            return sign | 0x7BFF;
        const double low = values[above - 1], high = values[above];
        return uint16_t(sign | (magnitude - low < high - magnitude ? above - 1 : above));
    }
};

TEST_F(HalfConversion, SpecialHalvesToFloat)
{
    EXPECT_EQ(HalfToFloat(0x7C00), std::numeric_limits<float>::infinity());
    EXPECT_EQ(HalfToFloat(0xFC00), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(HalfToFloat(0x0001), std::ldexp(1.0f, -24));
    EXPECT_EQ(HalfToFloat(0x8001), -std::ldexp(1.0f, -24));
    EXPECT_EQ(HalfToFloat(0x3C00), 1.0f);
    EXPECT_EQ(HalfToFloat(0x7BFF), 65504.0f);
    EXPECT_EQ(Bits(HalfToFloat(0x8000)), 0x80000000u);
    EXPECT_EQ(Bits(HalfToFloat(0x7E00)), 0x7FC00000u); // quiet NaN
    EXPECT_TRUE(std::isnan(HalfToFloat(0x7C01)));
    EXPECT_TRUE(std::isnan(HalfToFloat(0xFE00)));
}

// Every half: exact to float, and back to the same half (a NaN to a NaN of the same sign).
TEST_F(HalfConversion, EveryHalfRoundTrips)
{
    for (uint32_t h = 0; h <= 0xFFFF; ++h)
    {
        const uint16_t half = uint16_t(h);
        const float f = HalfToFloat(half);
        const uint16_t back = FloatToHalfConverter::ConvertBits(Bits(f));
        if (IsHalfNaN(half))
        {
            ASSERT_TRUE(std::isnan(f)) << std::hex << h;
            ASSERT_TRUE(IsHalfNaN(back)) << std::hex << h;
            ASSERT_EQ(back & 0x8000, half & 0x8000) << std::hex << h;
            continue;
        }
        if ((half & 0x7FFF) != 0x7C00)
        {
            ASSERT_EQ(double(f), HalfValue(half)) << std::hex << h;
        }
        ASSERT_EQ(back, half) << std::hex << h;
    }
}

TEST_F(HalfConversion, FloatsRoundToNearestWithTiesAwayFromZero)
{
    struct Case
    {
        float value;
        uint16_t half;
    };
    const Case cases[] = {
        {0.0f, 0x0000},
        {-0.0f, 0x8000},
        {1.0f, 0x3C00},
        {65504.0f, 0x7BFF},
        {65519.0f, 0x7BFF},
        {65520.0f, 0x7C00}, // the tie above the largest half overflows
        {1e10f, 0x7C00},
        {-1e10f, 0xFC00},
        {std::numeric_limits<float>::infinity(), 0x7C00},
        {std::ldexp(1.0f, -25), 0x0001}, // half the smallest subnormal rounds up
        {std::ldexp(0.99f, -25), 0x0000},
        {std::ldexp(1.0f, -14) * 1.5f, 0x0600},
        {1.0f + std::ldexp(1.0f, -11), 0x3C01}, // a tie between 1 and the next half
        {std::numeric_limits<float>::denorm_min(), 0x0000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatToHalfConverter::Convert(c.value), c.half) << c.value;
    EXPECT_TRUE(IsHalfNaN(FloatToHalfConverter::Convert(std::numeric_limits<float>::quiet_NaN())));
    // A NaN whose payload sits only in the low bits still stays a NaN.
    EXPECT_TRUE(IsHalfNaN(FloatToHalfConverter::ConvertBits(0x7F800001u)));
    EXPECT_TRUE(IsHalfNaN(FloatToHalfConverter::ConvertBits(0xFF800001u)));
}

// Random floats over the whole bit range and over the half range, against a nearest-half search.
TEST_F(HalfConversion, RandomFloatsMatchTheNearestHalf)
{
    std::mt19937 engine(97);
    std::uniform_int_distribution<uint32_t> bits;
    std::uniform_real_distribution<float> range(-70000.0f, 70000.0f);
    std::uniform_real_distribution<float> small(-1e-3f, 1e-3f);
    for (int i = 0; i < 30001; ++i)
    {
        float f;
        switch (i % 3)
        {
            case 0:
                f = FromBits(bits(engine));
                break;
            case 1:
                f = range(engine);
                break;
            default:
                f = small(engine);
                break;
        }
        const uint16_t half = FloatToHalfConverter::Convert(f);
        if (std::isnan(f))
        {
            ASSERT_TRUE(IsHalfNaN(half));
            continue;
        }
        ASSERT_EQ(half, ReferenceHalf(f)) << std::hexfloat << f;
    }
}
} // namespace
