#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Tests/MathTestSupport.h"

namespace
{
TEST(Matrix4x4f, PerspectiveMatchesItsFormula)
{
    Matrix4x4f m;
    m.SetPerspective(60.0f, 1.5f, 0.3f, 1000.0f);
    EXPECT_NEAR(m.Get(0, 0), 1.1547005f, 1e-6f);
    EXPECT_NEAR(m.Get(1, 1), 1.7320508f, 1e-6f);
    EXPECT_NEAR(m.Get(2, 2), -1.0006002f, 1e-6f);
    EXPECT_NEAR(m.Get(2, 3), -0.6001800f, 1e-6f);
    EXPECT_EQ(m.Get(3, 2), -1.0f);
    EXPECT_EQ(m.Get(3, 3), 0.0f);
    int nonZero = 0;
    for (float e : m.m_Data)
        nonZero += e != 0.0f;
    EXPECT_EQ(nonZero, 5);

    Matrix4x4f cotan;
    cotan.SetPerspectiveCotan(m.Get(1, 1), 0.3f, 1000.0f);
    EXPECT_EQ(cotan.Get(0, 0), m.Get(1, 1));
    EXPECT_EQ(cotan.Get(2, 2), m.Get(2, 2));
    EXPECT_EQ(cotan.Get(2, 3), m.Get(2, 3));
}

struct VolumeCase
{
    float left, right, bottom, top, zNear, zFar;
};

void ExpectPlanes(const FrustumPlanes& p, const VolumeCase& c)
{
    const float tolerance = 1e-4f * std::fmax(1.0f, std::fabs(c.zFar));
    EXPECT_NEAR(p.left, c.left, tolerance);
    EXPECT_NEAR(p.right, c.right, tolerance);
    EXPECT_NEAR(p.bottom, c.bottom, tolerance);
    EXPECT_NEAR(p.top, c.top, tolerance);
    EXPECT_NEAR(p.zNear, c.zNear, tolerance);
    EXPECT_NEAR(p.zFar, c.zFar, tolerance);
}

TEST(Matrix4x4f, DecomposeProjectionInvertsTheBuilders)
{
    const VolumeCase cases[] = {
        {-1.0f, 1.0f, -1.0f, 1.0f, 0.1f, 100.0f},
        {-2.0f, 3.0f, -0.5f, 1.5f, 1.0f, 10.0f},
        {-16.0f, 16.0f, -9.0f, 9.0f, -5.0f, 50.0f},
    };
    for (const VolumeCase& c : cases)
    {
        Matrix4x4f ortho;
        ortho.SetOrtho(c.left, c.right, c.bottom, c.top, c.zNear, c.zFar);
        ExpectPlanes(ortho.DecomposeProjection(), c);
        if (c.zNear > 0.0f)
        {
            Matrix4x4f frustum;
            frustum.SetFrustum(c.left, c.right, c.bottom, c.top, c.zNear, c.zFar);
            ExpectPlanes(frustum.DecomposeProjection(), c);
        }
    }
}

TEST(Matrix4x4f, AdjustDepthRangeKeepsTheProjectionKind)
{
    Matrix4x4f ortho;
    ortho.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, 0.1f, 10.0f);
    Matrix4x4f expected;
    expected.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, 2.0f, 20.0f);
    ortho.AdjustDepthRange(2.0f, 20.0f);
    ExpectMatrixNear(ortho, expected, 0.0f);
    EXPECT_EQ(ortho.Get(3, 2), 0.0f);
    EXPECT_EQ(ortho.Get(3, 3), 1.0f);

    Matrix4x4f frustum;
    frustum.SetFrustum(-1.0f, 2.0f, -1.0f, 1.0f, 0.5f, 10.0f);
    expected.SetFrustum(-1.0f, 2.0f, -1.0f, 1.0f, 0.5f, 300.0f);
    frustum.AdjustDepthRange(0.5f, 300.0f);
    ExpectMatrixNear(frustum, expected, 0.0f);
}

Matrix4x4f ScaleMatrix(const Vector3f& s)
{
    Matrix4x4f m;
    m.SetScale(s);
    return m;
}

TEST(Matrix4x4f, ComputeTransformTypeClassifiesScale)
{
    struct Case
    {
        Matrix4x4f m;
        TransformType expected;
    };
    Matrix4x4f rotated;
    rotated.SetTRS(Vector3f(5.0f, 6.0f, 7.0f), Normalize(Quaternionf(0.1f, 0.7f, -0.2f, 0.6f)),
                   Vector3f(3.0f, 3.0f, 3.0f));
    Matrix4x4f zeroColumn = Matrix4x4f::identity;
    zeroColumn.Get(0, 1) = zeroColumn.Get(1, 1) = zeroColumn.Get(2, 1) = 0.0f;
    const Case cases[] = {
        {Matrix4x4f::identity, kNoScaleTransform},
        {ScaleMatrix(Vector3f(2.0f, 2.0f, 2.0f)), kUniformScaleTransform},
        {ScaleMatrix(Vector3f(1.0f, 2.0f, 1.0f)), kNonUniformScaleTransform},
        {ScaleMatrix(Vector3f(-1.0f, 1.0f, 1.0f)), kNoScaleTransform},
        {ScaleMatrix(Vector3f(-0.5f, 0.5f, -0.5f)), kUniformScaleTransform},
        {ScaleMatrix(Vector3f(1.0f, 1.000004f, 1.0f)), kNoScaleTransform},
        {zeroColumn, kNonUniformScaleTransform},
        {ScaleMatrix(Vector3f::zero), kNonUniformScaleTransform},
        {rotated, kUniformScaleTransform},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputeTransformType(c.m, Vector3f::epsilon), c.expected);
    EXPECT_FLOAT_EQ(ComputeUniformScale(rotated), 3.0f);
}

TEST(Matrix4x4f, LossyScaleGivesTheMirrorToX)
{
    const Quaternionf q = Normalize(Quaternionf(0.3f, -0.2f, 0.5f, 0.8f));
    const Vector3f p(1.0f, 2.0f, 3.0f);
    for (const Vector3f& s : {Vector3f(2.0f, -3.0f, 4.0f), Vector3f(-2.0f, 3.0f, 4.0f), Vector3f(2.0f, 3.0f, -4.0f)})
    {
        Matrix4x4f m;
        m.SetTRS(p, q, s);
        ExpectVectorNear(m.GetLossyScale(), Vector3f(-2.0f, 3.0f, 4.0f), 1e-5f);
    }
    Matrix4x4f m;
    m.SetTRS(p, q, Vector3f(2.0f, 3.0f, 4.0f));
    ExpectVectorNear(m.GetLossyScale(), Vector3f(2.0f, 3.0f, 4.0f), 1e-5f);
}

TEST(Matrix4x4f, ValidTRSAndIsIdentity)
{
    Matrix4x4f m;
    EXPECT_TRUE(m.ValidTRS());
    EXPECT_TRUE(m.IsIdentity());
    m.Get(3, 3) = -1.0f;
    EXPECT_TRUE(m.ValidTRS());
    EXPECT_FALSE(m.IsIdentity());
    m.Get(3, 3) = 0.5f;
    EXPECT_FALSE(m.ValidTRS());
    m.Get(3, 3) = 1.0f;
    m.Get(3, 1) = 1e-30f;
    EXPECT_FALSE(m.ValidTRS());
    EXPECT_TRUE(m.IsIdentity(1e-5f));
    m.Get(1, 2) = 2e-5f;
    EXPECT_FALSE(m.IsIdentity(1e-5f));
    m.Get(1, 2) = NAN;
    EXPECT_FALSE(m.IsIdentity(1e-5f));
    EXPECT_FALSE(CompareApproximately(m, Matrix4x4f::identity));
}

TEST(Matrix4x4f, BuildersAgreeWithProducts)
{
    MathRandom random;
    const Vector3f p = random.Vector();
    const Quaternionf q = random.Rotation();
    const Vector3f s(2.0f, -0.5f, 3.0f);

    Matrix4x4f t, r, sc, trs, expected;
    t.SetTranslate(p);
    r.SetTR(Vector3f::zero, q);
    sc.SetScale(s);
    MultiplyMatrices4x4(t, r, expected);
    expected *= sc;
    trs.SetTRS(p, q, s);
    ExpectMatrixNear(trs, expected, 1e-5f);

    Matrix4x4f tr;
    tr.SetTR(p, q);
    Matrix4x4f translatedThenScaled = tr;
    translatedThenScaled.Translate(s).Scale(p);
    Matrix4x4f shift, grow;
    shift.SetTranslate(s);
    grow.SetScale(p);
    MultiplyMatrices4x4(tr, shift, expected);
    expected *= grow;
    ExpectMatrixNear(translatedThenScaled, expected, 1e-4f);

    Matrix4x4f inverse, product;
    inverse.SetTRInverse(p, q);
    MultiplyMatrices4x4(inverse, tr, product);
    ExpectMatrixNear(product, Matrix4x4f::identity, 1e-5f);

    Matrix4x4f basis, transposed;
    basis.SetBasis(Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(7, 8, 9));
    transposed.SetBasisTransposed(Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(7, 8, 9));
    EXPECT_EQ(basis.Get(1, 0), 2.0f);
    EXPECT_EQ(transposed.Get(0, 1), 2.0f);
    basis.Transpose();
    ExpectMatrixNear(basis, transposed, 0.0f);
    Matrix4x4f positioned;
    positioned.SetPositionAndOrthoNormalBasis(p, Vector3f::yAxis, Vector3f::zAxis, Vector3f::xAxis);
    EXPECT_EQ(positioned.GetPosition(), p);
    EXPECT_EQ(positioned.MultiplyVector3(Vector3f::xAxis), Vector3f::yAxis);
    EXPECT_TRUE(positioned.ValidTRS());

    const Matrix3x3f upper(trs);
    const Matrix4x4f widened(upper);
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
            EXPECT_EQ(widened.Get(row, c), c < 3 && row < 3 ? trs.Get(row, c) : (row == c ? 1.0f : 0.0f));
}

TEST(Matrix4x4f, VectorisedProductEqualsTheReferenceBitForBit)
{
    MathRandom random(7);
    for (int i = 0; i < 101; ++i)
    {
        const Matrix4x4f a = random.Matrix(-1e3f, 1e3f);
        const Matrix4x4f b = random.Matrix(-1e-3f, 1e3f);
        Matrix4x4f reference, fast;
        MultiplyMatrices4x4REF(a, b, reference);
        MultiplyMatrices4x4(a, b, fast);
        for (int e = 0; e < 16; ++e)
            ASSERT_TRUE(SameBits(fast[e], reference[e])) << "matrix " << i << " element " << e;

        Matrix4x4f intoLhs = a;
        MultiplyMatrices4x4(intoLhs, b, intoLhs);
        Matrix4x4f intoRhs = b;
        MultiplyMatrices4x4(a, intoRhs, intoRhs);
        Matrix4x4f assigned = a;
        assigned *= b;
        for (int e = 0; e < 16; ++e)
        {
            ASSERT_TRUE(SameBits(intoLhs[e], reference[e]));
            ASSERT_TRUE(SameBits(intoRhs[e], reference[e]));
            ASSERT_TRUE(SameBits(assigned[e], reference[e]));
        }
    }
}

TEST(Matrix4x4f, AffineProductIgnoresBottomRows)
{
    MathRandom random(8);
    Matrix4x4f a = random.Matrix();
    Matrix4x4f b = random.Matrix();
    Matrix4x4f affineA = a, affineB = b;
    for (int c = 0; c < 4; ++c)
        affineA.Get(3, c) = affineB.Get(3, c) = c == 3 ? 1.0f : 0.0f;
    Matrix4x4f expected, product;
    MultiplyMatrices4x4REF(affineA, affineB, expected);
    MultiplyMatrices3x4(a, b, product);
    ExpectMatrixNear(product, expected, 1e-3f);
    MultiplyMatrices3x4(a, b, a);
    ExpectMatrixNear(a, product, 0.0f);

    Matrix4x4f lhs[3] = {random.Matrix(), random.Matrix(), random.Matrix()};
    Matrix4x4f rhs[3] = {random.Matrix(), random.Matrix(), random.Matrix()};
    Matrix4x4f out[3];
    const Matrix4x4f base = random.Matrix();
    MultiplyMatrixArrayWithBase4x4REF(base, lhs, rhs, out, 3);
    for (int i = 0; i < 3; ++i)
    {
        Matrix4x4f baseLhs;
        MultiplyMatrices4x4REF(base, lhs[i], baseLhs);
        MultiplyMatrices4x4REF(baseLhs, rhs[i], expected);
        ExpectMatrixNear(out[i], expected, 0.0f);
    }
}

TEST(Matrix4x4f, PointTransformsEqualOneByOne)
{
    MathRandom random(9);
    const Matrix4x4f m = random.Matrix();
    for (size_t count : {0u, 1u, 3u, 4u, 7u, 13u, 64u})
    {
        std::vector<Vector3f> in(count), out3(count), out4(count);
        for (Vector3f& p : in)
            p = random.Vector(-100.0f, 100.0f);
        TransformPoints3x3(m, in.data(), out3.data(), count);
        TransformPoints3x4(m, in.data(), out4.data(), count);
        for (size_t i = 0; i < count; ++i)
            for (int k = 0; k < 3; ++k)
            {
                ASSERT_TRUE(SameBits(out3[i][k], m.MultiplyVector3(in[i])[k])) << count << " " << i;
                ASSERT_TRUE(SameBits(out4[i][k], m.MultiplyPoint3(in[i])[k])) << count << " " << i;
            }

        // In place (overlapping) and strided forms give the same.
        std::vector<Vector3f> inPlace = in;
        TransformPoints3x4(m, inPlace.data(), inPlace.data(), count);
        struct Padded
        {
            Vector3f p;
            float pad;
        };
        std::vector<Padded> padded(count);
        for (size_t i = 0; i < count; ++i)
            padded[i].p = in[i];
        std::vector<Vector3f> strided(count);
        TransformPoints3x4(m, reinterpret_cast<const Vector3f*>(padded.data()), sizeof(Padded), strided.data(),
                           sizeof(Vector3f), count);
        std::vector<Vector3f> strided3(count);
        TransformPoints3x3(m, reinterpret_cast<const Vector3f*>(padded.data()), sizeof(Padded), strided3.data(),
                           sizeof(Vector3f), count);
        for (size_t i = 0; i < count; ++i)
        {
            EXPECT_EQ(inPlace[i], out4[i]);
            EXPECT_EQ(strided[i], out4[i]);
            EXPECT_EQ(strided3[i], out3[i]);
        }
    }
}
} // namespace
