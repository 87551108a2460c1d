#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/FrustumPoints.h"
#include "Runtime/Geometry/LightHull.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Geometry/Tests/GeometryTestSupport.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Tests/MathTestSupport.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
const char* const kOverflowMessage = "Polygon clipping refused: the result would exceed 255 vertices";

Matrix4x4f CameraProjection()
{
    Matrix4x4f projection;
    projection.SetPerspective(90.0f, 1.0f, 1.0f, 10.0f);
    return projection;
}

// Normalised-device depth of a view-space z.
float DepthOf(float viewZ)
{
    const Matrix4x4f m = CameraProjection();
    return (m.Get(2, 2) * viewZ + m.Get(2, 3)) / (m.Get(3, 2) * viewZ + m.Get(3, 3));
}

bool IsFinite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Clipped points are computed, so they may stray from the box by rounding.
bool IsInsideLoosely(const Vector3f& p, const MinMaxAABB& box)
{
    const Vector3f slack(1e-3f, 1e-3f, 1e-3f);
    return MinMaxAABB(box.m_Min - slack, box.m_Max + slack).IsInside(p);
}

bool IsOnBoundary(const Vector3f& p, const MinMaxAABB& box)
{
    bool onFace = false;
    for (int axis = 0; axis < 3; ++axis)
        onFace |= std::fabs(p[axis] - box.m_Min[axis]) < 1e-3f || std::fabs(p[axis] - box.m_Max[axis]) < 1e-3f;
    return onFace && IsInsideLoosely(p, box);
}

// The corners of a camera at the origin looking down -z: near 1, far 10, 90 degrees.
void CameraCorners(Vector3f corners[8])
{
    Matrix4x4f clipToWorld;
    const Matrix4x4f projection = CameraProjection();
    ASSERT_TRUE(InvertMatrix4x4_Full(projection.m_Data, clipToWorld.m_Data));
    GetFrustumPoints(clipToWorld, corners);
}

// 255 or fewer vertices alternating between x = +1 and x = -1: every other vertex is cut off.
std::vector<Vector3f> Zigzag(int count, float z0 = 0.0f, float z1 = 0.0f)
{
    std::vector<Vector3f> zigzag;
    for (int k = 0; k < count; ++k)
        zigzag.push_back(k % 2 == 0 ? Vector3f(1, 0.01f * k, z0) : Vector3f(-1, 0.01f * k, z1));
    return zigzag;
}
} // namespace

TEST(CalcHullBounds, BoxOfHullInNormalisedDeviceSpace)
{
    struct Case
    {
        const char* name;
        Vector3f quad[4];
        bool valid;
        Vector3f min, max;
    };
    const float d5 = DepthOf(-5.0f);
    const Case cases[] = {
        {"behind the eye", {{-1, -1, 5}, {1, -1, 5}, {1, 1, 5}, {-1, 1, 5}}, false, {}, {}},
        {"right of the view", {{100, -1, -5}, {101, -1, -5}, {101, 1, -5}, {100, 1, -5}}, false, {}, {}},
        {"inside", {{-1, -2, -5}, {1, -2, -5}, {1, 1, -5}, {-1, 1, -5}}, true, {-0.2f, -0.4f, d5}, {0.2f, 0.2f, d5}},
        {"larger than the view",
         {{-100, -100, -5}, {100, -100, -5}, {100, 100, -5}, {-100, 100, -5}},
         true,
         {-1, -1, d5},
         {1, 1, d5}},
        // Cut at the eye plane and then at the near plane.
        {"through the eye", {{-1, 0, 5}, {1, 0, 5}, {1, 0, -5}, {-1, 0, -5}}, true, {-1, 0, -1}, {1, 0, d5}},
    };
    const uint8_t sizes[] = {4};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MinMaxAABB box;
        CalcHullBounds(c.quad, sizes, 1, CameraProjection(), box);
        ASSERT_EQ(box.IsValid(), c.valid);
        if (c.valid)
        {
            ExpectVectorNear(box.m_Min, c.min, kTolerance);
            ExpectVectorNear(box.m_Max, c.max, kTolerance);
        }
    }
}

TEST(CalcHullBounds, EmptyAndNaNHullsGiveTheEmptyBox)
{
    const Vector3f nanQuad[4] = {{kNaN, 0, -5}, {0, kNaN, -5}, {0, 0, kNaN}, {kNaN, kNaN, kNaN}};
    const uint8_t sizes[] = {4, 0};
    MinMaxAABB box(Vector3f::zero, Vector3f::one);
    CalcHullBounds(nanQuad, sizes, 0, CameraProjection(), box);
    EXPECT_FALSE(box.IsValid());
    CalcHullBounds(nanQuad, sizes, 2, CameraProjection(), box);
    EXPECT_FALSE(box.IsValid());
}

TEST(CalcHullBounds, LargestPolygonCrossingBothClipPlanesStaysInItsBuffers)
{
    // Every edge crosses w = 0 and the near plane.
    const std::vector<Vector3f> zigzag = Zigzag(255, 5.0f, -5.0f);
    const uint8_t sizes[] = {255};
    MinMaxAABB box;
    CalcHullBounds(zigzag.data(), sizes, 1, CameraProjection(), box);
    ASSERT_TRUE(box.IsValid());
    EXPECT_GE(box.m_Min.x, -1.0f);
    EXPECT_LE(box.m_Max.x, 1.0f);
    EXPECT_GE(box.m_Min.z, -1.0f);
}

TEST(ClipPolysByPlane, SutherlandHodgmanKeepsTheFrontSide)
{
    struct Case
    {
        const char* name;
        std::vector<Vector3f> in;
        std::vector<Vector3f> out;
        std::vector<Vector3f> cap;
    };
    const Case cases[] = {
        // Each edge emits its end vertex: the polygon comes back starting at vertex 1.
        {"inside", {{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}}, {{2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 0, 0}}, {}},
        {"outside", {{-1, 0, 0}, {-2, 0, 0}, {-2, 1, 0}}, {}, {}},
        {"straddling",
         {{-1, 0, 0}, {1, 0, 0}, {1, 1, 0}, {-1, 1, 0}},
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
         {{0, 0, 0}, {0, 1, 0}}},
        {"two vertices", {{1, 0, 0}, {2, 0, 0}}, {}, {}},
        // A NaN vertex is outside and its edges have no crossing.
        {"NaN vertex", {{1, 0, 0}, {2, 0, 0}, {kNaN, kNaN, kNaN}, {1, 1, 0}}, {{2, 0, 0}, {1, 1, 0}, {1, 0, 0}}, {}},
    };
    const Plane keepPositiveX(Vector3f::xAxis, 0.0f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Vector3f out[255];
        Vector3f cap[255];
        uint8_t outCount = 99;
        uint8_t capCount = 0;
        const bool kept = ClipPolysByPlane(static_cast<uint8_t>(c.in.size()), c.in.data(), keepPositiveX, &outCount,
                                           out, &capCount, cap);
        EXPECT_EQ(kept, !c.out.empty());
        ASSERT_EQ(outCount, c.out.size());
        for (size_t k = 0; k < c.out.size(); ++k)
            ExpectVectorNear(out[k], c.out[k], kTolerance);
        ASSERT_EQ(capCount, c.cap.size());
        for (size_t k = 0; k < c.cap.size(); ++k)
            ExpectVectorNear(cap[k], c.cap[k], kTolerance);
    }
}

TEST(ClipPolysByPlane, ResultBeyond255VerticesIsRefused)
{
    const Plane keepPositiveX(Vector3f::xAxis, 0.0f);
    Vector3f out[255];
    Vector3f cap[255];

    // 100 vertices clip to 150: the most a clip can emit.
    std::vector<Vector3f> zigzag = Zigzag(100);
    uint8_t outCount = 0;
    uint8_t capCount = 0;
    EXPECT_TRUE(ClipPolysByPlane(100, zigzag.data(), keepPositiveX, &outCount, out, &capCount, cap));
    EXPECT_EQ(outCount, 150);
    EXPECT_EQ(capCount, 100);

    // 255 would clip to 382.
    zigzag = Zigzag(255);
    capCount = 7;
    {
        LogCapture log;
        log.Expect(LogType_Error, kOverflowMessage);
        EXPECT_FALSE(ClipPolysByPlane(255, zigzag.data(), keepPositiveX, &outCount, out, &capCount, cap));
    }
    EXPECT_EQ(outCount, 0);
    EXPECT_EQ(capCount, 7);

    // The cap fills up across polygons.
    const Vector3f straddling[4] = {{-1, 0, 0}, {1, 0, 0}, {1, 1, 0}, {-1, 1, 0}};
    capCount = 254;
    {
        LogCapture log;
        log.Expect(LogType_Error, kOverflowMessage);
        EXPECT_FALSE(ClipPolysByPlane(4, straddling, keepPositiveX, &outCount, out, &capCount, cap));
    }
    EXPECT_EQ(outCount, 0);
    EXPECT_EQ(capCount, 254);
}

TEST(CalculateFocusedLightHull, SceneHoldingTheFrustumExtrudesEveryFaceCorner)
{
    Vector3f corners[8];
    CameraCorners(corners);
    const MinMaxAABB scene(Vector3f(-20, -20, -20), Vector3f(20, 20, 20));
    dynamic_array<Vector3f> hull(kMemDefault);
    CalculateFocusedLightHull(corners, Vector3f(0, -1, 0), scene, hull);

    // Each of the six clips passes a face through starting at its second corner, so every face comes
    // back turned by two; each point is followed by its extrusion straight up (against the light) to
    // the top of the scene.
    const int faces[6][4] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {0, 3, 7, 4}, {1, 5, 6, 2}, {4, 5, 1, 0}, {6, 7, 3, 2}};
    ASSERT_EQ(hull.size(), 48u);
    for (int face = 0; face < 6; ++face)
    {
        for (int k = 0; k < 4; ++k)
        {
            SCOPED_TRACE(testing::Message() << "face " << face << " corner " << k);
            const Vector3f& corner = corners[faces[face][(k + 2) % 4]];
            const size_t at = 2 * (4 * face + k);
            ExpectVectorNear(hull[at], corner, kTolerance);
            ExpectVectorNear(hull[at + 1], Vector3f(corner.x, 20, corner.z), kTolerance);
        }
    }
}

TEST(CalculateFocusedLightHull, SceneCuttingTheFrustumClosesTheHullAtTheCut)
{
    Vector3f corners[8];
    CameraCorners(corners);
    const MinMaxAABB scene(Vector3f(-20, 0, -20), Vector3f(20, 20, 20));
    const Vector3f lightDir = Normalize(Vector3f(1, -2, 0.5f));
    dynamic_array<Vector3f> hull(kMemDefault);
    CalculateFocusedLightHull(corners, lightDir, scene, hull);

    // The upper half: four faces cut, the top face whole, the bottom face gone, the cap of eight
    // crossings; every vertex with its extrusion.
    ASSERT_EQ(hull.size(), 56u);
    for (size_t k = 0; k < hull.size(); k += 2)
    {
        const Vector3f& q = hull[k];
        const Vector3f& exit = hull[k + 1];
        EXPECT_TRUE(IsInsideLoosely(q, scene)) << k;
        // The extrusion leaves the scene against the light: on the ray and on the boundary.
        const Vector3f along = q - exit;
        EXPECT_NEAR(Magnitude(Cross(along, lightDir)), 0.0f, 1e-3f) << k;
        EXPECT_GE(Dot(along, lightDir), 0.0f) << k;
        EXPECT_TRUE(IsOnBoundary(exit, scene)) << k;
    }
    const Vector3f cutPoints[4] = {{-1, 0, -1}, {1, 0, -1}, {10, 0, -10}, {-10, 0, -10}};
    for (const Vector3f& expected : cutPoints)
    {
        bool found = false;
        for (size_t k = 0; k < hull.size(); k += 2)
            found |= Magnitude(hull[k] - expected) < 1e-3f;
        EXPECT_TRUE(found) << expected.x << " " << expected.z;
    }
}

TEST(CalculateFocusedLightHull, DegenerateInputLeavesNoNaNAndNoOverrun)
{
    Vector3f corners[8];
    CameraCorners(corners);
    const MinMaxAABB scene(Vector3f(-20, -20, -20), Vector3f(20, 20, 20));
    const Vector3f sentinel(7, 7, 7);

    struct Case
    {
        const char* name;
        MinMaxAABB scene;
        Vector3f lightDir;
        int nanCorner;
        int expectHull; // -1: either
    };
    const Case cases[] = {
        {"scene apart from the frustum",
         MinMaxAABB(Vector3f(100, 100, 100), Vector3f(110, 110, 110)),
         {0, -1, 0},
         -1,
         0},
        {"empty scene", MinMaxAABB(), {0, -1, 0}, -1, 0},
        {"NaN scene", MinMaxAABB(Vector3f(kNaN, 0, 0), Vector3f(1, 1, 1)), {0, -1, 0}, -1, 0},
        // Rounding decides whether the crossings stay on the zero-height slab.
        {"flat scene", MinMaxAABB(Vector3f(-20, -0.5f, -20), Vector3f(20, -0.5f, 20)), {0, -1, 0}, -1, -1},
        {"NaN light direction", scene, {kNaN, kNaN, kNaN}, -1, 1},
        {"NaN corner", scene, {0, -1, 0}, 5, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Vector3f input[8];
        for (int i = 0; i < 8; ++i)
            input[i] = i == c.nanCorner ? Vector3f(kNaN, kNaN, kNaN) : corners[i];
        dynamic_array<Vector3f> hull(kMemDefault);
        hull.push_back(sentinel);
        CalculateFocusedLightHull(input, c.lightDir, c.scene, hull);
        EXPECT_EQ(hull[0], sentinel);
        if (c.expectHull >= 0)
        {
            EXPECT_EQ(hull.size() > 1, c.expectHull == 1);
        }
        for (const Vector3f& p : hull)
            EXPECT_TRUE(IsFinite(p));
    }
}
