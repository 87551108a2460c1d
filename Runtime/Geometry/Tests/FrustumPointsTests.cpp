#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "Runtime/Geometry/FrustumPoints.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Geometry/Tests/GeometryTestSupport.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Tests/MathTestSupport.h"

namespace
{
// A camera at eye looking down -z with a 90 degree vertical field of view, square, near 1, far 10.
Matrix4x4f ClipToWorldOfCamera(const Vector3f& eye)
{
    Matrix4x4f projection;
    projection.SetPerspective(90.0f, 1.0f, 1.0f, 10.0f);
    Matrix4x4f view;
    view.SetTranslate(-eye);
    Matrix4x4f viewProjection;
    MultiplyMatrices4x4(projection, view, viewProjection);
    Matrix4x4f clipToWorld;
    EXPECT_TRUE(InvertMatrix4x4_Full(viewProjection.m_Data, clipToWorld.m_Data));
    return clipToWorld;
}
} // namespace

TEST(FrustumPoints, CornersOfPerspectiveCameraComeNearPlaneFirst)
{
    const Vector3f eye(1, 2, 3);
    Vector3f corners[8];
    GetFrustumPoints(ClipToWorldOfCamera(eye), corners);

    const Vector3f expected[8] = {{-1, -1, -1},    {1, -1, -1},    {1, 1, -1},    {-1, 1, -1},
                                  {-10, -10, -10}, {10, -10, -10}, {10, 10, -10}, {-10, 10, -10}};
    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(i);
        ExpectVectorNear(corners[i], eye + expected[i], kTolerance);
    }
}

TEST(FrustumPoints, CornerAtZeroWIsTheOrigin)
{
    // w = x + 1: the corners at x = -1 have no finite position, the others are halved.
    Matrix4x4f clipToWorld;
    clipToWorld.Get(3, 0) = 1.0f;
    Vector3f corners[8];
    GetFrustumPoints(clipToWorld, corners);

    const Vector3f expected[8] = {{0, 0, 0}, {0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}, {0, 0, 0},
                                  {0, 0, 0}, {0.5f, -0.5f, 0.5f},  {0.5f, 0.5f, 0.5f},  {0, 0, 0}};
    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(corners[i], expected[i]);
    }
}

TEST(FrustumPoints, PortionSlicesAlongTheNearToFarEdges)
{
    Vector3f corners[8];
    GetFrustumPoints(ClipToWorldOfCamera(Vector3f::zero), corners);
    Vector3f slice[8];
    GetFrustumPortion(corners, 0.25f, 0.5f, slice);
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        ExpectVectorNear(slice[i], Lerp(corners[i], corners[i + 4], 0.25f), kTolerance);
        ExpectVectorNear(slice[i + 4], Lerp(corners[i], corners[i + 4], 0.5f), kTolerance);
    }
}

TEST(FrustumPoints, SphereFrom4PointsOnKnownSpheres)
{
    struct Case
    {
        Vector3f center;
        float radius;
    };
    const Case cases[] = {{{0, 0, 0}, 1}, {{1, 2, 3}, 5}, {{-40, 7, 0.5f}, 0.25f}};
    for (const Case& c : cases)
    {
        const float r = c.radius;
        const Vector3f points[4] = {c.center + Vector3f(r, 0, 0), c.center + Vector3f(0, r, 0),
                                    c.center + Vector3f(0, 0, r), c.center + Vector3f(0, -0.6f * r, -0.8f * r)};
        Vector3f center;
        float radius;
        CalculateSphereFrom4Points(points, center, radius);
        ExpectVectorNear(center, c.center, 1e-3f * (1 + r));
        EXPECT_NEAR(radius, r, 1e-3f * (1 + r));
    }
}

TEST(FrustumPoints, SphereFromCoplanarPointsIsNotFinite)
{
    const Vector3f points[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    Vector3f center;
    float radius;
    CalculateSphereFrom4Points(points, center, radius);
    EXPECT_FALSE(std::isfinite(radius) && std::isfinite(center.x) && std::isfinite(center.y) &&
                 std::isfinite(center.z));
}

TEST(FrustumPoints, BoundingSphereChoosesDiameterOrFourPointSphere)
{
    struct Case
    {
        const char* name;
        Vector3f p0, p3, p5, p7;
        Vector3f center;
        float radius;
    };
    const Case cases[] = {
        // The far diagonal holds the near corners.
        {"far diagonal",
         {-0.1f, -0.1f, -0.1f},
         {-0.1f, 0.1f, -0.1f},
         {10, -10, -10},
         {-10, 10, -10},
         {0, 0, -10},
         std::sqrt(200.0f)},
        // A long near edge holds the far corners.
        {"near edge", {-10, 0, 0}, {10, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 0}, 10},
        // Neither holds: the sphere through all four.
        {"four points", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, 0}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Vector3f points[8];
        points[0] = c.p0;
        points[3] = c.p3;
        points[5] = c.p5;
        points[7] = c.p7;
        // The others are not looked at.
        points[1] = points[2] = points[4] = points[6] = Vector3f(1000, 1000, 1000);
        Vector3f center;
        float radius;
        CalculateBoundingSphereFromFrustumPoints(points, center, radius);
        ExpectVectorNear(center, c.center, kTolerance);
        EXPECT_NEAR(radius, c.radius, kTolerance);
    }
}

TEST(FrustumPoints, SimplifiedSphereNeverGrowsBeyondTheMeanSphere)
{
    Vector3f corners[8];
    GetFrustumPoints(ClipToWorldOfCamera(Vector3f(3, 0, 0)), corners);
    Vector3f meanCenter;
    float meanRadius;
    CalculateSphereFromFrustumPointsSimplified(corners, 0, meanCenter, meanRadius);

    Vector3f sum = Vector3f::zero;
    float farthest = 0.0f;
    for (const Vector3f& p : corners)
        sum += p;
    for (const Vector3f& p : corners)
        farthest = std::fmax(farthest, Magnitude(p - sum * 0.125f));
    ExpectVectorNear(meanCenter, sum * 0.125f, kTolerance);
    EXPECT_NEAR(meanRadius, farthest, kTolerance);

    // One iteration has no growth step to divide out.
    for (int iterations : {1, 2, 8})
    {
        SCOPED_TRACE(iterations);
        Vector3f center;
        float radius;
        CalculateSphereFromFrustumPointsSimplified(corners, iterations, center, radius);
        EXPECT_TRUE(std::isfinite(radius) && std::isfinite(center.x) && std::isfinite(center.y) &&
                    std::isfinite(center.z));
        EXPECT_LE(radius, meanRadius);
    }
}

TEST(FrustumPoints, SpotLightBoundsCapTheConeAtItsRange)
{
    Matrix4x4f lightToWorld;
    lightToWorld.SetTranslate(Vector3f(1, 2, 3));
    SpotLightBounds bounds;
    CalculateSpotLightBounds(10.0f, 2.0f, lightToWorld, bounds);
    const Vector3f expected[5] = {{1, 2, 3}, {-4, -3, 13}, {6, -3, 13}, {6, 7, 13}, {-4, 7, 13}};
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        ExpectVectorNear(bounds[i], expected[i], kTolerance);
    }
}

TEST(FrustumPoints, SpotLightMinSphereHoldsApexAndRim)
{
    struct Case
    {
        float halfAngleDegrees;
        float centerDistance;
        float radius;
    };
    const float range = 10.0f;
    const Case cases[] = {
        {0, 0, 0},                  // a ray: the zero sphere at the light
        {30, 5.773503f, 5.773503f}, // apex and rim on the sphere
        {45, 7.071068f, 7.071068f}, // the boundary between the two fits
        {60, 5.0f, 8.660254f},      // the rim circle is the equator
        {90, 0, 10},                // a half space: cosine 0
    };
    const Vector3f position(1, 2, 3);
    const Quaternionf rotation = Normalize(Quaternionf(0.2f, -0.4f, 0.1f, 0.9f));
    Matrix4x4f lightToWorld;
    lightToWorld.SetTR(position, rotation);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.halfAngleDegrees);
        const float angle = c.halfAngleDegrees * 3.14159265f / 180.0f;
        const float cosHalf = c.halfAngleDegrees == 0 ? 1.0f : (c.halfAngleDegrees == 90 ? 0.0f : std::cos(angle));
        const float sinHalf = std::sin(angle);
        Sphere sphere;
        CalculateSpotLightMinSphere(range, cosHalf, cosHalf / sinHalf, lightToWorld, sphere);

        ExpectVectorNear(sphere.m_Center, lightToWorld.MultiplyPoint3(Vector3f(0, 0, c.centerDistance)), kTolerance);
        EXPECT_NEAR(sphere.m_Radius, c.radius, kTolerance);
        const float slack = sphere.m_Radius + kTolerance;
        EXPECT_LE(Magnitude(position - sphere.m_Center), slack);
        if (c.halfAngleDegrees == 0)
            continue;
        for (const Vector3f& rim : {Vector3f(sinHalf, 0, cosHalf), Vector3f(0, -sinHalf, cosHalf)})
            EXPECT_LE(Magnitude(lightToWorld.MultiplyPoint3(rim * range) - sphere.m_Center), slack);
    }
}
