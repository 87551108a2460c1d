#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "Runtime/Math/Simd/float4.h"
#include "Runtime/Math/Simd/floatNx3.h"

namespace
{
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

TEST(float4, LaneOperationsMatchScalarArithmetic)
{
    std::mt19937 engine(41);
    std::uniform_real_distribution<float> range(-100.0f, 100.0f);
    for (int i = 0; i < 101; ++i)
    {
        float a[4], b[4];
        for (int k = 0; k < 4; ++k)
        {
            a[k] = range(engine);
            b[k] = k == i % 4 ? a[k] : range(engine); // one equal lane per round
        }
        const math::float4 va = math::load(a);
        const math::float4 vb = math::load(b);
        const Lanes sum = ToLanes(va + vb), diff = ToLanes(va - vb), prod = ToLanes(va * vb), quot = ToLanes(va / vb);
        const Lanes absA = ToLanes(math::abs(va)), lo = ToLanes(math::min(va, vb)), hi = ToLanes(math::max(va, vb));
        const Lanes neg = ToLanes(-va);
        const int lt = math::bitmask(va < vb), le = math::bitmask(va <= vb), gt = math::bitmask(va > vb);
        const int ge = math::bitmask(va >= vb), eq = math::bitmask(va == vb), ne = math::bitmask(va != vb);
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_EQ(sum.v[k], a[k] + b[k]);
            EXPECT_EQ(diff.v[k], a[k] - b[k]);
            EXPECT_EQ(prod.v[k], a[k] * b[k]);
            EXPECT_EQ(quot.v[k], a[k] / b[k]);
            EXPECT_EQ(absA.v[k], std::fabs(a[k]));
            EXPECT_EQ(neg.v[k], -a[k]);
            EXPECT_EQ(lo.v[k], std::fmin(a[k], b[k]));
            EXPECT_EQ(hi.v[k], std::fmax(a[k], b[k]));
            EXPECT_EQ((lt >> k) & 1, a[k] < b[k]);
            EXPECT_EQ((le >> k) & 1, a[k] <= b[k]);
            EXPECT_EQ((gt >> k) & 1, a[k] > b[k]);
            EXPECT_EQ((ge >> k) & 1, a[k] >= b[k]);
            EXPECT_EQ((eq >> k) & 1, a[k] == b[k]);
            EXPECT_EQ((ne >> k) & 1, a[k] != b[k]);
        }
        EXPECT_EQ(math::dot(va, vb), ((a[0] * b[0] + a[1] * b[1]) + a[2] * b[2]) + a[3] * b[3]);
    }
}

TEST(float4, ConstructionLanesAndMasks)
{
    const math::float4 v(1.0f, -2.0f, 3.0f, -4.0f);
    EXPECT_EQ(v.x(), 1.0f);
    EXPECT_EQ(v.y(), -2.0f);
    EXPECT_EQ(v.z(), 3.0f);
    EXPECT_EQ(v.w(), -4.0f);
    const Lanes s = ToLanes(math::swizzle<2, 3, 0, 1>(v));
    EXPECT_EQ(s.v[0], 3.0f);
    EXPECT_EQ(s.v[1], -4.0f);
    EXPECT_EQ(s.v[2], 1.0f);
    EXPECT_EQ(s.v[3], -2.0f);
    EXPECT_EQ(math::float4().x(), 0.0f);
    EXPECT_EQ(math::float4(7.0f).w(), 7.0f);

    const math::float4 zero(0.0f);
    EXPECT_TRUE(math::any(v < zero));
    EXPECT_FALSE(math::all(v < zero));
    EXPECT_TRUE(math::all(math::abs(v) > zero));
    EXPECT_FALSE(math::any(v != v));
    EXPECT_EQ(math::bitmask((v < zero) | (v > math::float4(2.0f))), 0xE);
    EXPECT_EQ(math::bitmask((v < zero) & (v > math::float4(-3.0f))), 0x2);
    // NaN lanes compare false except for !=.
    const math::float4 nan(NAN);
    EXPECT_FALSE(math::any(nan < zero) || math::any(nan >= zero) || math::any(nan == nan));
    EXPECT_TRUE(math::all(nan != nan));

    math::float4 acc(1.0f);
    acc += v;
    acc -= math::float4(1.0f);
    acc *= math::float4(2.0f);
    EXPECT_EQ(acc.w(), -8.0f);
}

TEST(floatNx3, FourDotProductsAtOnce)
{
    std::mt19937 engine(42);
    std::uniform_real_distribution<float> range(-10.0f, 10.0f);
    float a[3][4], b[3][4];
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 4; ++k)
        {
            a[c][k] = range(engine);
            b[c][k] = range(engine);
        }
    const math::floatNx3 va(math::load(a[0]), math::load(a[1]), math::load(a[2]));
    const math::floatNx3 vb(math::load(b[0]), math::load(b[1]), math::load(b[2]));
    const Lanes d = ToLanes(math::dot(va, vb));
    const math::floatNx3 sum = va + vb, diff = va - vb, prod = va * vb, scaled = va * math::load(a[0]);
    const math::floatNx3 absA = math::abs(va), lo = math::min(va, vb), hi = math::max(va, vb);
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(d.v[k], (a[0][k] * b[0][k] + a[1][k] * b[1][k]) + a[2][k] * b[2][k]);
        EXPECT_EQ(ToLanes(sum.y).v[k], a[1][k] + b[1][k]);
        EXPECT_EQ(ToLanes(diff.z).v[k], a[2][k] - b[2][k]);
        EXPECT_EQ(ToLanes(prod.x).v[k], a[0][k] * b[0][k]);
        EXPECT_EQ(ToLanes(scaled.z).v[k], a[2][k] * a[0][k]);
        EXPECT_EQ(ToLanes(absA.y).v[k], std::fabs(a[1][k]));
        EXPECT_EQ(ToLanes(lo.x).v[k], std::fmin(a[0][k], b[0][k]));
        EXPECT_EQ(ToLanes(hi.z).v[k], std::fmax(a[2][k], b[2][k]));
    }
}
} // namespace
