#include <cmath>

#include <gtest/gtest.h>

#include "Runtime/Geometry/AABB.h"

namespace
{
TEST(AABB, FacesAreInside)
{
    const AABB box(Vector3f(1.0f, 2.0f, 3.0f), Vector3f(1.0f, 2.0f, 0.5f));
    EXPECT_TRUE(box.IsInside(Vector3f(1.0f, 2.0f, 3.0f)));
    EXPECT_TRUE(box.IsInside(Vector3f(2.0f, 4.0f, 3.5f)));
    EXPECT_TRUE(box.IsInside(Vector3f(0.0f, 0.0f, 2.5f)));
    EXPECT_FALSE(box.IsInside(Vector3f(2.0001f, 2.0f, 3.0f)));
    EXPECT_FALSE(box.IsInside(Vector3f(1.0f, 2.0f, 2.4999f)));

    const AABB unbounded(Vector3f::zero, Vector3f::infinityVec);
    EXPECT_TRUE(unbounded.IsInside(Vector3f(3e38f, -3e38f, 1.0f)));

    const MinMaxAABB minMax(Vector3f(-1.0f, -1.0f, -1.0f), Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(minMax.IsInside(Vector3f(1.0f, -1.0f, 3.0f)));
    EXPECT_FALSE(minMax.IsInside(Vector3f(1.0f, 2.5f, 0.0f)));
}

TEST(MinMaxAABB, DefaultIsEmptyAndInvalid)
{
    MinMaxAABB box;
    EXPECT_FALSE(box.IsValid());
    EXPECT_EQ(box.m_Min, Vector3f::infinityVec);
    EXPECT_EQ(box.m_Max, -Vector3f::infinityVec);
    EXPECT_FALSE(box.IsInside(Vector3f::zero));
    box.Encapsulate(Vector3f(1.0f, -2.0f, 3.0f));
    EXPECT_TRUE(box.IsValid());
    EXPECT_EQ(box.m_Min, box.m_Max);
}

TEST(AABB, CornersFollowTheIndexBits)
{
    const AABB box(Vector3f(10.0f, 20.0f, 30.0f), Vector3f(1.0f, 2.0f, 3.0f));
    Vector3f corners[8];
    box.CalculateVertices(corners);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(corners[i].x, i & 1 ? 11.0f : 9.0f) << i;
        EXPECT_EQ(corners[i].y, i & 2 ? 22.0f : 18.0f) << i;
        EXPECT_EQ(corners[i].z, i & 4 ? 33.0f : 27.0f) << i;
    }
}

TEST(AABB, ClosestPointAndSquaredDistance)
{
    const AABB box(Vector3f(0.1f, 0.2f, 0.3f), Vector3f(1.0f, 1.0f, 1.0f));
    struct Case
    {
        Vector3f p;
        Vector3f closest;
        float sqrDistance;
    };
    const Case cases[] = {
        {{0.3f, -0.7f, 1.2f}, {0.3f, -0.7f, 1.2f}, 0.0f}, // inside: the very same point
        {{3.1f, 0.2f, 0.3f}, {1.1f, 0.2f, 0.3f}, 4.0f},
        {{-2.9f, 4.2f, 0.3f}, {-0.9f, 1.2f, 0.3f}, 13.0f},
        {{2.1f, 3.2f, -3.7f}, {1.1f, 1.2f, -0.7f}, 14.0f},
    };
    for (const Case& c : cases)
    {
        Vector3f closest;
        float sqrDistance = -1.0f;
        CalculateClosestPoint(c.p, box, closest, sqrDistance);
        EXPECT_NEAR(sqrDistance, c.sqrDistance, 1e-4f);
        EXPECT_NEAR(CalculateSqrDistance(c.p, box), c.sqrDistance, 1e-4f);
        if (c.sqrDistance == 0.0f)
            EXPECT_EQ(closest, c.p);
        else
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(closest[i], c.closest[i], 1e-5f);
    }
}

TEST(AABB, SquaredDistanceOfNaNAndOfUnboundedBoxes)
{
    // A NaN point is nowhere, not inside: box tests built on the distance then miss it.
    const float nan = std::nanf("");
    EXPECT_TRUE(std::isnan(CalculateSqrDistance(Vector3f(nan, 0.0f, 0.0f), AABB(Vector3f::zero, Vector3f::one))));
    // An unbounded box holds every finite point at distance 0.
    EXPECT_EQ(CalculateSqrDistance(Vector3f(3e38f, -5.0f, 1.0f), AABB(Vector3f::zero, Vector3f::infinityVec)), 0.0f);
}

TEST(AABB, ContainmentCountsTouchingFaces)
{
    const AABB outer(Vector3f::zero, Vector3f(2.0f, 2.0f, 2.0f));
    EXPECT_TRUE(IsContainedInAABB(AABB(Vector3f(1.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f)), outer));
    EXPECT_TRUE(IsContainedInAABB(outer, outer));
    EXPECT_FALSE(IsContainedInAABB(AABB(Vector3f(1.5f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f)), outer));
    EXPECT_FALSE(IsContainedInAABB(AABB(Vector3f::zero, Vector3f(1.0f, 3.0f, 1.0f)), outer));
}
} // namespace
