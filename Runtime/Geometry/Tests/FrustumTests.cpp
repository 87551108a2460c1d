#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Geometry/Frustum.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Geometry/Tests/GeometryTestSupport.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Tests/MathTestSupport.h"

namespace
{
Matrix3x3f Rotation(const Vector3f& axis, float angle)
{
    Matrix3x3f m;
    m.SetAxisAngle(Normalize(axis), angle);
    return m;
}

// A frustum along +z: right bound 2, up bound 1, far 5.
Frustum AlongZ(float nearDistance, const Vector3f& origin = Vector3f::zero,
               const Matrix3x3f& basis = Matrix3x3f::identity)
{
    return Frustum(origin, basis, 2.0f, 1.0f, nearDistance, 5.0f, true);
}

// The solid as its corners (near corners collapse to the apex for a pyramid), built here from the
// definition rather than through ComputePoints.
struct Solid
{
    Vector3f nearCorners[4];
    Vector3f farCorners[4];

    explicit Solid(const Frustum& f)
    {
        const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        const float ratio = f.nearDistance > 0 ? f.nearDistance / f.farDistance : 0.0f;
        for (int i = 0; i < 4; ++i)
        {
            const Vector3f offset = f.basis.GetColumn(0) * (signs[i][0] * f.rightBound) +
                                    f.basis.GetColumn(1) * (signs[i][1] * f.upBound) +
                                    f.basis.GetColumn(2) * f.farDistance;
            farCorners[i] = f.origin + offset;
            nearCorners[i] = f.origin + offset * ratio;
        }
    }

    // The six faces as quads (a pyramid's near face is a point, its sides triangles).
    std::vector<std::vector<Vector3f>> Faces() const
    {
        std::vector<std::vector<Vector3f>> faces = {{farCorners[0], farCorners[1], farCorners[2], farCorners[3]},
                                                    {nearCorners[0], nearCorners[1], nearCorners[2], nearCorners[3]}};
        for (int i = 0; i < 4; ++i)
            faces.push_back({nearCorners[i], nearCorners[(i + 1) % 4], farCorners[(i + 1) % 4], farCorners[i]});
        return faces;
    }

    bool Contains(const Vector3f& p) const
    {
        Vector3f center = Vector3f::zero;
        for (int i = 0; i < 4; ++i)
            center += (nearCorners[i] + farCorners[i]) * 0.125f;
        for (const std::vector<Vector3f>& face : Faces())
        {
            Vector3f normal = Cross(face[1] - face[0], face[2] - face[0]);
            if (SqrMagnitude(normal) == 0.0f)
                normal = Cross(face[2] - face[0], face[3] - face[0]);
            if (SqrMagnitude(normal) == 0.0f)
                continue;
            const float side = Dot(center - face[0], normal) < 0 ? 1.0f : -1.0f;
            if (side * Dot(p - face[0], normal) > 1e-5f)
                return false;
        }
        return true;
    }

    // The distance to the nearest sample of a fine grid over every face: never below the true
    // distance and above it by less than the grid spacing.
    float SampledDistance(const Vector3f& p) const
    {
        const int n = 200;
        float best = Vector3f::infinity;
        for (const std::vector<Vector3f>& q : Faces())
        {
            for (int i = 0; i <= n; ++i)
            {
                const float u = static_cast<float>(i) / n;
                const Vector3f bottom = Lerp(q[0], q[1], u);
                const Vector3f top = Lerp(q[3], q[2], u);
                for (int j = 0; j <= n; ++j)
                    best = std::fmin(best, SqrMagnitude(p - Lerp(bottom, top, static_cast<float>(j) / n)));
            }
        }
        return std::sqrt(best);
    }
};
} // namespace

TEST(Frustum, PyramidHasFiveCornersTruncatedEight)
{
    struct Case
    {
        const char* name;
        Frustum frustum;
        std::vector<Vector3f> expected;
    };
    const Case cases[] = {
        {"pyramid", AlongZ(0.0f), {{-2, -1, 5}, {-2, 1, 5}, {2, -1, 5}, {2, 1, 5}, {0, 0, 0}}},
        {"truncated",
         AlongZ(2.5f),
         {{-2, -1, 5},
          {-1, -0.5f, 2.5f},
          {-2, 1, 5},
          {-1, 0.5f, 2.5f},
          {2, -1, 5},
          {1, -0.5f, 2.5f},
          {2, 1, 5},
          {1, 0.5f, 2.5f}}},
        {"box",
         Frustum(Vector3f::zero, Matrix3x3f::identity, 2, 1, 0, 5, false),
         {{-2, -1, 0}, {-2, -1, -5}, {-2, 1, 0}, {-2, 1, -5}, {2, -1, 0}, {2, -1, -5}, {2, 1, 0}, {2, 1, -5}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        dynamic_array<Vector3f> points(kMemDefault);
        points.push_back(Vector3f(9, 9, 9));
        c.frustum.ComputePoints(points);
        ASSERT_EQ(points.size(), c.expected.size() + 1);
        EXPECT_EQ(points[0], Vector3f(9, 9, 9));
        for (size_t i = 0; i < c.expected.size(); ++i)
            ExpectVectorNear(points[i + 1], c.expected[i], kTolerance);
    }
}

TEST(Frustum, SqrDistanceToPointInsideAheadAndBehind)
{
    struct Case
    {
        const char* name;
        float nearDistance;
        Vector3f p;
        float expected;
    };
    const Case cases[] = {
        {"inside", 1, {0, 0, 3}, 0},
        {"inside near a side", 1, {1.15f, -0.55f, 3}, 0},
        {"on the far face", 1, {2, 1, 5}, 0},
        {"straight ahead", 1, {0, 0, 8}, 9},
        {"ahead and beside", 1, {-3, 0, 7}, 1 + 4},
        {"before the near face", 1, {0, 0, 0}, 1},
        {"behind the pyramid's apex", 0, {0, 0, -3}, 9},
        {"beside the apex", 0, {0, 0.5f, 0}, 0.25f * 25 / 26},
        // The right face x * 5 = 2 * z: distance 7 / sqrt(29).
        {"beside the right face", 1, {3, 0, 4}, 49.0f / 29},
    };
    const Vector3f origin(1, 2, 3);
    const Matrix3x3f basis = Rotation(Vector3f(1, 1, 0), 0.7f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(AlongZ(c.nearDistance).SqrDistanceToPoint(c.p), c.expected, kTolerance);
        // Moved and turned along with the point, and mirrored across both symmetry planes.
        const Frustum turned = AlongZ(c.nearDistance, origin, basis);
        for (const Vector3f& mirrored : {c.p, Vector3f(-c.p.x, c.p.y, c.p.z), Vector3f(c.p.x, -c.p.y, c.p.z)})
            EXPECT_NEAR(turned.SqrDistanceToPoint(origin + basis.MultiplyVector3(mirrored)), c.expected, 1e-3f);
    }
}

TEST(Frustum, SqrDistanceToPointMatchesSampledSurface)
{
    MathRandom random(7);
    for (float nearDistance : {0.0f, 1.5f})
    {
        const Frustum f = AlongZ(nearDistance, Vector3f(1, -2, 0.5f), Rotation(Vector3f(0.3f, 1, -0.2f), 1.1f));
        const Solid solid(f);
        for (int i = 0; i < 40; ++i)
        {
            const Vector3f p = f.origin + random.Vector(-8, 8);
            SCOPED_TRACE(testing::Message() << "near " << nearDistance << " point " << i);
            const float distance = std::sqrt(f.SqrDistanceToPoint(p));
            if (solid.Contains(p))
            {
                EXPECT_NEAR(distance, 0.0f, 1e-3f);
                continue;
            }
            const float sampled = solid.SampledDistance(p);
            EXPECT_LE(distance, sampled + 1e-3f);
            EXPECT_GE(distance, sampled - 0.03f);
        }
    }
}

TEST(Frustum, SphereTouchingFromOutsideDoesNotIntersect)
{
    struct Case
    {
        const char* name;
        float nearDistance;
        Sphere sphere;
        bool expected;
    };
    const Case cases[] = {
        {"touching the far face", 1, Sphere({0, 0, 7}, 2), false},
        {"reaching into the far face", 1, Sphere({0, 0, 7}, 2.01f), true},
        {"inside", 1, Sphere({0, 0, 3}, 0.1f), true},
        {"containing the apex", 0, Sphere({0, 0, -1}, 1.5f), true},
        {"touching the apex", 0, Sphere({0, 0, -1}, 1), false},
        {"apart", 0, Sphere({10, 0, 3}, 1), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AlongZ(c.nearDistance).Intersect(c.sphere), c.expected);
    }
}

TEST(Frustum, FrustumFrustumSeparation)
{
    struct Case
    {
        const char* name;
        Frustum a, b;
        bool expected;
    };
    const Matrix3x3f facingBack = Rotation(Vector3f(0, 1, 0), 3.14159265f);
    const Case cases[] = {
        {"far faces facing across a gap", AlongZ(1), AlongZ(1, Vector3f(0, 0, 12), facingBack), false},
        {"far faces overlapping", AlongZ(1), AlongZ(1, Vector3f(0, 0, 9), facingBack), true},
        {"one inside the other", AlongZ(1), Frustum(Vector3f(0, 0, 3), Matrix3x3f::identity, 0.2f, 0.2f, 0.1f, 1, true),
         true},
        {"spot lights sharing an apex", AlongZ(0), AlongZ(0, Vector3f::zero, Rotation(Vector3f(1, 0, 0), 0.3f)), true},
        {"side by side", AlongZ(0), AlongZ(0, Vector3f(10, 0, 0)), false},
        {"pyramid and truncated apart", AlongZ(0), AlongZ(2, Vector3f(0, 0, -12)), false},
        {"skew beyond a side", AlongZ(0), AlongZ(0, Vector3f(4, 0, 3), Rotation(Vector3f(0, 1, 0), 1.2f)), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a.Intersect(c.b), c.expected);
        EXPECT_EQ(c.b.Intersect(c.a), c.expected);
    }
}

TEST(Frustum, EdgesRunAlongTheCorners)
{
    const Frustum f = AlongZ(2.5f);
    struct Case
    {
        int index;
        Vector3f point, direction;
    };
    const Case cases[] = {
        {0, {-2, -1, 5}, {-2, -1, 5}},     {2, {2, 1, 5}, {2, 1, 5}},         // lateral
        {4, {-2, -1, 5}, {2, 0, 0}},       {7, {-2, 1, 5}, {0, -1, 0}},       // far face
        {8, {-1, -0.5f, 2.5f}, {1, 0, 0}}, {10, {1, 0.5f, 2.5f}, {-1, 0, 0}}, // near face
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        Vector3f point, direction;
        GetFrustumEdge(f, c.index, point, direction);
        ExpectVectorNear(point, c.point, kTolerance);
        ExpectVectorNear(direction, c.direction, kTolerance);
    }
}

TEST(Frustum, CheckProjectionClassifiesPointSets)
{
    struct Case
    {
        const char* name;
        std::vector<Vector3f> points;
        int expected;
    };
    const Case cases[] = {
        {"empty", {}, 1},
        {"on the plane", {{0, 0, 0}, {5, 0, 3}}, 1},
        {"above or on", {{0, 1, 0}, {5, 0, 3}}, 1},
        {"below or on", {{0, -1, 0}, {5, 0, 3}}, -1},
        {"both sides", {{0, -1, 0}, {0, 0, 0}, {0, 2, 0}}, 0},
        {"NaN ignored", {{0, -1, 0}, {std::numeric_limits<float>::quiet_NaN(), 0, 0}}, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        dynamic_array<Vector3f> points(kMemDefault);
        for (const Vector3f& p : c.points)
            points.push_back(p);
        EXPECT_EQ(CheckProjection(points, Vector3f::zero, Vector3f::yAxis), c.expected);
    }
}
