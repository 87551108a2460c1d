#include <algorithm>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "Runtime/Geometry/Ray.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Geometry/TriangleIntersection.h"
#include "Runtime/Math/Tests/MathTestSupport.h"

namespace
{
const Vector3f kA(0, 0, 0), kB(2, 0, 0), kC(0, 2, 0); // in z = 0, normal +z

TEST(IntersectRayTriangle, BothFacesHitAndTheEdgesCount)
{
    struct Case
    {
        Ray ray;
        bool hit;
        float t;
    };
    const Case cases[] = {
        {Ray({0.5f, 0.5f, 3}, {0, 0, -1}), true, 3.0f},
        {Ray({0.5f, 0.5f, -3}, {0, 0, 1}), true, 3.0f},  // from the back face
        {Ray({1, 1, 3}, {0, 0, -1}), true, 3.0f},        // on the long edge (u + v = 1)
        {Ray({0, 0, 3}, {0, 0, -1}), true, 3.0f},        // through a corner
        {Ray({0.5f, 0.5f, 0}, {0, 0, 1}), true, 0.0f},   // starting on the triangle
        {Ray({1.01f, 1, 3}, {0, 0, -1}), false, 0},
        {Ray({-0.01f, 0.5f, 3}, {0, 0, -1}), false, 0},
        {Ray({0.5f, 0.5f, 3}, {0, 0, 1}), false, 0},     // triangle behind
        {Ray({0.5f, 0.5f, 3}, {1, 0, 0}), false, 0},     // parallel
        {Ray({0.5f, 0.5f, 3}, {0, 0, 0}), false, 0},     // zero direction
        {Ray({kNaN, 0.5f, 3}, {0, 0, -1}), false, 0},
    };
    for (int i = 0; i < int(std::size(cases)); ++i)
    {
        float t = 99.0f;
        EXPECT_EQ(IntersectRayTriangle(cases[i].ray, kA, kB, kC, &t), cases[i].hit) << "case " << i;
        EXPECT_EQ(IntersectRayTriangle(cases[i].ray, kA, kB, kC), cases[i].hit) << "case " << i;
        EXPECT_NEAR(t, cases[i].hit ? cases[i].t : 99.0f, 1e-6f) << "case " << i;
    }
    // A degenerate triangle has no face to hit.
    EXPECT_FALSE(IntersectRayTriangle(Ray({1, 0, 3}, {0, 0, -1}), kA, kB, Vector3f(4, 0, 0)));
}

TEST(TriangleArea3D, HalfTheCrossProduct)
{
    EXPECT_FLOAT_EQ(TriangleArea3D(Vector3f(1, 1, 1), Vector3f(4, 1, 1), Vector3f(1, 5, 1)), 6.0f);
    EXPECT_FLOAT_EQ(TriangleArea3D(kA, kB, Vector3f(4, 0, 0)), 0.0f);
}

// The distance from p to the triangle: to its plane when p projects inside, else to the nearest edge.
float ReferenceSqrDistance(const Vector3f& p, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    const auto toSegment = [&](const Vector3f& s, const Vector3f& e) {
        const Vector3f axis = e - s;
        const float t = std::clamp(Dot(p - s, axis) / SqrMagnitude(axis), 0.0f, 1.0f);
        return SqrMagnitude(p - (s + axis * t));
    };
    const Vector3f n = Normalize(Cross(b - a, c - a));
    const Vector3f projected = p - n * Dot(p - a, n);
    const bool inside = Dot(Cross(b - a, projected - a), n) >= 0.0f && Dot(Cross(c - b, projected - b), n) >= 0.0f &&
                        Dot(Cross(a - c, projected - c), n) >= 0.0f;
    if (inside)
        return SqrMagnitude(p - projected);
    return std::min({toSegment(a, b), toSegment(b, c), toSegment(c, a)});
}

TEST(IntersectSphereTriangle, CornersFacesAndEdgesTouchingCounts)
{
    struct Case
    {
        Sphere sphere;
        bool hit;
    };
    const Case cases[] = {
        {Sphere({0.5f, 0.5f, 1}, 1.0f), true},   // touching the face
        {Sphere({0.5f, 0.5f, 1.01f}, 1.0f), false},
        {Sphere({-1, -1, 0}, 1.5f), true},       // containing corner a
        {Sphere({1, -1, 0}, 1.0f), true},        // touching edge a-b
        {Sphere({1, -1.01f, 0}, 1.0f), false},
        {Sphere({2, 2, 0}, std::sqrt(2.0f) * 1.001f), true}, // off the long edge
        {Sphere({2, 2, 0}, std::sqrt(2.0f) * 0.999f), false},
        {Sphere({0.5f, 0.5f, 0}, 0.0f), true},   // a point on the triangle
        {Sphere({kNaN, 0.5f, 0}, 1.0f), false},
    };
    for (int i = 0; i < int(std::size(cases)); ++i)
        EXPECT_EQ(IntersectSphereTriangle(cases[i].sphere, kA, kB, kC), cases[i].hit) << "case " << i;
}

TEST(IntersectSphereTriangle, MatchesThePointTriangleDistanceInEveryRegion)
{
    MathRandom random(404);
    int hits = 0, misses = 0;
    for (int i = 0; i < 2001; ++i)
    {
        const Vector3f a = random.Vector(-2, 2), b = random.Vector(-2, 2), c = random.Vector(-2, 2);
        if (TriangleArea3D(a, b, c) < 0.1f)
            continue;
        // Centres all around the triangle, so every region of the distance computation is reached.
        const Sphere sphere(random.Vector(-3, 3), random.Range(0.0f, 2.0f));
        const float distance = std::sqrt(ReferenceSqrDistance(sphere.m_Center, a, b, c));
        if (std::fabs(distance - sphere.m_Radius) < 1e-3f)
            continue;
        const bool expected = sphere.m_Radius >= distance;
        (expected ? hits : misses)++;
        EXPECT_EQ(IntersectSphereTriangle(sphere, a, b, c), expected) << "case " << i << " distance " << distance;
    }
    EXPECT_GT(hits, 200);
    EXPECT_GT(misses, 200);
}

TEST(IntersectTriTri, CrossingTrianglesReturnTheSharedSegment)
{
    // A vertical triangle in y = 0.5 pierces the base triangle along x in [0.25, 0.625].
    const Vector3f a2(0.25f, 0.5f, -1), b2(0.25f, 0.5f, 1), c2(1.0f, 0.5f, 1);
    Vector3f p(7, 7, 7), q(7, 7, 7);
    bool coplanar = true;
    ASSERT_TRUE(IntersectTriTri(kA, kB, kC, a2, b2, c2, &p, &q, &coplanar));
    EXPECT_FALSE(coplanar);
    const Vector3f lo = p.x < q.x ? p : q, hi = p.x < q.x ? q : p;
    ExpectVectorNear(lo, Vector3f(0.25f, 0.5f, 0), 1e-6f);
    ExpectVectorNear(hi, Vector3f(0.625f, 0.5f, 0), 1e-6f);

    // Moved so that it reaches past the long edge: the segment is clipped by the base triangle.
    const Vector3f shift(1.0f, 0, 0);
    ASSERT_TRUE(IntersectTriTri(kA, kB, kC, a2 + shift, b2 + shift, c2 + shift, &p, &q, &coplanar));
    const Vector3f lo2 = p.x < q.x ? p : q, hi2 = p.x < q.x ? q : p;
    ExpectVectorNear(lo2, Vector3f(1.25f, 0.5f, 0), 1e-6f);
    ExpectVectorNear(hi2, Vector3f(1.5f, 0.5f, 0), 1e-6f);

    // Lifted off the base plane: apart, coplanar written false, points untouched.
    p = q = Vector3f(7, 7, 7);
    coplanar = true;
    EXPECT_FALSE(IntersectTriTri(kA, kB, kC, a2 + Vector3f(0, 0, 1.5f), b2 + Vector3f(0, 0, 1.5f),
                                 c2 + Vector3f(0, 0, 1.5f), &p, &q, &coplanar));
    EXPECT_FALSE(coplanar);
    EXPECT_EQ(p, Vector3f(7, 7, 7));
    EXPECT_EQ(q, Vector3f(7, 7, 7));
}

TEST(IntersectTriTri, CoplanarTrianglesAreDecidedIn2D)
{
    struct Case
    {
        Vector3f a, b, c;
        bool hit;
    };
    const Case cases[] = {
        {{1, 1, 0}, {3, 1, 0}, {1, 3, 0}, true},          // edges crossing
        {{0.2f, 0.2f, 0}, {0.8f, 0.2f, 0}, {0.2f, 0.8f, 0}, true}, // inside the base
        {{-5, -5, 0}, {10, -5, 0}, {-5, 10, 0}, true},    // containing it
        {{3, 3, 0}, {5, 3, 0}, {3, 5, 0}, false},         // apart in the same plane
        {{0.5f, 0.5f, 2e-7f}, {3, 1, 0}, {1, 3, 0}, true}, // one corner off the plane within the epsilon
    };
    for (int i = 0; i < int(std::size(cases)); ++i)
    {
        Vector3f p(7, 7, 7), q(7, 7, 7);
        bool coplanar = false;
        EXPECT_EQ(IntersectTriTri(kA, kB, kC, cases[i].a, cases[i].b, cases[i].c, &p, &q, &coplanar), cases[i].hit)
            << "case " << i;
        EXPECT_TRUE(coplanar) << "case " << i;
        EXPECT_EQ(p, Vector3f(7, 7, 7));
        EXPECT_EQ(q, Vector3f(7, 7, 7));
    }
}

// Two triangles in general position intersect exactly when an edge of one crosses the other.
bool EdgeCrossesTriangle(const Vector3f& from, const Vector3f& to, const Vector3f& a, const Vector3f& b,
                         const Vector3f& c)
{
    float t;
    return IntersectRayTriangle(Ray(from, to - from), a, b, c, &t) && t <= 1.0f;
}

TEST(IntersectTriTri, MatchesEdgeCrossingsOnRandomPairs)
{
    MathRandom random(505);
    int hits = 0, misses = 0;
    for (int i = 0; i < 1001; ++i)
    {
        const Vector3f v[3] = {random.Vector(-1, 1), random.Vector(-1, 1), random.Vector(-1, 1)};
        const Vector3f u[3] = {random.Vector(-1, 1), random.Vector(-1, 1), random.Vector(-1, 1)};
        bool expected = false;
        for (int e = 0; e < 3; ++e)
            expected = expected || EdgeCrossesTriangle(v[e], v[(e + 1) % 3], u[0], u[1], u[2]) ||
                       EdgeCrossesTriangle(u[e], u[(e + 1) % 3], v[0], v[1], v[2]);
        Vector3f p, q;
        bool coplanar = true;
        const bool hit = IntersectTriTri(v[0], v[1], v[2], u[0], u[1], u[2], &p, &q, &coplanar);
        ASSERT_FALSE(coplanar);
        EXPECT_EQ(hit, expected) << "case " << i;
        (hit ? hits : misses)++;
        if (hit)
        {
            // The segment's ends lie on both triangles.
            for (const Vector3f& end : {p, q})
            {
                EXPECT_LT(ReferenceSqrDistance(end, v[0], v[1], v[2]), 1e-8f) << "case " << i;
                EXPECT_LT(ReferenceSqrDistance(end, u[0], u[1], u[2]), 1e-8f) << "case " << i;
            }
        }
    }
    EXPECT_GT(hits, 100);
    EXPECT_GT(misses, 100);
}

TEST(IntersectTriTri, NaNCornersMiss)
{
    Vector3f p, q;
    bool coplanar = true;
    EXPECT_FALSE(IntersectTriTri(kA, kB, kC, Vector3f(kNaN, 0.5f, -1), Vector3f(0.25f, 0.5f, 1),
                                 Vector3f(1.0f, 0.5f, 1), &p, &q, &coplanar));
    EXPECT_FALSE(coplanar);
}
} // namespace
