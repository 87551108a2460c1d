#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/QuaternionRotations.h"
#include "Runtime/Transform/Tests/TransformTestSupport.h"
#include "Runtime/Transform/TransformHierarchyMath.h"

using namespace transformtest;

namespace
{
using TransformHierarchyMathTest = TransformTest;

constexpr float kTolerance = 2e-4f;

void ExpectNear(const Vector3f& actual, const Vector3f& expected, float tolerance = kTolerance)
{
    const float scale = std::max(1.0f, Magnitude(expected));
    EXPECT_NEAR(actual.x, expected.x, tolerance * scale);
    EXPECT_NEAR(actual.y, expected.y, tolerance * scale);
    EXPECT_NEAR(actual.z, expected.z, tolerance * scale);
}

void ExpectNear(const Quaternionf& actual, const Quaternionf& expected)
{
    EXPECT_NEAR(actual.x, expected.x, kTolerance);
    EXPECT_NEAR(actual.y, expected.y, kTolerance);
    EXPECT_NEAR(actual.z, expected.z, kTolerance);
    EXPECT_NEAR(actual.w, expected.w, kTolerance);
}

void SetLocal(const TestHierarchy& tree, size_t transform, const Vector3f& position, const Quaternionf& rotation,
              const Vector3f& scale)
{
    tree.hierarchy->localTransforms[tree.slots[transform]] = TransformTRS{position, 0.0f, rotation, scale, 0.0f};
}

// The plain reference: T·R·S matrices multiplied from the root down.
Matrix4x4f ReferenceLocalToWorld(const TestHierarchy& tree, const std::vector<int32_t>& parents, size_t transform)
{
    const TransformTRS& local = tree.hierarchy->localTransforms[tree.slots[transform]];
    Matrix4x4f own;
    own.SetTRS(local.position, local.rotation, local.scale);
    if (parents[transform] == -1)
        return own;
    Matrix4x4f world;
    MultiplyMatrices4x4REF(ReferenceLocalToWorld(tree, parents, static_cast<size_t>(parents[transform])), own, world);
    return world;
}

// parents[i] < i, so every tree is valid; odd count for uneven shapes.
std::vector<int32_t> RandomParents(std::mt19937& random, size_t count)
{
    std::vector<int32_t> parents{-1};
    for (size_t i = 1; i < count; ++i)
        parents.push_back(static_cast<int32_t>(random() % i));
    return parents;
}

Quaternionf RandomRotation(std::mt19937& random)
{
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    return Normalize(Quaternionf(unit(random), unit(random), unit(random), unit(random)));
}

Vector3f RandomVector(std::mt19937& random, float extent)
{
    std::uniform_real_distribution<float> range(-extent, extent);
    return Vector3f(range(random), range(random), range(random));
}
} // namespace

TEST_F(TransformHierarchyMathTest, ParentsScaleRotateAndMoveTheirChildren)
{
    TestHierarchy tree = Make({-1, 0, 1});
    SetLocal(tree, 0, Vector3f(1, 0, 0), AngleAxisToQuaternion(90.0f, Vector3f::zAxis), Vector3f::one);
    SetLocal(tree, 1, Vector3f::zero, Quaternionf::identity, Vector3f(2, 2, 2));
    SetLocal(tree, 2, Vector3f(1, 0, 0), Quaternionf::identity, Vector3f::one);

    ExpectNear(CalculateGlobalPosition(tree.Access(2)), Vector3f(1, 2, 0));
    ExpectNear(CalculateGlobalRotation(tree.Access(2)), AngleAxisToQuaternion(90.0f, Vector3f::zAxis));
}

TEST_F(TransformHierarchyMathTest, MirroringParentMirrorsTheChildRotation)
{
    TestHierarchy tree = Make({-1, 0});
    SetLocal(tree, 0, Vector3f::zero, Quaternionf::identity, Vector3f(-1, 1, 1));
    const Quaternionf turn = AngleAxisToQuaternion(90.0f, Vector3f::yAxis);
    SetLocal(tree, 1, Vector3f::zero, turn, Vector3f::one);

    ExpectNear(CalculateGlobalRotation(tree.Access(1)), AngleAxisToQuaternion(-90.0f, Vector3f::yAxis));
    Quaternionf back = CalculateGlobalRotation(tree.Access(1));
    InverseTransformRotation(tree.Access(0), back);
    ExpectNear(back, turn);
}

TEST_F(TransformHierarchyMathTest, RandomTreesMatchTheMatrixReferenceAndRoundTrip)
{
    std::mt19937 random(7160);
    for (int round = 0; round < 8; ++round)
    {
        const std::vector<int32_t> parents = RandomParents(random, 37);
        TestHierarchy tree = Make(parents);
        std::uniform_real_distribution<float> magnitude(0.5f, 2.0f);
        for (size_t i = 0; i < parents.size(); ++i)
        {
            Vector3f scale(magnitude(random), magnitude(random), magnitude(random));
            for (int axis = 0; axis < 3; ++axis)
            {
                if (random() % 4 == 0)
                    scale[axis] = -scale[axis];
            }
            SetLocal(tree, i, RandomVector(random, 5.0f), RandomRotation(random), scale);
        }

        for (size_t i = 0; i < parents.size(); ++i)
        {
            SCOPED_TRACE(testing::Message() << "round " << round << ", transform " << i);
            const TransformAccess access = tree.Access(i);
            const Matrix4x4f reference = ReferenceLocalToWorld(tree, parents, i);
            Matrix4x4f localToWorld, worldToLocal, product;
            CalculateLocalToWorldMatrix(access, localToWorld);
            CalculateWorldToLocalMatrix(access, worldToLocal);
            MultiplyMatrices4x4REF(worldToLocal, localToWorld, product);
            EXPECT_TRUE(CompareApproximately(localToWorld, reference, 1e-3f));
            EXPECT_TRUE(CompareApproximately(product, Matrix4x4f::identity, 1e-3f));
            ExpectNear(CalculateGlobalPosition(access), reference.GetPosition());

            const Vector3f point = RandomVector(random, 3.0f);
            Vector3f local = reference.MultiplyPoint3(point);
            InverseTransformPosition(access, local);
            ExpectNear(local, point, 1e-3f);

            if (parents[i] == -1)
                continue;
            const TransformAccess parent = tree.Access(static_cast<size_t>(parents[i]));
            const TransformTRS& own = tree.hierarchy->localTransforms[access.index];
            Vector3f position = CalculateGlobalPosition(access);
            Quaternionf rotation = CalculateGlobalRotation(access);
            InverseTransformPositionAndRotation(parent, position, rotation);
            ExpectNear(position, own.position, 1e-3f);
            ExpectNear(rotation, own.rotation);
            Quaternionf rotationOnly = CalculateGlobalRotation(access);
            InverseTransformRotation(parent, rotationOnly);
            ExpectNear(rotationOnly, own.rotation);
        }
    }
}

TEST_F(TransformHierarchyMathTest, WorldRotationIsTheMatrixRotationUnderPositiveUniformScales)
{
    std::mt19937 random(7161);
    const std::vector<int32_t> parents = RandomParents(random, 23);
    TestHierarchy tree = Make(parents);
    std::uniform_real_distribution<float> magnitude(0.5f, 2.0f);
    for (size_t i = 0; i < parents.size(); ++i)
    {
        const float s = magnitude(random);
        SetLocal(tree, i, RandomVector(random, 5.0f), RandomRotation(random), Vector3f(s, s, s));
    }
    for (size_t i = 0; i < parents.size(); ++i)
    {
        const Matrix4x4f reference = ReferenceLocalToWorld(tree, parents, i);
        const Quaternionf rotation = CalculateGlobalRotation(tree.Access(i));
        for (const Vector3f& axis : {Vector3f::xAxis, Vector3f::yAxis, Vector3f::zAxis})
            ExpectNear(RotateVectorByQuat(rotation, axis), Normalize(reference.MultiplyVector3(axis)));
    }
}

TEST_F(TransformHierarchyMathTest, ZeroScaleInvertsToZero)
{
    TestHierarchy tree = Make({-1, 0});
    SetLocal(tree, 0, Vector3f(1, 2, 3), Quaternionf::identity, Vector3f(0, 1, 1));
    SetLocal(tree, 1, Vector3f::zero, Quaternionf::identity, Vector3f::one);

    Vector3f position(5, 5, 5);
    InverseTransformPosition(tree.Access(1), position);
    ExpectNear(position, Vector3f(0, 3, 2));
    Matrix4x4f worldToLocal;
    CalculateWorldToLocalMatrix(tree.Access(1), worldToLocal);
    for (float element : worldToLocal.m_Data)
        EXPECT_TRUE(std::isfinite(element));
    ExpectNear(worldToLocal.MultiplyPoint3(Vector3f(5, 5, 5)), Vector3f(0, 3, 2));
}

TEST_F(TransformHierarchyMathTest, DeepChainsRoundTrip)
{
    constexpr int kDepth = 151; // longer than the path kept on the stack
    std::vector<int32_t> parents;
    for (int i = 0; i < kDepth; ++i)
        parents.push_back(i - 1);
    TestHierarchy chain = Make(parents);
    const Quaternionf step = AngleAxisToQuaternion(7.0f, Normalize(Vector3f(1, 2, 3)));
    for (int i = 0; i < kDepth; ++i)
        SetLocal(chain, static_cast<size_t>(i), Vector3f(0.1f, 0, 0), step, Vector3f::one);

    const TransformAccess leaf = chain.Access(kDepth - 1);
    Vector3f position = CalculateGlobalPosition(leaf);
    Quaternionf rotation = CalculateGlobalRotation(leaf);
    InverseTransformPositionAndRotation(chain.Access(kDepth - 2), position, rotation);
    ExpectNear(position, Vector3f(0.1f, 0, 0), 1e-3f);
    ExpectNear(rotation, step);
}
