#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "Runtime/Geometry/AABBUtility.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

namespace
{
void ExpectBoxNear(const AABB& actual, const AABB& expected, float tolerance)
{
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(actual.m_Center[i], expected.m_Center[i], tolerance) << "centre " << i;
        EXPECT_NEAR(actual.m_Extent[i], expected.m_Extent[i], tolerance) << "extent " << i;
    }
}

class AABBTransforms : public ::testing::Test
{
protected:
    float Range(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(m_Engine); }
    Vector3f RandomVector(float lo, float hi) { return Vector3f(Range(lo, hi), Range(lo, hi), Range(lo, hi)); }
    Quaternionf RandomRotation()
    {
        return Normalize(Quaternionf(Range(-1, 1), Range(-1, 1), Range(-1, 1), Range(-1, 1)));
    }

    std::mt19937 m_Engine{51};
};

TEST_F(AABBTransforms, FastFormsMatchTheCornerForm)
{
    for (int i = 0; i < 51; ++i)
    {
        const AABB box(RandomVector(-10.0f, 10.0f), RandomVector(0.0f, 5.0f));
        const Vector3f position = RandomVector(-10.0f, 10.0f);
        const Quaternionf rotation = RandomRotation();
        Matrix4x4f m;
        m.SetTRS(position, rotation, RandomVector(-3.0f, 3.0f));

        AABB fast, slow;
        TransformAABB(box, m, fast);
        TransformAABBSlow(box, m, slow);
        ExpectBoxNear(fast, slow, 1e-4f);

        MinMaxAABB minMax(box.GetMin(), box.GetMax()), slowMinMax;
        TransformAABBSlow(minMax, m, slowMinMax);
        ExpectBoxNear(AABB((slowMinMax.m_Min + slowMinMax.m_Max) * 0.5f, (slowMinMax.m_Max - slowMinMax.m_Min) * 0.5f),
                      slow, 1e-4f);

        Matrix4x4f tr;
        tr.SetTR(position, rotation);
        AABB rotated, byMatrix;
        TransformAABB(box, position, rotation, rotated);
        TransformAABB(box, tr, byMatrix);
        ExpectBoxNear(rotated, byMatrix, 1e-5f);

        // The inverse form undoes the rotate-and-move one (the extent may only grow).
        AABB back;
        InverseTransformAABB(AABB(rotated.m_Center, Vector3f::zero), position, rotation, back);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(back.m_Center[k], box.m_Center[k], 1e-4f);
        InverseTransformAABB(rotated, position, rotation, back);
        for (int k = 0; k < 3; ++k)
            EXPECT_GE(back.m_Extent[k], box.m_Extent[k] - 1e-4f);
    }
}

TEST_F(AABBTransforms, NegativeExtentStaysPositive)
{
    const AABB box(Vector3f(1.0f, 0.0f, 0.0f), Vector3f(-1.0f, -2.0f, -3.0f));
    AABB out;
    TransformAABB(box, Vector3f(0.0f, 5.0f, 0.0f), Quaternionf::identity, out);
    EXPECT_EQ(out.m_Center, Vector3f(1.0f, 5.0f, 0.0f));
    EXPECT_EQ(out.m_Extent, Vector3f(1.0f, 2.0f, 3.0f));
}

TEST_F(AABBTransforms, BoxOfPositionArray)
{
    const Matrix4x4f identity;
    for (const AABB& box : {CalculateAABBFromPositionArray(identity, nullptr, 3),
                            CalculateAABBFromPositionArray(identity, &Vector3f::one, 0)})
    {
        EXPECT_EQ(box.m_Center, Vector3f::zero);
        EXPECT_EQ(box.m_Extent, Vector3f::infinityVec);
    }

    const Vector3f single(1.0f, 2.0f, 3.0f);
    const AABB point = CalculateAABBFromPositionArray(identity, &single, 1);
    EXPECT_EQ(point.m_Center, single);
    EXPECT_EQ(point.m_Extent, Vector3f::zero);

    Matrix4x4f moved;
    moved.SetTranslate(Vector3f(10.0f, 0.0f, 0.0f));
    EXPECT_EQ(CalculateAABBFromPositionArray(moved, &single, 1).m_Center, Vector3f(11.0f, 2.0f, 3.0f));

    const Vector3f points[] = {{1, 5, -1}, {-3, 2, 0}, {2, -1, 4}};
    const AABB box = CalculateAABBFromPositionArray(identity, points, 3);
    EXPECT_EQ(box.m_Center, Vector3f(-0.5f, 2.0f, 1.5f));
    EXPECT_EQ(box.m_Extent, Vector3f(2.5f, 3.0f, 2.5f));
}

TEST_F(AABBTransforms, LocalBoxOfARenderer)
{
    // A renderer driven by a matrix other than its Transform's: its box lands in the Transform's
    // space.
    const AABB local(Vector3f(0.0f, 1.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f));
    Matrix4x4f rendererToWorld, transformToWorld, worldToTransform;
    rendererToWorld.SetTRS(Vector3f(5.0f, 0.0f, 0.0f), Quaternionf::identity, Vector3f(2.0f, 2.0f, 2.0f));
    transformToWorld.SetTranslate(Vector3f(4.0f, 0.0f, 0.0f));
    ASSERT_TRUE(InvertMatrix4x4_General3D(transformToWorld.m_Data, worldToTransform.m_Data));

    AABB out;
    ASSERT_TRUE(CalculateLocalAABB(local, rendererToWorld, worldToTransform, &out));
    ExpectBoxNear(out, AABB(Vector3f(1.0f, 2.0f, 0.0f), Vector3f(2.0f, 2.0f, 2.0f)), 1e-6f);

    out = local;
    EXPECT_FALSE(
        CalculateLocalAABB(AABB(Vector3f(3.0f, 0.0f, 0.0f), Vector3f::zero), rendererToWorld, worldToTransform, &out));
    EXPECT_EQ(out.m_Center, Vector3f::zero);
    EXPECT_EQ(out.m_Extent, Vector3f::zero);
}
} // namespace
