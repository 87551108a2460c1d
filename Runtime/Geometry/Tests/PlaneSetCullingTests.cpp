#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Geometry/PlaneSetCulling.h"
#include "Runtime/Geometry/ProjectionPlanes.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Simd/float4.h"
#include "Runtime/Math/Tests/MathTestSupport.h"
#include "Runtime/Math/Vector4.h"

namespace
{
// The cube [-1, 1]^3 as six inward planes, in frustum order: left, right, bottom, top, near, far.
const Plane kCube[6] = {
    Plane(Vector3f(1, 0, 0), 1), Plane(Vector3f(-1, 0, 0), 1), Plane(Vector3f(0, 1, 0), 1),
    Plane(Vector3f(0, -1, 0), 1), Plane(Vector3f(0, 0, 1), 1), Plane(Vector3f(0, 0, -1), 1),
};

std::vector<math::float4> Pack(const Plane* planes, int count)
{
    std::vector<math::float4> packed(4 * ((count + 3) / 4));
    PrepareOptimizedPlanes(planes, count, packed.data());
    return packed;
}

// Every box test over the same planes must agree.
void ExpectAllFormsGive(const AABB& box, const Plane* planes, int count, bool expected)
{
    const std::vector<math::float4> packed = Pack(planes, count);
    EXPECT_EQ(IntersectAABBPlaneBounds(box, planes, count), expected);
    EXPECT_EQ(IntersectAABBFrustum(box, planes, (1u << count) - 1u), expected);
    EXPECT_EQ(TestPlanesAABB(planes, count, box), expected);
    EXPECT_EQ(IntersectAABBPlaneBoundsOptimized(box, packed.data(), count), expected);
    if (count == 6)
    {
        EXPECT_EQ(IntersectAABBFrustumFull(box, planes), expected);
    }
}

TEST(PlaneSetCulling, BoxIsCulledOnlyWhenWhollyBehindOnePlane)
{
    const Plane floor(Vector3f(0, 1, 0), 0); // keeps y >= 0
    struct Case
    {
        AABB box;
        bool kept;
    };
    const Case cases[] = {
        {AABB({0, 0, 0}, {1, 1, 1}), true},           // straddling
        {AABB({5, 3, -2}, {1, 1, 1}), true},          // in front
        {AABB({0, -1, 0}, {1, 1, 1}), true},          // touching from behind at exactly 0
        {AABB({0, -1.001f, 0}, {1, 1, 1}), false},    // every corner behind
        {AABB({0, -0.5f, 0}, {0, 0, 0}), false},      // a point behind
        {AABB({0, -1, 0}, {0, 1, 0}), true},          // a flat box reaching the plane
        {AABB(Vector3f(0, kNaN, 0), {1, 1, 1}), true}, // undecidable: not culled
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "centre y " << c.box.m_Center.y);
        ExpectAllFormsGive(c.box, &floor, 1, c.kept);
    }

    // Against the cube: outside one face, outside across an edge, inside, enclosing.
    ExpectAllFormsGive(AABB({2.5f, 0, 0}, {1, 1, 1}), kCube, 6, false);
    ExpectAllFormsGive(AABB({2.1f, 2.1f, 0}, {1, 1, 1}), kCube, 6, false);
    ExpectAllFormsGive(AABB({0.5f, 0, 0}, {0.2f, 0.2f, 0.2f}), kCube, 6, true);
    ExpectAllFormsGive(AABB({0, 0, 0}, {10, 10, 10}), kCube, 6, true);
    // Corner-on-corner: outside only diagonally, which a plane-set test cannot see.
    ExpectAllFormsGive(AABB({1.9f, 1.9f, 1.9f}, {1, 1, 1}), kCube, 6, true);
}

TEST(PlaneSetCulling, MaskSelectsPlanesAndTestPlanesBuildsItFromTheCount)
{
    // Planes 0-5 keep the box, plane 6 rejects it, and so does plane 32 of a longer array.
    const AABB box(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    std::vector<Plane> planes(kCube, kCube + 6);
    planes.push_back(Plane(Vector3f(1, 0, 0), -5)); // keeps x >= 5
    EXPECT_TRUE(IntersectAABBFrustum(box, planes.data(), 63u));
    EXPECT_FALSE(IntersectAABBFrustum(box, planes.data(), 64u));
    EXPECT_FALSE(IntersectAABBFrustum(box, planes.data(), 0x41u));
    EXPECT_TRUE(TestPlanesAABB(planes.data(), 6, box));
    EXPECT_FALSE(TestPlanesAABB(planes.data(), 7, box));

    while (planes.size() < 33)
        planes.push_back(kCube[planes.size() % 6]);
    planes[6] = kCube[0];
    planes[32] = Plane(Vector3f(1, 0, 0), -5);
    EXPECT_TRUE(TestPlanesAABB(planes.data(), 33, box));      // only the first 32 planes take part
    EXPECT_FALSE(IntersectAABBPlaneBounds(box, planes.data(), 33));
    planes[31] = Plane(Vector3f(1, 0, 0), -5);
    EXPECT_FALSE(TestPlanesAABB(planes.data(), 32, box));     // bit 31 is the last one walked
    EXPECT_FALSE(IntersectAABBFrustum(box, planes.data(), 0x80000000u));
}

TEST(PlaneSetCulling, EmptyPlaneSetsKeepEverything)
{
    const AABB box(Vector3f(100, 0, 0), Vector3f(1, 1, 1));
    EXPECT_TRUE(TestPlanesAABB(nullptr, 0, box));
    EXPECT_TRUE(TestPlanesAABB(nullptr, -3, box));
    EXPECT_TRUE(IntersectAABBFrustum(box, nullptr, 0u));
    EXPECT_TRUE(IntersectAABBPlaneBounds(box, nullptr, 0));
    EXPECT_TRUE(IntersectAABBPlaneBoundsOptimized(box, nullptr, 0));
    EXPECT_TRUE(IntersectSpherePlaneBoundsOptimized(math::float4(100, 0, 0, 1), nullptr, 0));

    math::float4 untouched[4] = {math::float4(7.0f), math::float4(7.0f), math::float4(7.0f), math::float4(7.0f)};
    PrepareOptimizedPlanes(kCube, 0, untouched);
    PrepareOptimizedPlanes(kCube, -1, untouched, 16);
    for (const math::float4& v : untouched)
        EXPECT_TRUE(math::all(v == math::float4(7.0f)));
}

TEST(PlaneSetCulling, SevenPlanesPackIntoTwoGroupsPaddedWithTheLast)
{
    Plane planes[7];
    for (int i = 0; i < 7; ++i)
        planes[i] = Plane(Vector3f(float(i), 10.0f + i, 20.0f + i), 30.0f + i);
    math::float4 packed[8], packedWithExtra[8];
    PrepareOptimizedPlanes(planes, 7, packed);
    PrepareOptimizedPlanes(planes, 7, packedWithExtra, 123);

    for (int group = 0; group < 2; ++group)
    {
        float lanes[4][4];
        for (int component = 0; component < 4; ++component)
        {
            math::store(packed[4 * group + component], lanes[component]);
            EXPECT_TRUE(math::all(packed[4 * group + component] == packedWithExtra[4 * group + component]));
        }
        for (int lane = 0; lane < 4; ++lane)
        {
            const Plane& expected = planes[std::min(4 * group + lane, 6)];
            EXPECT_EQ(lanes[0][lane], expected.normal.x) << group << " " << lane;
            EXPECT_EQ(lanes[1][lane], expected.normal.y) << group << " " << lane;
            EXPECT_EQ(lanes[2][lane], expected.normal.z) << group << " " << lane;
            EXPECT_EQ(lanes[3][lane], expected.d) << group << " " << lane;
        }
    }
}

// Random plane sets of odd sizes, and boxes placed all around them, many within rounding of a
// plane: the packed test must give the scalar test's answer for every one.
TEST(PlaneSetCulling, PackedTestEqualsScalarTestOnRandomBoxes)
{
    MathRandom random(2718);
    Matrix4x4f projection, view, viewProjection;
    projection.SetPerspective(60.0f, 1.5f, 0.3f, 100.0f);
    view.SetTRInverse(Vector3f(1, 2, 3), random.Rotation());
    MultiplyMatrices4x4(projection, view, viewProjection);
    Plane frustum[6];
    ExtractProjectionPlanes(viewProjection, frustum);

    int kept = 0, culled = 0;
    for (int count : {1, 3, 5, 6, 7, 9, 13})
    {
        std::vector<Plane> planes;
        if (count == 6)
            planes.assign(frustum, frustum + 6);
        else
            for (int i = 0; i < count; ++i)
                planes.push_back(Plane(Normalize(random.Vector(-1, 1)), random.Range(2.0f, 20.0f)));
        const std::vector<math::float4> packed = Pack(planes.data(), count);

        for (int i = 0; i < 2001; ++i)
        {
            AABB box(random.Vector(-30, 30), random.Vector(0, 4));
            if (i % 4 == 0)
            {
                // Slide the box so that its most-inside corner sits on a random plane.
                const Plane& p = planes[i % count];
                const float reach = std::fabs(p.normal.x) * box.m_Extent.x + std::fabs(p.normal.y) * box.m_Extent.y +
                                    std::fabs(p.normal.z) * box.m_Extent.z;
                box.m_Center = box.m_Center - p.normal * (p.GetDistanceToPoint(box.m_Center) + reach);
            }
            const bool scalar = IntersectAABBPlaneBounds(box, planes.data(), count);
            ASSERT_EQ(IntersectAABBPlaneBoundsOptimized(box, packed.data(), count), scalar)
                << count << " planes, box " << i;
            (scalar ? kept : culled)++;
        }
    }
    EXPECT_GT(kept, 1000);
    EXPECT_GT(culled, 1000);
}

TEST(PlaneSetCulling, PackedSphereTestEqualsThePlainLoop)
{
    MathRandom random(3141);
    for (int count : {1, 4, 6, 11})
    {
        std::vector<Plane> planes;
        for (int i = 0; i < count; ++i)
            planes.push_back(Plane(Normalize(random.Vector(-1, 1)), random.Range(2.0f, 20.0f)));
        const std::vector<math::float4> packed = Pack(planes.data(), count);
        for (int i = 0; i < 1001; ++i)
        {
            const Vector3f center = random.Vector(-30, 30);
            const float radius = random.Range(0, 5);
            bool expected = true;
            for (const Plane& p : planes)
                expected = expected && !(p.normal.x * center.x + p.normal.y * center.y + p.normal.z * center.z + p.d <
                                         -radius);
            ASSERT_EQ(IntersectSpherePlaneBoundsOptimized(math::float4(center.x, center.y, center.z, radius),
                                                          packed.data(), count),
                      expected)
                << count << " planes, sphere " << i;
        }
    }
    // Exactly the radius behind is kept; a NaN centre is not culled.
    const std::vector<math::float4> cube = Pack(kCube, 6);
    EXPECT_TRUE(IntersectSpherePlaneBoundsOptimized(math::float4(3, 0, 0, 2), cube.data(), 6));
    EXPECT_FALSE(IntersectSpherePlaneBoundsOptimized(math::float4(3.01f, 0, 0, 2), cube.data(), 6));
    EXPECT_TRUE(IntersectSpherePlaneBoundsOptimized(math::float4(kNaN, 0, 0, 2), cube.data(), 6));
}

TEST(RayDistanceToFrustumOriented, NearestPlaneCrossedFromItsFrontSide)
{
    struct Case
    {
        Ray ray;
        float distance;
        int plane;
    };
    const Vector3f diagonal = Normalize(Vector3f(1, 1, 0));
    const Case cases[] = {
        {Ray({0, 0, 0}, {1, 0, 0}), 1.0f, 1},          // leaving through the right plane
        {Ray({0, 0, 0.5f}, {0, 0, 1}), 0.5f, 5},
        {Ray({0, 0, 0}, diagonal), std::sqrt(2.0f), 1}, // a tie at the edge: the first plane wins
        {Ray({-3, 0, 0}, {1, 0, 0}), 4.0f, 1},         // from outside: the far side is the first crossed from the front
        {Ray({3, 0, 0}, {1, 0, 0}), -1.0f, -1},        // moving away: crosses nothing from the front
        {Ray({0, 0, 0}, {0, 0, 0}), -1.0f, -1},
    };
    for (const Case& c : cases)
    {
        int plane = 99;
        EXPECT_NEAR(RayDistanceToFrustumOriented(c.ray, kCube, 6, plane), c.distance, 1e-6f);
        EXPECT_EQ(plane, c.plane);
    }
    int plane = 99;
    EXPECT_EQ(RayDistanceToFrustumOriented(Ray({0, 0, 0}, {1, 0, 0}), kCube, 0, plane), -1.0f);
    EXPECT_EQ(plane, -1);
}

TEST(PointDistanceToFrustum, ZeroInsideAndTheSmallestViolationOutside)
{
    EXPECT_EQ(PointDistanceToFrustum(Vector4f(0.5f, -0.5f, 0.9f, 1), kCube, 6), 0.0f);
    EXPECT_EQ(PointDistanceToFrustum(Vector4f(1, 1, 1, 1), kCube, 6), 0.0f); // on a corner
    EXPECT_FLOAT_EQ(PointDistanceToFrustum(Vector4f(3, 0, 0, 1), kCube, 6), 2.0f);
    EXPECT_FLOAT_EQ(PointDistanceToFrustum(Vector4f(3, 0, -1.5f, 7), kCube, 6), 0.5f); // w is ignored
    EXPECT_EQ(PointDistanceToFrustum(Vector4f(3, 0, 0, 1), kCube, 0), 0.0f);
    // Infinitely far outside is infinitely far (0 * infinity on the other planes is no distance).
    EXPECT_EQ(PointDistanceToFrustum(Vector4f(Vector4f::infinity, 0, 0, 1), kCube, 6), Vector4f::infinity);
    EXPECT_EQ(PointDistanceToFrustum(Vector4f(kNaN, 0, 0, 1), kCube, 6), 0.0f);
}

TEST(ExtractProjectionPlanes, OrthographicVolumeGivesItsSixFaces)
{
    Matrix4x4f ortho;
    ortho.SetOrtho(-2, 4, -1, 3, 0.5f, 10);
    Plane planes[6];
    ExtractProjectionPlanes(ortho, planes);
    // View space looks down -z: near at z = -0.5, far at z = -10.
    const Plane expected[6] = {
        Plane(Vector3f(1, 0, 0), 2), Plane(Vector3f(-1, 0, 0), 4), Plane(Vector3f(0, 1, 0), 1),
        Plane(Vector3f(0, -1, 0), 3), Plane(Vector3f(0, 0, -1), -0.5f), Plane(Vector3f(0, 0, 1), 10),
    };
    for (int i = 0; i < 6; ++i)
    {
        ExpectVectorNear(planes[i].normal, expected[i].normal, 1e-6f);
        EXPECT_NEAR(planes[i].d, expected[i].d, 1e-5f) << "plane " << i;
    }
}

TEST(ExtractProjectionPlanes, PerspectivePlanesAreUnitAndPointInward)
{
    Matrix4x4f projection;
    projection.SetPerspective(90.0f, 1.0f, 1.0f, 100.0f);
    Plane planes[6];
    ExtractProjectionPlanes(projection, planes);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_NEAR(Magnitude(planes[i].normal), 1.0f, 1e-6f) << "plane " << i;
        EXPECT_GT(planes[i].GetDistanceToPoint(Vector3f(0, 0, -10)), 0.0f) << "plane " << i;
    }
    // With a 90 degree view, the side planes pass through the eye at 45 degrees.
    ExpectVectorNear(planes[0].normal, Normalize(Vector3f(1, 0, -1)), 1e-6f);
    EXPECT_NEAR(planes[0].d, 0.0f, 1e-6f);
    EXPECT_NEAR(planes[4].GetDistanceToPoint(Vector3f(0, 0, -1)), 0.0f, 1e-5f); // near
    EXPECT_NEAR(planes[5].GetDistanceToPoint(Vector3f(0, 0, -100)), 0.0f, 1e-3f); // far
    EXPECT_LT(planes[4].GetDistanceToPoint(Vector3f(0, 0, 1)), 0.0f);             // behind the eye

    // A degenerate matrix gives planes that cull nothing.
    Matrix4x4f zero;
    zero.SetZero();
    ExtractProjectionPlanes(zero, planes);
    EXPECT_TRUE(IntersectAABBPlaneBounds(AABB(Vector3f(5, 5, 5), Vector3f::one), planes, 6));
}
} // namespace
