#include <cmath>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "Runtime/Math/PerlinNoise.h"

namespace
{
TEST(PerlinNoise, ValuesAtTheReferencePoints)
{
    EXPECT_FLOAT_EQ(PerlinNoise::Noise(0.5f, 0.5f), -0.25f);
    EXPECT_EQ(PerlinNoise::Noise(0.0f, 0.0f), 0.0f);
    EXPECT_NEAR(PerlinNoise::Noise(1.3f, 0.0f), 0.365232f, 1e-6f);
    EXPECT_EQ(PerlinNoise::Noise(1.3f, 0.0f), PerlinNoise::Noise1(1.3f));
}

TEST(PerlinNoise, MirroredAtBothAxesAndZeroOnTheLattice)
{
    std::mt19937 engine(31);
    std::uniform_real_distribution<float> range(-300.0f, 300.0f);
    for (int i = 0; i < 1001; ++i)
    {
        const float x = range(engine), y = range(engine);
        const float n = PerlinNoise::Noise(x, y);
        ASSERT_EQ(PerlinNoise::Noise(-x, y), n);
        ASSERT_EQ(PerlinNoise::Noise(x, -y), n);
        ASSERT_EQ(PerlinNoise::Noise1(-x), PerlinNoise::Noise1(x));
        ASSERT_EQ(PerlinNoise::Noise1(x), PerlinNoise::Noise(x, 0.0f));
        ASSERT_LT(std::fabs(n), 1.0f);
        ASSERT_EQ(PerlinNoise::Noise(std::trunc(x), std::trunc(y)), 0.0f);
    }
    EXPECT_EQ(PerlinNoise::Noise1(-7.25f), PerlinNoise::Noise1(7.25f));
    EXPECT_EQ(PerlinNoise::Noise(-0.5f, 0.5f), PerlinNoise::Noise(0.5f, 0.5f));
}

// The field is smooth across cell edges and repeats every 256 cells.
TEST(PerlinNoise, ContinuousAcrossCellsAndPeriodic)
{
    for (int cell = 1; cell < 300; cell += 7)
    {
        const float edge = float(cell);
        for (float y : {0.25f, 0.5f, 3.75f})
        {
            EXPECT_NEAR(PerlinNoise::Noise(edge - 1e-3f, y), PerlinNoise::Noise(edge + 1e-3f, y), 1e-2f);
            EXPECT_NEAR(PerlinNoise::Noise(y, edge - 1e-3f), PerlinNoise::Noise(y, edge + 1e-3f), 1e-2f);
        }
        EXPECT_NEAR(PerlinNoise::Noise(edge + 0.375f, 2.625f), PerlinNoise::Noise(edge + 256.375f, 2.625f), 1e-4f);
    }
}

TEST(PerlinNoise, NonFiniteAndHugeCoordinatesAreDefined)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_TRUE(std::isnan(PerlinNoise::Noise(nan, 0.5f)));
    EXPECT_TRUE(std::isnan(PerlinNoise::Noise(0.5f, nan)));
    EXPECT_TRUE(std::isnan(PerlinNoise::Noise(inf, 0.5f)));
    EXPECT_TRUE(std::isnan(PerlinNoise::Noise1(-inf)));
    // From 2³¹ on every float is a whole multiple of the period.
    EXPECT_EQ(PerlinNoise::Noise(3e9f, 0.3f), PerlinNoise::Noise(0.0f, 0.3f));
    EXPECT_EQ(PerlinNoise::Noise(0.7f, -1e38f), PerlinNoise::Noise(0.7f, 0.0f));
    EXPECT_TRUE(std::isfinite(PerlinNoise::Noise(2147483520.0f, 1e9f)));
}
} // namespace
