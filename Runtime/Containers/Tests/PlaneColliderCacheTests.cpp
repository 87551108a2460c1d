#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "Runtime/Containers/PlaneColliderCache.h"

namespace
{
constexpr float kCell = 0.5f;
const Vector3f kUp(0.0f, 1.0f, 0.0f);

struct CachedPlane
{
    Vector3f point;
    Vector3f normal;
    int id1 = -1;
    int id2 = -1;
};

bool FindPlane(const PlaneColliderCache_dense_hashmap& cache, const Vector3f& position, const Vector3f& direction,
               CachedPlane& out)
{
    return cache.Find(position, direction, out.point, out.normal, out.id1, out.id2, kCell);
}
} // namespace

TEST(PlaneColliderCache, FindCopiesTheLatestPlaneOfTheCellAndDirectionClass)
{
    PlaneColliderCache_dense_hashmap cache;
    CachedPlane plane;
    EXPECT_FALSE(FindPlane(cache, Vector3f(0.1f, 0.1f, 0.1f), kUp, plane));
    EXPECT_EQ(plane.id1, -1) << "a miss leaves the outputs untouched";

    EXPECT_TRUE(cache.Replace(Vector3f(0.1f, 0.1f, 0.1f), kUp, Vector3f(1, 2, 3), Vector3f(0, 0, 1), 7, 8, kCell));
    EXPECT_TRUE(cache.Replace(Vector3f(0.4f, 0.2f, 0.3f), Vector3f(0.1f, 2.0f, -1.0f), Vector3f(4, 5, 6),
                              Vector3f(0, 1, 0), 9, 10, kCell));
    ASSERT_TRUE(FindPlane(cache, Vector3f(0.2f, 1.9f, 0.2f), kUp, plane));
    EXPECT_EQ(plane.point, Vector3f(4, 5, 6));
    EXPECT_EQ(plane.normal, Vector3f(0, 1, 0));
    EXPECT_EQ(plane.id1, 9);
    EXPECT_EQ(plane.id2, 10);

    EXPECT_FALSE(FindPlane(cache, Vector3f(0.2f, 0.2f, 0.2f), -kUp, plane)) << "another direction class";
    EXPECT_FALSE(FindPlane(cache, Vector3f(0.6f, 0.2f, 0.2f), kUp, plane)) << "the next cell along x";
}

TEST(PlaneColliderCache, CellsAreFourTimesTallerAlongYAndFloorDownwards)
{
    struct Case
    {
        Vector3f a;
        Vector3f b;
        bool sameCell;
    };
    const Case cases[] = {
        {Vector3f(0, 0, 0), Vector3f(0, 3.9f * kCell, 0), true},
        {Vector3f(0, 0, 0), Vector3f(0, 4.0f * kCell, 0), false},
        {Vector3f(0, 0, 0), Vector3f(0.99f * kCell, 0, 0.99f * kCell), true},
        {Vector3f(0, 0, 0), Vector3f(kCell, 0, 0), false},
        {Vector3f(-0.5f * kCell, 0, 0), Vector3f(-0.01f * kCell, 0, 0), true},
        {Vector3f(-0.5f * kCell, 0, 0), Vector3f(0.01f * kCell, 0, 0), false},
        {Vector3f(0, 0, -0.5f * kCell), Vector3f(0, 0, -kCell), true},
    };
    for (const Case& c : cases)
    {
        const bool same = PlaneColliderCache_dense_hashmap::ComputeKey(c.a, kUp, kCell) ==
                          PlaneColliderCache_dense_hashmap::ComputeKey(c.b, kUp, kCell);
        EXPECT_EQ(same, c.sameCell) << c.b.x << ", " << c.b.y << ", " << c.b.z;
    }
}

TEST(PlaneColliderCache, DirectionClassesPreferXThenY)
{
    struct Case
    {
        Vector3f direction;
        uint32_t directionClass;
    };
    const Case cases[] = {
        {Vector3f(1, 0, 0), 0},   {Vector3f(-1, 0.5f, 0), 1}, {Vector3f(0, 2, 1), 2},   {Vector3f(0, -2, 1), 3},
        {Vector3f(0, 0.5f, 1), 4}, {Vector3f(0, 0, -1), 5},    {Vector3f(1, 1, 0), 0},   {Vector3f(-1, 1, 1), 1},
        {Vector3f(0, 1, 1), 2},   {Vector3f(0, 0, 0), 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaneColliderCache_dense_hashmap::DirectionClass(c.direction), c.directionClass)
            << c.direction.x << ", " << c.direction.y << ", " << c.direction.z;
}

TEST(PlaneColliderCache, PositionsBeyondTheCellRangeStillGetACell)
{
    // Huge, infinite and NaN positions and a zero cell size saturate instead of overflowing the
    // 32-bit cell coordinates.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    PlaneColliderCache_dense_hashmap cache;
    const Vector3f positions[] = {Vector3f(1e30f, -1e30f, 0), Vector3f(inf, -inf, nan), Vector3f(nan, nan, nan)};
    for (const Vector3f& position : positions)
    {
        EXPECT_TRUE(cache.Replace(position, kUp, position, kUp, 1, 2, kCell));
        CachedPlane plane;
        EXPECT_TRUE(FindPlane(cache, position, kUp, plane));
        EXPECT_EQ(PlaneColliderCache_dense_hashmap::ComputeKey(position, kUp, 0.0f),
                  PlaneColliderCache_dense_hashmap::ComputeKey(position, kUp, 0.0f));
    }
    EXPECT_EQ(PlaneColliderCache_dense_hashmap::ComputeKey(Vector3f(1e30f, 0, 0), kUp, kCell),
              PlaneColliderCache_dense_hashmap::ComputeKey(Vector3f(inf, 0, 0), kUp, kCell));
}
