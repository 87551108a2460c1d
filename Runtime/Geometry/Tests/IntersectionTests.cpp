#include <algorithm>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Capsule.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Tests/MathTestSupport.h"
#include "Runtime/Math/Vector2.h"

namespace
{
const Vector3f kNaNVec(kNaN, 0.0f, 0.0f);
const AABB kUnitBox(Vector3f::zero, Vector3f::one);

// Infinite distances compare exactly, finite ones within rounding.
void ExpectDistance(float actual, float expected)
{
    if (std::isinf(expected))
        EXPECT_EQ(actual, expected);
    else
        EXPECT_NEAR(actual, expected, 1e-5f);
}

TEST(IntersectRayAABB, SlabDistancesFromOutsideInsideAndAlongFaces)
{
    const float s3 = std::sqrt(3.0f);
    struct Case
    {
        Ray ray;
        bool hit;
        float tNear, tFar;
    };
    const Case cases[] = {
        {Ray({-3, 0, 0}, {1, 0, 0}), true, 2.0f, 4.0f},
        {Ray({0.5f, 0, 0}, {1, 0, 0}), true, -1.5f, 0.5f}, // inside: tNear negative
        {Ray({0.5f, 0, 0}, {-1, 0, 0}), true, -0.5f, 1.5f}, // reversed: mirrored
        {Ray({-3, -3, -3}, Normalize(Vector3f(1, 1, 1))), true, 2.0f * s3, 4.0f * s3},
        {Ray({-3, 1, 0}, {1, 0, 0}), true, 2.0f, 4.0f},    // sliding along the top face
        {Ray({-3, 1, 1}, {1, 0, 0}), true, 2.0f, 4.0f},    // along an edge
        {Ray({0.5f, 0.5f, 0}, {0, 0, 0}), true, -kInf, kInf}, // zero direction inside
        {Ray({1, 1, 1}, {0, 0, 0}), true, -kInf, kInf},        // zero direction on a corner
        {Ray({-3, 0, 0}, {-1, 0, 0}), false, 0, 0},            // pointing away
        {Ray({-3, 1.001f, 0}, {1, 0, 0}), false, 0, 0},        // passing just above
        {Ray({-3, 0, 0}, {1, 3, 0}), false, 0, 0},             // slabs do not overlap
        {Ray({3, 0, 0}, {0, 0, 0}), false, 0, 0},              // zero direction outside
        {Ray({-3, 0, 0}, {0, 0, 0}), false, 0, 0},
        {Ray(kNaNVec, {1, 0, 0}), false, 0, 0},
        {Ray({-3, 0, 0}, {kNaN, 0, 0}), false, 0, 0},
        {Ray({-3, 0, 0}, {1, kNaN, 0}), false, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "origin " << c.ray.m_Origin.x << "," << c.ray.m_Origin.y << " dir "
                                        << c.ray.m_Direction.x << "," << c.ray.m_Direction.y);
        float tNear = 99.0f, tFar = 99.0f, onlyNear = 99.0f;
        EXPECT_EQ(IntersectRayAABB(c.ray, kUnitBox, &tNear, &tFar), c.hit);
        EXPECT_EQ(IntersectRayAABB(c.ray, kUnitBox, &onlyNear), c.hit);
        EXPECT_EQ(IntersectRayAABB(c.ray, kUnitBox), c.hit);
        if (c.hit)
        {
            ExpectDistance(tNear, c.tNear);
            ExpectDistance(tFar, c.tFar);
            EXPECT_EQ(onlyNear, tNear);
        }
        else
        {
            EXPECT_EQ(tNear, 99.0f);
            EXPECT_EQ(tFar, 99.0f);
            EXPECT_EQ(onlyNear, 99.0f);
        }
    }
}

TEST(IntersectRaySphere, OriginInsideAlwaysHitsAndDistancesStraddleIt)
{
    const Sphere sphere(Vector3f(0, 0, 5), 2.0f);
    struct Case
    {
        Ray ray;
        bool hit;
        float t0, t1;
    };
    const Case cases[] = {
        {Ray({0, 0, 0}, {0, 0, 1}), true, 3.0f, 7.0f},
        {Ray({0, 0, 4}, {0, 0, 1}), true, -1.0f, 3.0f},   // inside, centre behind
        {Ray({0, 0, 4}, {0, 0, -1}), true, -3.0f, 1.0f},  // inside, centre in front
        {Ray({0, 1, 4}, {1, 0, 0}), true, -std::sqrt(2.0f), std::sqrt(2.0f)},
        {Ray({0, 2, 0}, {0, 0, 1}), true, 5.0f, 5.0f},    // grazing at exactly the radius
        {Ray({0, 0, 0}, {0, 0, -1}), false, 0, 0},        // sphere behind
        {Ray({0, 2.01f, 0}, {0, 0, 1}), false, 0, 0},     // line passes too far
        {Ray({0, 0, 4}, {0, 0, 0}), true, -std::sqrt(3.0f), std::sqrt(3.0f)}, // zero direction inside
        {Ray({0, 0, 0}, {0, 0, 0}), false, 0, 0},         // zero direction outside
        {Ray(kNaNVec, {0, 0, 1}), false, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "origin " << c.ray.m_Origin.y << "," << c.ray.m_Origin.z << " dir "
                                        << c.ray.m_Direction.x << "," << c.ray.m_Direction.z);
        float t0 = 99.0f, t1 = 99.0f;
        EXPECT_EQ(IntersectRaySphere(c.ray, sphere), c.hit);
        EXPECT_EQ(IntersectRaySphere(c.ray, sphere, &t0, &t1), c.hit);
        EXPECT_NEAR(t0, c.hit ? c.t0 : 99.0f, 1e-5f);
        EXPECT_NEAR(t1, c.hit ? c.t1 : 99.0f, 1e-5f);
    }
    EXPECT_FALSE(IntersectRaySphere(Ray({0, 0, 0}, {0, 0, 1}), Sphere(Vector3f(0, 0, 5), kNaN)));
}

TEST(IntersectRayPlane, OnlyTheOrientedFormRejectsRaysFromBehind)
{
    const Plane ground(Vector3f(0, 1, 0), 0.0f); // front side is y > 0
    struct Case
    {
        Ray ray;
        bool hit, orientedHit;
        bool writesT, orientedWritesT;
        float t;
    };
    const Case cases[] = {
        {Ray({0, 2, 0}, {0, -1, 0}), true, true, true, true, 2.0f},
        {Ray({0, -2, 0}, {0, 1, 0}), true, false, true, false, 2.0f}, // from behind
        {Ray({0, 2, 0}, {0, 1, 0}), false, false, true, false, -2.0f}, // crossing behind the origin
        {Ray({0, 0, 0}, {0, -1, 0}), false, false, true, true, 0.0f},  // starting on the plane
        {Ray({0, 2, 0}, {1, 0, 0}), false, false, false, false, 0.0f}, // parallel
        {Ray({0, 2, 0}, {1, -1e-7f, 0}), false, false, false, false, 0.0f},
        {Ray({0, 2, 0}, {0, 0, 0}), false, false, false, false, 0.0f},
        {Ray(Vector3f(0, kNaN, 0), {0, -1, 0}), false, false, true, true, kNaN},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "origin y " << c.ray.m_Origin.y << " dir y " << c.ray.m_Direction.y);
        float t = 99.0f, orientedT = 99.0f;
        EXPECT_EQ(IntersectRayPlane(c.ray, ground, &t), c.hit);
        EXPECT_EQ(IntersectRayPlaneOriented(c.ray, ground, &orientedT), c.orientedHit);
        if (c.writesT)
            EXPECT_TRUE(t == c.t || (std::isnan(t) && std::isnan(c.t))) << t;
        else
            EXPECT_EQ(t, 99.0f);
        if (c.orientedWritesT)
            EXPECT_TRUE(orientedT == c.t || (std::isnan(orientedT) && std::isnan(c.t))) << orientedT;
        else
            EXPECT_EQ(orientedT, 99.0f);
    }
}

TEST(IntersectSegmentPlane, EndsCountAndMissesLeaveTheOutputAlone)
{
    const Plane plane(Vector3f(1, 0, 0), -1.0f); // x = 1
    struct Case
    {
        Vector3f p0, p1;
        bool hit;
        Vector3f point;
    };
    const Case cases[] = {
        {{0, 0, 0}, {2, 2, 0}, true, {1, 1, 0}},
        {{2, 2, 0}, {0, 0, 0}, true, {1, 1, 0}},
        {{0, 0, 0}, {1, 3, 0}, true, {1, 3, 0}}, // ending on the plane
        {{1, 5, 0}, {3, 0, 0}, true, {1, 5, 0}}, // starting on it
        {{0, 0, 0}, {0.9f, 0, 0}, false, {}},
        {{0, 0, 0}, {0, 4, 0}, false, {}}, // parallel
        {{1, 0, 0}, {1, 4, 0}, false, {}}, // lying in the plane
        {{0, 0, 0}, {0, 0, 0}, false, {}}, // zero length
        {kNaNVec, {2, 0, 0}, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.p0.x << "," << c.p0.y << " -> " << c.p1.x << "," << c.p1.y);
        Vector3f out(7, 7, 7);
        EXPECT_EQ(IntersectSegmentPlane(c.p0, c.p1, plane, &out), c.hit);
        ExpectVectorNear(out, c.hit ? c.point : Vector3f(7, 7, 7), 1e-6f);
    }
}

TEST(IntersectLineSegmentWithLine, SegmentEndingOnTheLineHitsParallelOnesMiss)
{
    // The line is y = 1 through (0, 1) and (1, 1).
    const Vector2f c(0, 1), e(1, 1);
    struct Case
    {
        Vector2f a, b;
        bool hit;
        Vector2f point;
    };
    const Case cases[] = {
        {{2, 0}, {2, 2}, true, {2, 1}},
        {{5, 3}, {3, -1}, true, {4, 1}},
        {{0, 0}, {0, 1}, true, {0, 1}},            // ending exactly on the line
        {{0, 0}, {0, 0.999995f}, true, {0, 1}},    // within the widened end
        {{0, 0}, {0, 0.99f}, false, {}},           // short of it
        {{0, 0}, {4, 0}, false, {}},               // parallel
        {{-1, 1}, {3, 1}, false, {}},              // collinear
        {{2, 2}, {2, 2}, false, {}},               // zero length
        {{kNaN, 0}, {2, 2}, false, {}},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(testing::Message() << k.a.x << "," << k.a.y << " -> " << k.b.x << "," << k.b.y);
        Vector2f out(7, 7);
        EXPECT_EQ(IntersectLineSegmentWithLine(k.a, k.b, c, e, out), k.hit);
        const Vector2f expected = k.hit ? k.point : Vector2f(7, 7);
        EXPECT_NEAR(out.x, expected.x, 1e-4f);
        EXPECT_NEAR(out.y, expected.y, 1e-4f);
    }
}

TEST(IntersectSphereSphere, TouchingCountsOnlyInTheInclusiveForm)
{
    struct Case
    {
        Sphere a, b;
        bool strict, inclusive;
    };
    const Case cases[] = {
        {Sphere({0, 0, 0}, 1.0f), Sphere({3, 0, 0}, 2.0f), false, true}, // touching
        {Sphere({0, 0, 0}, 1.0f), Sphere({0, 0, 0}, 1.0f), true, true},  // identical
        {Sphere({0, 0, 0}, 1.0f), Sphere({2.9f, 0, 0}, 2.0f), true, true},
        {Sphere({0, 0, 0}, 1.0f), Sphere({0, 3.1f, 0}, 2.0f), false, false},
        {Sphere({1, 2, 3}, 0.0f), Sphere({1, 2, 3}, 0.0f), false, true}, // two equal points
        {Sphere(kNaNVec, 1.0f), Sphere({0, 0, 0}, 1.0f), false, false},
        {Sphere({0, 0, 0}, kNaN), Sphere({0, 0, 0}, 1.0f), false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "b at " << c.b.m_Center.x << "," << c.b.m_Center.y);
        EXPECT_EQ(IntersectSphereSphere(c.a, c.b), c.strict);
        EXPECT_EQ(IntersectSphereSphereInclusive(c.a, c.b), c.inclusive);
        EXPECT_EQ(IntersectSphereSphere(c.b, c.a), c.strict);
    }
}

TEST(IntersectAABBAABB, CentreFormIsStrictUnlessInclusive)
{
    struct Case
    {
        AABB a, b;
        bool strict, inclusive;
    };
    const Case cases[] = {
        {kUnitBox, AABB({3, 0, 0}, {2, 1, 1}), false, true}, // touching faces
        {kUnitBox, AABB({2, 2, 2}, {1, 1, 1}), false, true}, // touching corners
        {kUnitBox, kUnitBox, true, true},
        {kUnitBox, AABB({2.5f, 0, 0}, {2, 1, 1}), true, true},
        {kUnitBox, AABB({1.5f, 3.5f, 0}, {1, 1, 1}), false, false}, // overlapping on two axes only
        {AABB({0, 0, 0}, {-1, -1, -1}), AABB({0, 0, 0}, {-1, -1, -1}), false, false}, // negative extents
        {AABB({0, 0, 0}, {1, -2, 1}), kUnitBox, false, false},
        {AABB(kNaNVec, Vector3f::one), kUnitBox, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "b at " << c.b.m_Center.x << "," << c.b.m_Center.y);
        EXPECT_EQ(IntersectAABBAABB(c.a, c.b), c.strict);
        EXPECT_EQ(IntersectAABBAABBInclusive(c.a, c.b), c.inclusive);
        EXPECT_EQ(IntersectAABBAABB(c.b, c.a), c.strict);
    }
}

TEST(IntersectAABBAABB, MinMaxFormCountsTouchingAndWritesTheOverlap)
{
    const MinMaxAABB a(Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    const MinMaxAABB sentinel(Vector3f(7, 7, 7), Vector3f(8, 8, 8));
    struct Case
    {
        MinMaxAABB b;
        bool hit;
        MinMaxAABB overlap;
    };
    const Case cases[] = {
        {MinMaxAABB({1, -1, 1}, {3, 1, 5}), true, MinMaxAABB({1, 0, 1}, {2, 1, 2})},
        {MinMaxAABB({2, 0, 0}, {4, 2, 2}), true, MinMaxAABB({2, 0, 0}, {2, 2, 2})}, // touching: a flat overlap
        {MinMaxAABB({0.5f, 0.5f, 0.5f}, {1, 1, 1}), true, MinMaxAABB({0.5f, 0.5f, 0.5f}, {1, 1, 1})},
        {MinMaxAABB({2.001f, 0, 0}, {4, 2, 2}), false, {}},
        {MinMaxAABB(), false, {}}, // empty
        {MinMaxAABB(kNaNVec, {1, 1, 1}), false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "b from " << c.b.m_Min.x << "," << c.b.m_Min.y);
        EXPECT_EQ(IntersectAABBAABB(a, c.b), c.hit);
        EXPECT_EQ(IntersectAABBAABB(c.b, a), c.hit);
        MinMaxAABB out = sentinel;
        EXPECT_EQ(IntersectionAABBAABB(a, c.b, &out), c.hit);
        EXPECT_EQ(out.m_Min, c.hit ? c.overlap.m_Min : sentinel.m_Min);
        EXPECT_EQ(out.m_Max, c.hit ? c.overlap.m_Max : sentinel.m_Max);
    }
}

TEST(IntersectAABBSphere, TouchingDoesNotCount)
{
    struct Case
    {
        Sphere sphere;
        bool hit;
    };
    const Case cases[] = {
        {Sphere({3, 0, 0}, 2.0f), false}, // touching a face
        {Sphere({2.9f, 0, 0}, 2.0f), true},
        {Sphere({2, 2, 0}, 1.5f), true},  // near an edge: sqrt(2) < 1.5
        {Sphere({2, 2, 0}, 1.4f), false},
        {Sphere({0.2f, 0, 0}, 0.0f), false}, // a point inside with zero radius: 0 > 0 fails
        {Sphere({0.2f, 0, 0}, 0.01f), true},
        {Sphere(kNaNVec, 100.0f), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "centre " << c.sphere.m_Center.x << "," << c.sphere.m_Center.y);
        EXPECT_EQ(IntersectAABBSphere(kUnitBox, c.sphere), c.hit);
    }
}

// The exact distance from p to the image of box under m, for a matrix whose columns are orthogonal:
// measured in the box's axes, scaled back to world lengths.
float SqrDistanceToOrthogonalBox(const Vector3f& p, const AABB& box, const Matrix4x4f& m)
{
    const Vector3f offset = p - m.MultiplyPoint3(box.m_Center);
    const Vector3f columns[3] = {m.GetAxisX(), m.GetAxisY(), m.GetAxisZ()};
    float sqrDistance = 0.0f;
    for (int j = 0; j < 3; ++j)
    {
        const float scale = Magnitude(columns[j]);
        const float along = std::fabs(Dot(offset, columns[j])) / scale;
        const float outside = std::max(along - box.m_Extent[j] * scale, 0.0f);
        sqrDistance += outside * outside;
    }
    return sqrDistance;
}

TEST(IntersectTransformedAABBSphere, OrthogonalBasesMatchTheExactDistance)
{
    MathRandom random(77);
    int hits = 0, misses = 0;
    for (int i = 0; i < 601; ++i)
    {
        const AABB box(random.Vector(-2, 2), random.Vector(0.1f, 2));
        const Vector3f scale = i % 3 == 0 ? Vector3f::one : i % 3 == 1 ? Vector3f(1.7f, 1.7f, 1.7f) : random.Vector(0.3f, 3);
        Matrix4x4f m;
        m.SetTRS(random.Vector(-3, 3), random.Rotation(), scale);
        const Sphere sphere(random.Vector(-6, 6), random.Range(0.0f, 4.0f));

        const float distance = std::sqrt(SqrDistanceToOrthogonalBox(sphere.m_Center, box, m));
        if (std::fabs(distance - sphere.m_Radius) < 1e-3f)
            continue; // too close to touching for float to decide
        const bool expected = sphere.m_Radius > distance;
        (expected ? hits : misses)++;
        EXPECT_EQ(IntersectTransformedAABBSphere(box, m, ComputeTransformType(m), sphere), expected) << "case " << i;
    }
    EXPECT_GT(hits, 50);
    EXPECT_GT(misses, 50);
}

TEST(IntersectTransformedAABBSphere, SkewedBasisNeverMissesAndSeparatesAlongFaceNormals)
{
    MathRandom random(78);
    for (int i = 0; i < 301; ++i)
    {
        const AABB box(random.Vector(-1, 1), random.Vector(0.2f, 1.5f));
        Matrix4x4f m;
        m.SetBasis(Vector3f(1.5f, 0, 0), Vector3f(0.9f, 1.0f, 0), Vector3f(0.3f, -0.4f, 0.8f));
        Matrix4x4f rotation;
        rotation.SetTR(random.Vector(-3, 3), random.Rotation());
        MultiplyMatrices4x4(rotation, Matrix4x4f(m), m);
        ASSERT_EQ(ComputeTransformType(m), kNonUniformScaleTransform);

        // A sphere around any point of the box intersects it, however small.
        const Vector3f local(box.m_Center.x + box.m_Extent.x * random.Range(-1, 1),
                             box.m_Center.y + box.m_Extent.y * random.Range(-1, 1),
                             box.m_Center.z + box.m_Extent.z * random.Range(-1, 1));
        const float radius = random.Range(0.01f, 1.0f);
        const Vector3f around = m.MultiplyPoint3(local) + Normalize(random.Vector(-1, 1)) * (radius * 0.9f);
        EXPECT_TRUE(IntersectTransformedAABBSphere(box, m, kNonUniformScaleTransform, Sphere(around, radius)))
            << "case " << i;

        // Beyond a face by more than the radius: separated.
        const Vector3f faceNormal = Normalize(Cross(m.GetAxisY(), m.GetAxisZ()));
        const float halfWidth = std::fabs(Dot(m.GetAxisX(), faceNormal)) * box.m_Extent.x;
        const Vector3f beyond = m.MultiplyPoint3(box.m_Center) + faceNormal * (halfWidth + radius * 1.1f);
        EXPECT_FALSE(IntersectTransformedAABBSphere(box, m, kNonUniformScaleTransform, Sphere(beyond, radius)))
            << "case " << i;
    }
}

TEST(IntersectTransformedAABBSphere, DegenerateInputMisses)
{
    Matrix4x4f m;
    m.SetScale(Vector3f(1, 2, 3));
    EXPECT_FALSE(IntersectTransformedAABBSphere(kUnitBox, m, kNonUniformScaleTransform, Sphere(kNaNVec, 1.0f)));
    EXPECT_FALSE(IntersectTransformedAABBSphere(kUnitBox, Matrix4x4f::identity, kNoScaleTransform, Sphere(kNaNVec, 1.0f)));
    // A flattened box (one zero column) is still found where it is, and beside it.
    m.SetScale(Vector3f(1, 0, 1));
    EXPECT_TRUE(IntersectTransformedAABBSphere(kUnitBox, m, kNonUniformScaleTransform, Sphere({0.5f, 0.1f, 0}, 0.2f)));
    EXPECT_FALSE(IntersectTransformedAABBSphere(kUnitBox, m, kNonUniformScaleTransform, Sphere({1.5f, 0.1f, 0}, 0.2f)));
}

TEST(IntersectCapsuleSphere, ClosestAxisPointIsClampedAndTouchingCounts)
{
    const Capsule capsule(Vector3f(0, 0, 0), Vector3f(0, 4, 0), 1.0f);
    struct Case
    {
        Capsule capsule;
        Sphere sphere;
        bool hit;
    };
    const Case cases[] = {
        {capsule, Sphere({3, 2, 0}, 2.0f), true},     // touching the side
        {capsule, Sphere({3.01f, 2, 0}, 2.0f), false},
        {capsule, Sphere({0, 7, 0}, 2.0f), true},     // touching the end cap
        {capsule, Sphere({0, -3.01f, 0}, 2.0f), false},
        {capsule, Sphere({1.5f, 5.5f, 0}, 1.2f), true}, // beyond the end, within reach of the cap
        {Capsule({1, 1, 1}, {1, 1, 1}, 1.0f), Sphere({1, 1, 3}, 1.0f), true}, // zero-length axis
        {Capsule({1, 1, 1}, {1, 1, 1.001f}, 1.0f), Sphere({1, 1, 3.01f}, 1.0f), false},
        {capsule, Sphere(kNaNVec, 1.0f), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "sphere at " << c.sphere.m_Center.x << "," << c.sphere.m_Center.y << ","
                                        << c.sphere.m_Center.z);
        EXPECT_EQ(IntersectCapsuleSphere(c.capsule, c.sphere), c.hit);
    }
}

// The distance between two segments by nested ternary search: the distance from a point moving
// along one segment to the other segment is convex.
float SegmentDistance(const Capsule& a, const Capsule& b)
{
    const auto pointToB = [&](const Vector3f& p) {
        const Vector3f axis = b.m_End - b.m_Start;
        const float sqrLength = SqrMagnitude(axis);
        const float t = sqrLength > 0.0f ? std::clamp(Dot(p - b.m_Start, axis) / sqrLength, 0.0f, 1.0f) : 0.0f;
        return Magnitude(p - Lerp(b.m_Start, b.m_End, t));
    };
    double lo = 0.0, hi = 1.0;
    for (int i = 0; i < 100; ++i)
    {
        const double m1 = lo + (hi - lo) / 3.0, m2 = hi - (hi - lo) / 3.0;
        if (pointToB(Lerp(a.m_Start, a.m_End, float(m1))) < pointToB(Lerp(a.m_Start, a.m_End, float(m2))))
            hi = m2;
        else
            lo = m1;
    }
    return std::min({pointToB(Lerp(a.m_Start, a.m_End, float(lo))), pointToB(a.m_Start), pointToB(a.m_End)});
}

TEST(IntersectCapsuleCapsule, TableOfParallelDegenerateAndCrossingAxes)
{
    struct Case
    {
        Capsule a, b;
        bool hit;
    };
    const Case cases[] = {
        {Capsule({0, 0, 0}, {0, 4, 0}, 1.0f), Capsule({3, 1, 0}, {3, 6, 0}, 2.0f), true},      // parallel, touching
        {Capsule({0, 0, 0}, {0, 4, 0}, 1.0f), Capsule({3.01f, 1, 0}, {3.01f, 6, 0}, 2.0f), false},
        {Capsule({0, 0, 0}, {0, 4, 0}, 1.0f), Capsule({0, 7, 0}, {0, 9, 0}, 2.0f), true},      // collinear, caps touching
        {Capsule({0, 0, 0}, {0, 4, 0}, 0.5f), Capsule({0, 4, 0}, {0, 0, 0}, 0.5f), true},      // the same, reversed
        {Capsule({1, 1, 1}, {1, 1, 1}, 1.0f), Capsule({1, 1, 4}, {1, 1, 4}, 2.0f), true},      // both zero length
        {Capsule({1, 1, 1}, {1, 1, 1}, 1.0f), Capsule({1, 1, 4.01f}, {1, 1, 4.01f}, 2.0f), false},
        {Capsule({0, 0, 0}, {0, 0, 0}, 1.0f), Capsule({-5, 2, 0}, {5, 2, 0}, 1.0f), true},     // one zero length
        {Capsule({-2, 0, 0}, {2, 0, 0}, 0.5f), Capsule({0, -2, 1}, {0, 2, 1}, 0.5f), true},    // crossing, touching
        {Capsule({-2, 0, 0}, {2, 0, 0}, 0.5f), Capsule({0, -2, 1.01f}, {0, 2, 1.01f}, 0.5f), false},
        {Capsule({0, 0, 0}, {1, 0, 0}, 0.1f), Capsule({3, -1, 0}, {3, 1, 0}, 0.1f), false},    // T, apart
        {Capsule(kNaNVec, {1, 0, 0}, 1.0f), Capsule({0, 0, 0}, {1, 0, 0}, 1.0f), false},
    };
    for (int i = 0; i < int(std::size(cases)); ++i)
    {
        EXPECT_EQ(IntersectCapsuleCapsule(cases[i].a, cases[i].b), cases[i].hit) << "case " << i;
        EXPECT_EQ(IntersectCapsuleCapsule(cases[i].b, cases[i].a), cases[i].hit) << "case " << i << " swapped";
    }
}

TEST(IntersectCapsuleCapsule, MatchesTheClosestSegmentDistance)
{
    MathRandom random(93);
    int hits = 0, misses = 0;
    for (int i = 0; i < 1001; ++i)
    {
        const Vector3f startA = random.Vector(-2, 2), startB = random.Vector(-2, 2);
        // Some axes nearly parallel, some of zero length, most general.
        const Vector3f axisA = random.Vector(-3, 3);
        const Vector3f axisB = i % 7 == 0 ? axisA * random.Range(-2, 2) + random.Vector(-1e-4f, 1e-4f)
                               : i % 11 == 0 ? Vector3f::zero
                                             : random.Vector(-3, 3);
        const Capsule a(startA, startA + axisA, random.Range(0, 1)), b(startB, startB + axisB, random.Range(0, 1));
        const float distance = SegmentDistance(a, b);
        const float radii = a.m_Radius + b.m_Radius;
        if (std::fabs(distance - radii) < 2e-3f)
            continue;
        const bool expected = radii > distance;
        (expected ? hits : misses)++;
        EXPECT_EQ(IntersectCapsuleCapsule(a, b), expected) << "case " << i << " distance " << distance;
    }
    EXPECT_GT(hits, 100);
    EXPECT_GT(misses, 100);
}

TEST(IsCapsuleInsideSphere, StrictlyInsideAndNarrowerThanTheSphere)
{
    const Sphere sphere(Vector3f(0, 0, 0), 3.0f);
    struct Case
    {
        Capsule capsule;
        bool inside;
    };
    const Case cases[] = {
        {Capsule({0, -1, 0}, {0, 1, 0}, 1.0f), true},
        {Capsule({0, -2, 0}, {0, 1, 0}, 1.0f), false}, // start cap touching the sphere from inside
        {Capsule({0, -1, 0}, {0, 2.5f, 0}, 1.0f), false},
        {Capsule({0, 0, 0}, {0, 0, 0}, 3.0f), false}, // as wide as the sphere
        {Capsule({0, 0, 0}, {0, 0, 0}, 4.0f), false},
        {Capsule({0, 0, 0}, {0, 0, 0}, 0.0f), true},
        {Capsule(kNaNVec, {0, 0, 0}, 1.0f), false},
    };
    for (int i = 0; i < int(std::size(cases)); ++i)
        EXPECT_EQ(IsCapsuleInsideSphere(cases[i].capsule, sphere), cases[i].inside) << "case " << i;
}
} // namespace
