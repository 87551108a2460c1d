#include <cmath>
#include <cstdint>
#include <random>

#include <gtest/gtest.h>

#include "Runtime/Math/Simd/float4.h"
#include "Runtime/Math/Simd/floatNx3.h"
#include "Runtime/Math/Simd/int4.h"
#include "Runtime/Math/Simd/pix4.h"
#include "Runtime/Math/Simd/reciprocal.h"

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

struct IntLanes
{
    int32_t v[4];
};

IntLanes ToLanes(const math::int4& a)
{
    IntLanes l;
    math::store(a, l.v);
    return l;
}

TEST(int4, LaneOperationsMatchScalarArithmetic)
{
    std::mt19937 engine(43);
    std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
    std::uniform_int_distribution<int> shift(0, 31);
    for (int i = 0; i < 101; ++i)
    {
        int32_t a[4], b[4];
        for (int k = 0; k < 4; ++k)
        {
            a[k] = any(engine);
            b[k] = k == i % 4 ? a[k] : any(engine);
        }
        const int n = shift(engine);
        const math::int4 va = math::load(a), vb = math::load(b);
        const IntLanes sum = ToLanes(va + vb), diff = ToLanes(va - vb), conj = ToLanes(va & vb);
        const IntLanes disj = ToLanes(va | vb), exclusive = ToLanes(va ^ vb);
        const IntLanes left = ToLanes(va << n), right = ToLanes(va >> n);
        const IntLanes chosen = ToLanes(math::select(va, vb, va < vb));
        const int eq = math::bitmask(va == vb), lt = math::bitmask(va < vb);
        for (int k = 0; k < 4; ++k)
        {
            const uint32_t ua = uint32_t(a[k]), ub = uint32_t(b[k]);
            EXPECT_EQ(uint32_t(sum.v[k]), ua + ub);
            EXPECT_EQ(uint32_t(diff.v[k]), ua - ub);
            EXPECT_EQ(conj.v[k], a[k] & b[k]);
            EXPECT_EQ(disj.v[k], a[k] | b[k]);
            EXPECT_EQ(exclusive.v[k], a[k] ^ b[k]);
            EXPECT_EQ(uint32_t(left.v[k]), ua << n);
            EXPECT_EQ(uint32_t(right.v[k]), ua >> n); // logical
            EXPECT_EQ(chosen.v[k], a[k] < b[k] ? b[k] : a[k]);
            EXPECT_EQ((eq >> k) & 1, a[k] == b[k]);
            EXPECT_EQ((lt >> k) & 1, a[k] < b[k]);
        }
    }
    const math::int4 v(1, -2, 3, -4);
    EXPECT_EQ(v.x(), 1);
    EXPECT_EQ(v.y(), -2);
    EXPECT_EQ(v.z(), 3);
    EXPECT_EQ(v.w(), -4);
}

TEST(int4, ConversionsAndBitCasts)
{
    const IntLanes truncated = ToLanes(math::convert_int4(math::float4(1.9f, -1.9f, 3e9f, NAN)));
    EXPECT_EQ(truncated.v[0], 1);
    EXPECT_EQ(truncated.v[1], -1);
    EXPECT_EQ(truncated.v[2], INT32_MIN); // out of range
    EXPECT_EQ(truncated.v[3], INT32_MIN); // NaN
    const Lanes converted = ToLanes(math::convert_float4(math::int4(7, -7, 16777217, 0)));
    EXPECT_EQ(converted.v[0], 7.0f);
    EXPECT_EQ(converted.v[1], -7.0f);
    EXPECT_EQ(converted.v[2], 16777216.0f);
    EXPECT_EQ(ToLanes(math::as_int4(math::float4(1.0f))).v[2], 0x3F800000);
    EXPECT_EQ(math::as_float4(math::int4(0x40000000)).w(), 2.0f);
}

TEST(float4, SelectClampAndSqrt)
{
    const math::float4 a(1, 2, 3, 4), b(-1, -2, -3, -4);
    const Lanes chosen = ToLanes(math::select(a, b, math::float4(1, 0, 1, 0) > math::float4(0.5f)));
    EXPECT_EQ(chosen.v[0], -1.0f);
    EXPECT_EQ(chosen.v[1], 2.0f);
    EXPECT_EQ(chosen.v[2], -3.0f);
    EXPECT_EQ(chosen.v[3], 4.0f);
    const Lanes clamped = ToLanes(math::clamp(math::float4(-5, 0.5f, 9, NAN), math::float4(0), math::float4(1)));
    EXPECT_EQ(clamped.v[0], 0.0f);
    EXPECT_EQ(clamped.v[1], 0.5f);
    EXPECT_EQ(clamped.v[2], 1.0f);
    EXPECT_EQ(clamped.v[3], 0.0f); // NaN goes to the lower bound
    EXPECT_EQ(math::sqrt(math::float4(9.0f)).z(), 3.0f);
    EXPECT_EQ(math::bitmask(math::bool4(true)), 0xF);
    EXPECT_EQ(math::bitmask(math::bool4(false)), 0);
    EXPECT_EQ(math::bitmask(!(a > math::float4(2.5f))), 0x3);
}

// The refined estimates against exact division and square root, on random values over many
// magnitudes, with the degenerate inputs defined.
TEST(reciprocal, RefinedEstimatesAreAccurate)
{
    std::mt19937 engine(44);
    std::uniform_real_distribution<float> mantissa(1.0f, 2.0f);
    std::uniform_int_distribution<int> exponent(-60, 60);
    for (int i = 0; i < 1001; ++i)
    {
        const float x = std::ldexp(mantissa(engine), exponent(engine));
        const float sign = i % 2 == 0 ? 1.0f : -1.0f;
        EXPECT_NEAR(math::rsqrt(x) * std::sqrt(x), 1.0f, 4e-7f) << x;
        EXPECT_NEAR(math::rcp(sign * x) * (sign * x), 1.0f, 2.5e-7f) << x;
    }
    EXPECT_EQ(math::rsqrt(0.0f), INFINITY);
    EXPECT_TRUE(std::isnan(math::rsqrt(-1.0f)));
    EXPECT_TRUE(std::isnan(math::rsqrt(NAN)));
    EXPECT_EQ(math::rcp(0.0f), INFINITY);
    EXPECT_EQ(math::rcp(-0.0f), -INFINITY);
    EXPECT_EQ(math::rcp(INFINITY), 0.0f);
    EXPECT_TRUE(std::isnan(math::rcp(NAN)));
    const Lanes four = ToLanes(math::rcp(math::float4(1, 2, 4, 8)));
    EXPECT_FLOAT_EQ(four.v[3], 0.125f);
}

TEST(pix4, PacksAndConvertsChannels)
{
    const math::pix4 packed = math::pack_pix4(math::int4(1, 2, 3, 4), math::int4(5, 6, 7, 8), math::int4(9, 10, 11, 12),
                                              math::int4(13, 14, 15, 255));
    EXPECT_EQ(packed[0], 0x0D090501u);
    EXPECT_EQ(packed[3], 0xFF0C0804u);
    const math::floatNx4 rgba(math::float4(0.0f, 1.0f, 0.5f, -1.0f), math::float4(2.0f, NAN, 0.2f, 1.0f),
                              math::float4(0.999f, 0.001f, 0.0f, 0.0f), math::float4(1.0f));
    const math::pix4 converted = math::convert_pix4(rgba);
    EXPECT_EQ(converted[0], 0xFFFFFF00u);
    EXPECT_EQ(converted[1], 0xFF0000FFu);
    EXPECT_EQ(converted[2], 0xFF003380u);
    EXPECT_EQ(converted[3], 0xFF00FF00u);
    const math::pix4 chosen =
        math::select(math::pix4(1u), math::pix4(2u), math::float4(0, 1, 0, 1) > math::float4(0.5f));
    EXPECT_EQ(chosen[0], 1u);
    EXPECT_EQ(chosen[1], 2u);
}
} // namespace
