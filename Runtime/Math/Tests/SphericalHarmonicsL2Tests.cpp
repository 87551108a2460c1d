#include <cmath>

#include <gtest/gtest.h>

#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Math/Tests/MathTestSupport.h"

namespace
{
SphericalHarmonicsL2 Zero()
{
    SphericalHarmonicsL2 sh;
    sh.SetZero();
    return sh;
}

ColorRGBAf EvaluateOne(const SphericalHarmonicsL2& sh, const Vector3f& direction)
{
    ColorRGBAf result;
    sh.Evaluate(&direction, 1, &result);
    return result;
}

math::float3 ToFloat3(const Vector3f& v)
{
    return math::float3(v.x, v.y, v.z);
}

TEST(SphericalHarmonicsL2, AmbientLightIsTheSameInEveryDirection)
{
    SphericalHarmonicsL2 sh = Zero();
    sh.AddAmbientLight(ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f));
    MathRandom random(1);
    for (int i = 0; i < 17; ++i)
    {
        const ColorRGBAf c = EvaluateOne(sh, Normalize(random.Vector()));
        EXPECT_FLOAT_EQ(c.r, 0.2f);
        EXPECT_FLOAT_EQ(c.g, 0.4f);
        EXPECT_FLOAT_EQ(c.b, 0.6f);
        EXPECT_EQ(c.a, 1.0f);
    }
}

// A directional light projects the clamped cosine lobe max(0, n·l); its order-2 expansion, scaled so
// that the peak is 1, is (16/17)·(1/4 + c/2 + (5/16)·P2(c)) with c = n·l and P2 the Legendre
// polynomial, whatever the light's direction.
TEST(SphericalHarmonicsL2, DirectionalLightEvaluatesToTheCosineLobeExpansion)
{
    MathRandom random(2);
    for (int i = 0; i < 9; ++i)
    {
        const Vector3f light = Normalize(random.Vector());
        SphericalHarmonicsL2 sh = Zero();
        sh.AddDirectionalLight(ToFloat3(light), math::float4(1.0f, 0.5f, 2.0f, 1.0f));
        Vector3f directions[33];
        ColorRGBAf results[33];
        directions[0] = light;
        directions[1] = -light;
        for (int k = 2; k < 33; ++k)
            directions[k] = Normalize(random.Vector());
        sh.Evaluate(directions, 33, results);
        for (int k = 0; k < 33; ++k)
        {
            const float c = Dot(directions[k], light);
            const float lobe = (16.0f / 17.0f) * (0.25f + 0.5f * c + (5.0f / 16.0f) * (1.5f * c * c - 0.5f));
            EXPECT_NEAR(results[k].r, lobe, 1e-5f) << k;
            EXPECT_NEAR(results[k].g, 0.5f * lobe, 1e-5f) << k;
            EXPECT_NEAR(results[k].b, 2.0f * lobe, 2e-5f) << k;
        }
        EXPECT_NEAR(results[0].r, 1.0f, 1e-5f);
        EXPECT_NEAR(results[1].r, 1.0f / 17.0f, 1e-5f);
    }

    SphericalHarmonicsL2 up = Zero();
    up.AddDirectionalLight(math::float3(0, 0, 1), math::float4(1, 1, 1, 1));
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_FLOAT_EQ(up.GetCoefficient(channel, 2), 2.956793f * 0.4886025f * 0.32573497f);
    EXPECT_GT(EvaluateOne(up, Vector3f(0, 0, 1)).r, EvaluateOne(up, Vector3f(0, 0, -1)).r);
}

TEST(SphericalHarmonicsL2, SumsAndWeightsAreElementWise)
{
    SphericalHarmonicsL2 a = Zero(), b = Zero();
    for (int i = 0; i < 27; ++i)
    {
        a.sh[i] = float(i);
        b.sh[i] = 100.0f - float(i);
    }
    SphericalHarmonicsL2 sum = a;
    sum += b;
    SphericalHarmonicsL2 weighted = a;
    weighted.AddWeighted(b, 0.5f);
    for (int i = 0; i < 27; ++i)
    {
        EXPECT_EQ(sum.sh[i], 100.0f);
        EXPECT_EQ(weighted.sh[i], float(i) + (100.0f - float(i)) * 0.5f);
    }
    EXPECT_EQ(&a.GetCoefficient(1, 4), &a.sh[13]);
}

TEST(SphericalHarmonicsL2, ShaderConstants)
{
    SphericalHarmonicsL2::ShaderConstants constants;
    SphericalHarmonicsL2::GetShaderConstantsFromNormalizedSH(Zero(), constants);
    EXPECT_EQ(constants, SphericalHarmonicsL2::s_BlackCoeffs);

    SphericalHarmonicsL2 sh = Zero();
    for (int i = 0; i < 27; ++i)
        sh.sh[i] = float(i + 1);
    SphericalHarmonicsL2::GetShaderConstantsFromNormalizedSH(sh, constants);
    for (int channel = 0; channel < 3; ++channel)
    {
        const float* c = sh.sh + 9 * channel;
        EXPECT_EQ(constants[channel], Vector4f(c[3], c[1], c[2], c[0] - c[6]));
        EXPECT_EQ(constants[3 + channel], Vector4f(c[4], c[5], 3 * c[6], c[7]));
    }
    EXPECT_EQ(constants[6], Vector4f(9, 18, 27, 1));

    math::float4 vectors[7];
    SphericalHarmonicsL2::GetShaderConstantsFromNormalizedSH(sh, vectors);
    for (int i = 0; i < 7; ++i)
    {
        float lanes[4];
        math::store(vectors[i], lanes);
        EXPECT_EQ(Vector4f(lanes[0], lanes[1], lanes[2], lanes[3]), constants[i]) << i;
    }
}

// Evaluation is the polynomial of the basis table, unnormalised directions included; a count of zero
// or less writes nothing.
TEST(SphericalHarmonicsL2, EvaluateIsThePlainPolynomial)
{
    SphericalHarmonicsL2 sh = Zero();
    for (int k = 0; k < 9; ++k)
        sh.GetCoefficient(1, k) = float(k + 1) * 0.125f;
    const Vector3f d(2, -1, 0.5f);
    const float basis[9] = {
        1, d.y, d.z, d.x, d.x * d.y, d.y * d.z, 3 * d.z * d.z - 1, d.x * d.z, d.x * d.x - d.y * d.y};
    float expected = 0;
    for (int k = 0; k < 9; ++k)
        expected += sh.GetCoefficient(1, k) * basis[k];
    const ColorRGBAf c = EvaluateOne(sh, d);
    EXPECT_FLOAT_EQ(c.g, expected);
    EXPECT_EQ(c.r, 0.0f);

    ColorRGBAf untouched(7, 7, 7, 7);
    sh.Evaluate(&d, 0, &untouched);
    sh.Evaluate(&d, -3, &untouched);
    EXPECT_EQ(untouched, ColorRGBAf(7, 7, 7, 7));
}
} // namespace
