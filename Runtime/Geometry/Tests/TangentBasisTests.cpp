#include <cmath>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "Runtime/Geometry/TangentBasis.h"

namespace
{
const double kPi = 3.14159265358979323846;

TangentInfo SumCorners(const TangentInfo corners[3])
{
    TangentInfo sum;
    for (int i = 0; i < 3; ++i)
        sum += corners[i];
    return sum;
}

void ExpectTangent(const Vector4f& actual, const Vector4f& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-6f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-6f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-6f) << what;
    EXPECT_EQ(actual.w, expected.w) << what;
}

TEST(TangentBasis, UVsAlongTheAxesGiveTheAxisFrame)
{
    const Vector3f p[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    struct Case
    {
        const char* name;
        Vector2f uv[3];
        Vector4f expected;
    };
    const Case cases[] = {
        {"uv = xy", {{0, 0}, {1, 0}, {0, 1}}, {1, 0, 0, 1}},
        {"u mirrored", {{0, 0}, {-1, 0}, {0, 1}}, {-1, 0, 0, -1}},
        {"v mirrored", {{0, 0}, {1, 0}, {0, -1}}, {1, 0, 0, -1}},
        {"uv scaled", {{0.5f, 0.5f}, {2.5f, 0.5f}, {0.5f, 4.5f}}, {1, 0, 0, 1}},
    };
    for (const Case& c : cases)
    {
        TangentInfo corners[3];
        ComputeTriangleTangentBasis(p, c.uv, corners);
        Vector4f tangent;
        OrthogonalizeTangent(SumCorners(corners), Vector3f::zAxis, tangent);
        ExpectTangent(tangent, c.expected, c.name);
    }
}

TEST(TangentBasis, DegenerateTrianglesContributeNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        Vector3f p[3];
        Vector2f uv[3];
    };
    const Case cases[] = {
        {"uvs on a line", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0}, {1, 1}, {2, 2}}},
        {"one uv for all", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{3, 3}, {3, 3}, {3, 3}}},
        {"nan uv", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0}, {nan, 0}, {0, 1}}},
        {"nan position", {{0, 0, 0}, {nan, 0, 0}, {0, 1, 0}}, {{0, 0}, {1, 0}, {0, 1}}},
        {"collapsed positions", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {{0, 0}, {1, 0}, {0, 1}}},
    };
    for (const Case& c : cases)
    {
        TangentInfo corners[3];
        ComputeTriangleTangentBasis(c.p, c.uv, corners);
        for (const TangentInfo& corner : corners)
        {
            EXPECT_EQ(corner.tangent.x, 0.0) << c.name;
            EXPECT_EQ(corner.tangent.y, 0.0) << c.name;
            EXPECT_EQ(corner.tangent.z, 0.0) << c.name;
            EXPECT_EQ(corner.binormal.x, 0.0) << c.name;
            EXPECT_EQ(corner.binormal.y, 0.0) << c.name;
            EXPECT_EQ(corner.binormal.z, 0.0) << c.name;
        }
    }
}

// The corner angles of a triangle add up to pi, so its corners sum to pi * |det| unit tangents.
TEST(TangentBasis, CornerWeightsSumToPiTimesTheUVArea)
{
    std::mt19937 random(777);
    std::uniform_real_distribution<float> coordinate(-5.0f, 5.0f);
    for (int round = 0; round < 51; ++round)
    {
        Vector3f p[3];
        Vector2f uv[3];
        for (int i = 0; i < 3; ++i)
        {
            p[i] = Vector3f(coordinate(random), coordinate(random), coordinate(random));
            uv[i] = Vector2f(coordinate(random), coordinate(random));
        }
        const double det = (double(uv[1].x) - uv[0].x) * (double(uv[2].y) - uv[0].y) -
                           (double(uv[1].y) - uv[0].y) * (double(uv[2].x) - uv[0].x);
        TangentInfo corners[3];
        ComputeTriangleTangentBasis(p, uv, corners);
        const TangentInfo sum = SumCorners(corners);
        const double tangentLength =
            std::sqrt(sum.tangent.x * sum.tangent.x + sum.tangent.y * sum.tangent.y + sum.tangent.z * sum.tangent.z);
        const double binormalLength = std::sqrt(sum.binormal.x * sum.binormal.x + sum.binormal.y * sum.binormal.y +
                                                sum.binormal.z * sum.binormal.z);
        EXPECT_NEAR(tangentLength, kPi * std::fabs(det), 1e-9 * std::fabs(det) + 1e-12) << round;
        EXPECT_NEAR(binormalLength, kPi * std::fabs(det), 1e-9 * std::fabs(det) + 1e-12) << round;
    }
}

TEST(TangentBasis, SumAlongTheNormalFallsBackToTheLeastAlignedAxes)
{
    struct Case
    {
        const char* name;
        Vector3f normal;
        TangentInfo sum;
        Vector4f expected;
    };
    const Case cases[] = {
        {"z normal, tangent along it", {0, 0, 1}, {{0, 0, 5}, {0, 1, 0}}, {1, 0, 0, 1}},
        {"z normal, zero sum", {0, 0, 1}, {}, {1, 0, 0, 1}},
        {"x normal, binormal along it", {1, 0, 0}, {{0, 1, 0}, {-2, 0, 0}}, {0, 1, 0, 1}},
        {"y normal", {0, 1, 0}, {{0, 3, 0}, {0, 3, 0}}, {1, 0, 0, -1}},
    };
    for (const Case& c : cases)
    {
        Vector4f tangent;
        OrthogonalizeTangent(c.sum, c.normal, tangent);
        ExpectTangent(tangent, c.expected, c.name);
    }
}

TEST(TangentBasis, FramesAreOrthonormalForRandomSums)
{
    std::mt19937 random(4242);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    for (int round = 0; round < 201; ++round)
    {
        Vector3f normal(float(value(random)), float(value(random)), float(value(random)));
        normal = Normalize(normal);
        TangentInfo sum;
        sum.tangent = {value(random), value(random), value(random)};
        sum.binormal = {value(random), value(random), value(random)};
        // Every seventh sum lies along the normal, to cross the fallback.
        if (round % 7 == 0)
            sum.tangent = {normal.x * 2.0, normal.y * 2.0, normal.z * 2.0};
        Vector4f tangent;
        OrthogonalizeTangent(sum, normal, tangent);
        const Vector3f t(tangent.x, tangent.y, tangent.z);
        EXPECT_NEAR(Magnitude(t), 1.0f, 1e-5f) << round;
        EXPECT_NEAR(Dot(t, normal), 0.0f, 1e-5f) << round;
        EXPECT_TRUE(tangent.w == 1.0f || tangent.w == -1.0f) << round;
        // The sign follows the binormal's side of the plane spanned by normal and tangent.
        if (round % 7 != 0)
        {
            const double side =
                Dot(Cross(normal, t), Vector3f(float(sum.binormal.x), float(sum.binormal.y), float(sum.binormal.z)));
            if (std::fabs(side) > 1e-4)
            {
                EXPECT_EQ(tangent.w, side > 0 ? 1.0f : -1.0f) << round;
            }
        }
    }
}

TEST(TangentBasis, NonFiniteNormalGivesAFiniteResult)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    TangentInfo sum;
    sum.tangent = {1, 0, 0};
    sum.binormal = {0, 1, 0};
    Vector4f tangent(9, 9, 9, 9);
    OrthogonalizeTangent(sum, Vector3f(nan, 0, 1), tangent);
    EXPECT_TRUE(std::isfinite(tangent.x) && std::isfinite(tangent.y) && std::isfinite(tangent.z));
    EXPECT_TRUE(tangent.w == 1.0f || tangent.w == -1.0f);
}
} // namespace
