#include <cmath>

#include <gtest/gtest.h>

#include "Runtime/Math/Vector3.h"

namespace
{
struct RobustCase
{
    Vector3f input;
    Vector3f expected;
    float invLength;
};

TEST(Vector3f, NormalizeRobustSurvivesTinyAndHugeInput)
{
    const RobustCase cases[] = {
        {{3.0f, 4.0f, 0.0f}, {0.6f, 0.8f, 0.0f}, 0.2f},
        {{1e30f, 1e30f, 0.0f}, {0.70710677f, 0.70710677f, 0.0f}, 7.0710677e-31f},
        {{-1e-30f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 0.0f},
        {{1e-6f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 0.0f},
        {{0.0f, 0.0f, -2.0f}, {0.0f, 0.0f, -1.0f}, 0.5f},
        // A component at or below epsilon is dropped from the result too.
        {{1e-5f, 2.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 0.5f},
        {{-3e37f, 3e37f, 3e37f}, {-0.57735026f, 0.57735026f, 0.57735026f}, 1.9245009e-38f},
    };
    for (const RobustCase& c : cases)
    {
        float invLength = -1.0f;
        const Vector3f result = NormalizeRobust(c.input, invLength);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(result[i], c.expected[i], 1e-6f) << c.input.x << " " << c.input.y << " " << c.input.z;
        EXPECT_NEAR(invLength, c.invLength, std::fabs(c.invLength) * 1e-6f);
    }
}

TEST(Vector3f, NormalizeRobustTieGoesToTheEarlierAxis)
{
    float invLength;
    const Vector3f result = NormalizeRobust(Vector3f(-2.0f, 2.0f, 2.0f), invLength);
    EXPECT_FLOAT_EQ(result.x, -0.57735026f);
    EXPECT_FLOAT_EQ(result.y, 0.57735026f);
    EXPECT_FLOAT_EQ(result.z, 0.57735026f);
    EXPECT_FLOAT_EQ(invLength, 1.0f / std::sqrt(12.0f));
}

void ExpectOrthonormal(const Vector3f& u, const Vector3f& v)
{
    EXPECT_NEAR(Magnitude(u), 1.0f, 1e-6f);
    EXPECT_NEAR(Magnitude(v), 1.0f, 1e-6f);
    EXPECT_NEAR(Dot(u, v), 0.0f, 1e-6f);
}

TEST(Vector3f, OrthoNormalizeTwoVectors)
{
    Vector3f u(0.0f, 3.0f, 0.0f);
    Vector3f v(2.0f, 5.0f, 0.0f);
    OrthoNormalize(u, v);
    EXPECT_EQ(u, Vector3f(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(v, Vector3f(1.0f, 0.0f, 0.0f));

    // Parallel: v is replaced by a unit vector perpendicular to u, on both sides of the z test.
    const Vector3f directions[] = {{1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 5.0f}, {4.0f, -1.0f, 0.5f}};
    for (const Vector3f& d : directions)
    {
        u = d;
        v = d * 2.0f;
        OrthoNormalize(u, v);
        ExpectOrthonormal(u, v);
    }

    // A zero u becomes the x axis.
    u = Vector3f::zero;
    v = Vector3f(1.0f, 1.0f, 0.0f);
    OrthoNormalize(u, v);
    EXPECT_EQ(u, Vector3f::xAxis);
    EXPECT_EQ(v, Vector3f::yAxis);
}

TEST(Vector3f, OrthoNormalizeThreeVectors)
{
    Vector3f u(2.0f, 0.0f, 0.0f);
    Vector3f v(1.0f, 1.0f, 0.0f);
    Vector3f w(1.0f, 1.0f, 1.0f);
    OrthoNormalize(u, v, w);
    EXPECT_EQ(u, Vector3f::xAxis);
    EXPECT_EQ(v, Vector3f::yAxis);
    EXPECT_EQ(w, Vector3f::zAxis);

    // w in the plane of u and v falls back to cross(u, v).
    u = Vector3f(0.0f, 0.0f, 1.0f);
    v = Vector3f(1.0f, 0.0f, 0.0f);
    w = Vector3f(1.0f, 0.0f, 1.0f);
    OrthoNormalize(u, v, w);
    EXPECT_EQ(w, Cross(u, v));

    // Degenerate v and w: all three still orthonormal.
    u = Vector3f(1.0f, 2.0f, 3.0f);
    v = Vector3f::zero;
    w = Vector3f::zero;
    OrthoNormalize(u, v, w);
    ExpectOrthonormal(u, v);
    ExpectOrthonormal(v, w);
    ExpectOrthonormal(u, w);
}
} // namespace
