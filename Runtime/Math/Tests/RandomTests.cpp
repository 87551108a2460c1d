#include <climits>
#include <cmath>

#include <gtest/gtest.h>

#include "Runtime/Math/Random/RandN.h"
#include "Runtime/Math/Random/Random.h"
#include "Runtime/Math/Random/rand.h"

namespace
{
bool SameState(const RandState& a, const RandState& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// Inverses of the linear steps of the generator, to build a state whose next four draws are given.
uint32_t InverseShiftRightXor8(uint32_t v)
{
    return v ^ (v >> 8) ^ (v >> 16) ^ (v >> 24);
}
uint32_t InverseShiftLeftXor11(uint32_t v)
{
    return v ^ (v << 11) ^ (v << 22);
}
// The x word that contributes `contribution` to the next draw.
uint32_t WordFor(uint32_t contribution)
{
    return InverseShiftLeftXor11(InverseShiftRightXor8(contribution));
}
uint32_t Mix(uint32_t w)
{
    return w ^ (w >> 19);
}

RandState StateDrawing(uint32_t d1, uint32_t d2, uint32_t d3, uint32_t d4)
{
    RandState s;
    s.w = WordFor(d4 ^ Mix(d3));
    s.x = WordFor(d1 ^ Mix(s.w));
    s.y = WordFor(d2 ^ Mix(d1));
    s.z = WordFor(d3 ^ Mix(d2));
    return s;
}

Rand Drawing(uint32_t d1, uint32_t d2 = 0, uint32_t d3 = 0, uint32_t d4 = 0)
{
    Rand r;
    r.SetState(StateDrawing(d1, d2, d3, d4));
    return r;
}

const uint32_t kOne = 0x7FFFFF; // draws 1.0

TEST(Rand, SeedZeroStateAndFirstDraws)
{
    Rand r(0);
    EXPECT_TRUE(SameState(r.GetState(), RandState{0, 1, 0x6C078966, 0x714ACB3F}));
    const uint32_t expected[] = {0x714AC516, 0x714AC336, 0x215638C0, 0x06621CE6, 0x21270B49, 0x06532F28};
    for (uint32_t e : expected)
        EXPECT_EQ(r.Get(), e);

    Rand seeded(12345);
    EXPECT_EQ(seeded.Get(), 0x294B1DECu);
    EXPECT_EQ(seeded.Get(), 0xDAF324CCu);
    EXPECT_EQ(seeded.Get(), 0x2144297Fu);

    Rand crafted = Drawing(11, 22, 33, 44);
    EXPECT_EQ(crafted.Get(), 11u);
    EXPECT_EQ(crafted.Get(), 22u);
    EXPECT_EQ(crafted.Get(), 33u);
    EXPECT_EQ(crafted.Get(), 44u);
}

TEST(Rand, SameSeedSameSequenceOfEveryDraw)
{
    Rand a(987), b(654);
    b.SetSeed(987);
    for (int i = 0; i < 101; ++i)
    {
        ASSERT_EQ(a.Get(), b.Get());
        ASSERT_EQ(Random01(a), Random01(b));
        ASSERT_EQ(RangedRandom(a, -3.0f, 8.0f), RangedRandom(b, -3.0f, 8.0f));
        ASSERT_EQ(RangedRandomImplInt32(a, -50, 70), RangedRandomImplInt32(b, -50, 70));
        ASSERT_EQ(RandomPointInsideUnitSphere(a), RandomPointInsideUnitSphere(b));
        ASSERT_EQ(RandomQuaternionUniformDistribution(a), RandomQuaternionUniformDistribution(b));
    }
}

TEST(Rand, FloatDrawsCoverTheClosedUnitInterval)
{
    EXPECT_EQ(Rand::GetFloatFromInt(0), 0.0f);
    EXPECT_EQ(Rand::GetFloatFromInt(0x7FFFFF), 1.0f);
    EXPECT_EQ(Rand::GetFloatFromInt(0xFF800000u), 0.0f); // only the low 23 bits count
    EXPECT_EQ(Rand::GetFloatFromInt(0xFFFFFFFFu), 1.0f);
    EXPECT_FLOAT_EQ(Rand::GetFloatFromInt(0x400000), 0.5f);

    Rand one = Drawing(kOne), zero = Drawing(0);
    EXPECT_EQ(RangedRandom(one, 2.0f, 5.0f), 2.0f);
    EXPECT_EQ(RangedRandom(zero, 2.0f, 5.0f), 5.0f);

    Rand r(3);
    for (int i = 0; i < 1001; ++i)
    {
        const float v = RangedRandom(r, 5.0f, -1.0f);
        ASSERT_GE(v, -1.0f);
        ASSERT_LE(v, 5.0f);
    }
}

TEST(Rand, IntegerRanges)
{
    Rand r(42);
    const RandState before = r.GetState();
    EXPECT_EQ(RangedRandomImplInt32(r, 5, 5), 5);
    EXPECT_TRUE(SameState(r.GetState(), before));
    bool sawTen = false, sawOne = false;
    for (int i = 0; i < 1001; ++i)
    {
        ASSERT_EQ(RangedRandomImplInt32(r, 0, 1), 0);
        const int down = RangedRandomImplInt32(r, 10, 0);
        ASSERT_GE(down, 1);
        ASSERT_LE(down, 10);
        sawTen |= down == 10;
        sawOne |= down == 1;
        const int full = RangedRandomImplInt32(r, INT_MIN, INT_MAX);
        ASSERT_LT(full, INT_MAX);
        const int negative = RangedRandomImplInt32(r, -7, -3);
        ASSERT_GE(negative, -7);
        ASSERT_LT(negative, -3);
    }
    EXPECT_TRUE(sawTen && sawOne);
    Rand top = Drawing(0xFFFFFFFEu);
    EXPECT_EQ(RangedRandomImplInt32(top, INT_MAX, INT_MIN), INT_MIN + 1);
}

// Each geometric draw takes its stated number of values and stays on its set.
TEST(Rand, GeometricDraws)
{
    Rand r(2024);
    for (int i = 0; i < 1001; ++i)
    {
        Rand check = r;
        const Vector3f inside = RandomPointInsideUnitSphere(r);
        const float v1 = Random01(check), v2 = Random01(check), v3 = Random01(check);
        const float z = 1.0f - 2.0f * v1, theta = (1.0f - v2) * 6.2831855f, radius = std::sqrt(1.0f - z * z);
        const float s = std::pow(v3, 1.0f / 3.0f);
        ASSERT_EQ(inside, Vector3f(std::cos(theta) * radius * s, std::sin(theta) * radius * s, z * s));
        ASSERT_LE(Magnitude(inside), 1.0f + 1e-6f);
        ASSERT_TRUE(SameState(r.GetState(), check.GetState()));

        const Vector3f on = RandomUnitVector(r);
        check.Get();
        check.Get();
        ASSERT_NEAR(Magnitude(on), 1.0f, 1e-6f);
        const Vector2f circle = RandomPointInsideUnitCircle(r);
        check.Get();
        check.Get();
        ASSERT_LE(circle.x * circle.x + circle.y * circle.y, 1.0f + 1e-6f);
        const Quaternionf q = RandomQuaternion(r);
        for (int k = 0; k < 4; ++k)
            check.Get();
        ASSERT_GE(q.w, 0.0f);
        ASSERT_NEAR(Magnitude(q), 1.0f, 1e-6f);
        const Quaternionf u = RandomQuaternionUniformDistribution(r);
        for (int k = 0; k < 3; ++k)
            check.Get();
        ASSERT_GE(u.w, 0.0f);
        ASSERT_NEAR(Magnitude(u), 1.0f, 1e-6f);
        ASSERT_TRUE(SameState(r.GetState(), check.GetState()));
    }
    // Draws of about one half make a candidate shorter than 1e-5: the identity.
    Rand tiny = Drawing(0x400000, 0x400000, 0x400000, 0x400000);
    EXPECT_EQ(RandomQuaternion(tiny), Quaternionf::identity);
    // A candidate with negative w is turned into the hemisphere w >= 0.
    Rand negative = Drawing(0, 0, 0, kOne);
    EXPECT_EQ(RandomQuaternion(negative), Quaternionf(-0.5f, -0.5f, -0.5f, 0.5f));
}

TEST(RandN, EachLaneFollowsItsOwnSeed)
{
    for (int32_t seed : {0, 1, -5, 123456789, INT_MAX})
    {
        RandN n(seed);
        Rand lanes[4] = {Rand(uint32_t(seed)), Rand(uint32_t(seed) + 367u), Rand(uint32_t(seed) + 734u),
                         Rand(uint32_t(seed) + 1101u)};
        for (int i = 0; i < 33; ++i)
        {
            const math::int4 draw = n.Get();
            uint32_t words[4];
            math::store(draw, words);
            float floats[4];
            math::store(RandN::GetFloatFromInt(draw), floats);
            for (int k = 0; k < 4; ++k)
            {
                const uint32_t expected = lanes[k].Get();
                ASSERT_EQ(words[k], expected) << "seed " << seed << " lane " << k;
                ASSERT_EQ(floats[k], Rand::GetFloatFromInt(expected));
            }
        }
    }
}

TEST(Rand, RandomizeStateGivesDistinctStates)
{
    Rand a(0), b(0);
    a.RandomizeState();
    b.RandomizeState();
    EXPECT_FALSE(SameState(a.GetState(), b.GetState()));
    const RandState s = a.GetState();
    EXPECT_NE(s.x | s.y | s.z | s.w, 0u);
}
} // namespace
