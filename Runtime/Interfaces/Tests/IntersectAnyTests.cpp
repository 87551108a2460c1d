#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Math/Simd/floatNx3.h"

namespace
{
// Four query boxes: lane i centred at (10 i, 0, 0) with half size 1.
const math::floatNx3 kCentres(math::float4(0, 10, 20, 30), math::float4(0.0f), math::float4(0.0f));
const math::floatNx3 kExtents(math::float4(1.0f), math::float4(1.0f), math::float4(1.0f));

TEST(IRaycastIntersectAny, EmptyListHasNoOverlap)
{
    EXPECT_FALSE(IRaycast::IntersectAny(kCentres, kExtents, nullptr, 0));
    const AABB overlapping(Vector3f::zero, Vector3f::one);
    EXPECT_FALSE(IRaycast::IntersectAny(kCentres, kExtents, &overlapping, 0));
    EXPECT_TRUE(IRaycast::IntersectAny(kCentres, kExtents, &overlapping, 1));
}

TEST(IRaycastIntersectAny, OverlapNeedsAllThreeAxesOfOneLane)
{
    struct Case
    {
        AABB box;
        bool overlaps;
    };
    const Case cases[] = {
        {AABB({22, 0, 0}, {1, 1, 1}), true},      // touching lane 2 exactly at the boundary
        {AABB({22.001f, 0, 0}, {1, 1, 1}), false},
        {AABB({32, 2, -2}, {1, 1, 1}), true},     // touching lane 3 on a corner
        {AABB({10, 0.5f, 2.5f}, {1, 1, 1}), false}, // x and y of lane 1, not z
        {AABB({15, 0, 0}, {6, 1, 1}), true},      // spanning lanes 1 and 2
        {AABB({5, 0, 0}, {3, 1, 1}), false},      // in the gap between lanes 0 and 1
        {AABB({10, 0, 0}, {-1, 1, 1}), true},     // a negative extent shrinks the reach
        {AABB({10, 0, 0}, {-1.5f, 1, 1}), false},
        {AABB({std::nanf(""), 0, 0}, {1, 1, 1}), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "box at " << c.box.m_Center.x << "," << c.box.m_Center.y << ","
                                        << c.box.m_Center.z);
        EXPECT_EQ(IRaycast::IntersectAny(kCentres, kExtents, &c.box, 1), c.overlaps);
    }

    // Axes overlapping in different lanes do not combine: x of lane 0, y of lane 1, z of lane 2.
    const math::floatNx3 centres(math::float4(0, 50, 50, 50), math::float4(50, 0, 50, 50),
                                 math::float4(50, 50, 0, 50));
    const AABB box(Vector3f::zero, Vector3f::one);
    EXPECT_FALSE(IRaycast::IntersectAny(centres, kExtents, &box, 1));
}

TEST(IRaycastIntersectAny, MatchesAPlainScanOnRandomBoxes)
{
    std::mt19937 engine(8191);
    std::uniform_real_distribution<float> position(-20.0f, 20.0f), size(0.0f, 1.5f);
    int overlapping = 0;
    for (int round = 0; round < 301; ++round)
    {
        float c[3][4], e[3][4];
        for (int axis = 0; axis < 3; ++axis)
            for (int lane = 0; lane < 4; ++lane)
            {
                c[axis][lane] = position(engine);
                e[axis][lane] = size(engine);
            }
        const math::floatNx3 centres(math::load(c[0]), math::load(c[1]), math::load(c[2]));
        const math::floatNx3 extents(math::load(e[0]), math::load(e[1]), math::load(e[2]));

        std::vector<AABB> boxes;
        const int count = 1 + round % 9;
        for (int i = 0; i < count; ++i)
            boxes.emplace_back(Vector3f(position(engine), position(engine), position(engine)),
                               Vector3f(size(engine), size(engine), size(engine)) * 4.0f);

        bool expected = false;
        for (const AABB& box : boxes)
            for (int lane = 0; lane < 4; ++lane)
            {
                bool all = true;
                for (int axis = 0; axis < 3; ++axis)
                    all = all && std::fabs(c[axis][lane] - box.m_Center[axis]) <= box.m_Extent[axis] + e[axis][lane];
                expected = expected || all;
            }
        EXPECT_EQ(IRaycast::IntersectAny(centres, extents, boxes.data(), count), expected) << "round " << round;
        overlapping += expected;
    }
    EXPECT_GT(overlapping, 20);
    EXPECT_LT(overlapping, 280);
}
} // namespace
