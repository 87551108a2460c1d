#include <cmath>
#include <utility>

#include <gtest/gtest.h>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Tests/MathTestSupport.h"

namespace
{
// The elimination as written down, one scalar at a time: the vectorised inverse must agree with it
// bit for bit.
bool ReferenceInverse(const float* in, float* out)
{
    float w[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            w[r][c] = in[r + 4 * c];
            w[r][4 + c] = r == c ? 1.0f : 0.0f;
        }
    for (int k = 0; k < 4; ++k)
    {
        for (int i = 3; i > k; --i)
            if (std::fabs(w[i][k]) > std::fabs(w[i - 1][k]))
                std::swap(w[i], w[i - 1]);
        const float pivot = w[k][k];
        if (pivot == 0.0f)
        {
            for (int i = 0; i < 16; ++i)
                out[i] = 0.0f;
            return false;
        }
        for (int j = k + 1; j < 4; ++j)
        {
            const float m = w[j][k] / pivot;
            for (int c = k + 1; c < 4; ++c)
                w[j][c] -= m * w[k][c];
            for (int c = 4; c < 8; ++c)
                if (w[k][c] != 0.0f)
                    w[j][c] -= m * w[k][c];
        }
    }
    for (int r = 3; r >= 0; --r)
    {
        for (int c = 4; c < 8; ++c)
        {
            float v = w[r][c];
            for (int below = 3; below > r; --below)
                v -= w[r][below] * w[below][c];
            w[r][c] = v * (1.0f / w[r][r]);
        }
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[r + 4 * c] = w[r][4 + c];
    return true;
}

void ExpectZero(const Matrix4x4f& m)
{
    for (float e : m.m_Data)
        EXPECT_EQ(e, 0.0f);
}

Matrix4x4f Diagonal(float a, float b, float c, float d)
{
    Matrix4x4f m;
    m.Get(0, 0) = a;
    m.Get(1, 1) = b;
    m.Get(2, 2) = c;
    m.Get(3, 3) = d;
    return m;
}

TEST(MatrixInverse, DeterminantOfBadlyScaledMatrices)
{
    struct Case
    {
        Matrix4x4f m;
        float expected;
    };
    Matrix4x4f permutation = Matrix4x4f::identity;
    permutation.SetBasis(Vector3f::yAxis, Vector3f::xAxis, Vector3f::zAxis);
    Matrix4x4f trs;
    trs.SetTRS(Vector3f(1e6f, -3.0f, 2.0f), Normalize(Quaternionf(0.2f, 0.4f, -0.1f, 0.9f)),
               Vector3f(2.0f, 3.0f, -4.0f));
    const Case cases[] = {
        {Diagonal(1e20f, 1e20f, 1e-20f, 1e-20f), 1.0f},
        {Diagonal(1e30f, 1e-30f, 1e25f, 1e-25f), 1.0f},
        {Diagonal(1e-20f, 1e-20f, 1e-20f, 1e-20f), 0.0f}, // 1e-80 rounds to float zero
        {Diagonal(2.0f, 3.0f, 4.0f, 5.0f), 120.0f},
        {permutation, -1.0f},
        {trs, -24.0f},
        {Matrix4x4f(Matrix3x3f::zero), 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.m.GetDeterminant(), c.expected, std::fabs(c.expected) * 1e-5f);
}

TEST(MatrixInverse, FullInverseAgreesWithThePlainElimination)
{
    MathRandom random(21);
    for (int i = 0; i < 201; ++i)
    {
        Matrix4x4f m = random.Matrix(-5.0f, 5.0f);
        // Zeros exercise the skipped identity columns and the pivot bubbling.
        if (i % 3 == 0)
            m[i % 16] = 0.0f;
        if (i % 5 == 0)
            m[(i * 7) % 16] = 0.0f;
        Matrix4x4f expected, actual;
        const bool expectedOk = ReferenceInverse(m.m_Data, expected.m_Data);
        ASSERT_EQ(InvertMatrix4x4_Full(m.m_Data, actual.m_Data), expectedOk);
        for (int e = 0; e < 16; ++e)
            ASSERT_TRUE(SameBits(actual[e], expected[e])) << "matrix " << i << " element " << e;
    }
}

TEST(MatrixInverse, FullInverseOfSingularAndScaledMatrices)
{
    Matrix4x4f zeroRow;
    zeroRow.SetTRS(Vector3f(1, 2, 3), Quaternionf::identity, Vector3f(1, 2, 3));
    for (int c = 0; c < 4; ++c)
        zeroRow.Get(2, c) = 0.0f;
    Matrix4x4f zeroColumn = Matrix4x4f::identity;
    zeroColumn.Get(1, 1) = 0.0f;
    for (const Matrix4x4f& singular : {zeroRow, zeroColumn, Matrix4x4f(Matrix3x3f::zero)})
    {
        Matrix4x4f out = Matrix4x4f::identity;
        EXPECT_FALSE(InvertMatrix4x4_Full(singular.m_Data, out.m_Data));
        ExpectZero(out);
    }

    // Badly scaled but regular: the elimination divides by the pivots, never multiplies them.
    Matrix4x4f scaled = Diagonal(1e20f, 1e20f, 1e-20f, 1e-20f);
    scaled.Get(0, 3) = 5.0f;
    Matrix4x4f inverse;
    ASSERT_TRUE(InvertMatrix4x4_Full(scaled.m_Data, inverse.m_Data));
    EXPECT_FLOAT_EQ(inverse.Get(0, 0), 1e-20f);
    EXPECT_FLOAT_EQ(inverse.Get(2, 2), 1e20f);
    EXPECT_FLOAT_EQ(inverse.Get(0, 3), -5.0f);
    for (float e : inverse.m_Data)
        EXPECT_TRUE(std::isfinite(e));

    // In place, and the inverse of a TRS times the TRS.
    MathRandom random(22);
    Matrix4x4f trs;
    trs.SetTRS(random.Vector(), random.Rotation(), Vector3f(0.5f, 2.0f, -3.0f));
    Matrix4x4f copy = trs;
    ASSERT_TRUE(InvertMatrix4x4_Full(copy.m_Data, copy.m_Data));
    Matrix4x4f product;
    MultiplyMatrices4x4(copy, trs, product);
    ExpectMatrixNear(product, Matrix4x4f::identity, 1e-5f);
}

TEST(MatrixInverse, AffineInverseThreshold)
{
    Matrix4x4f out = Matrix4x4f::identity;
    const Matrix4x4f tooSmall = Diagonal(1e-13f, 1.0f, 1.0f, 1.0f);
    EXPECT_FALSE(InvertMatrix4x4_General3D(tooSmall.m_Data, out.m_Data));
    ExpectZero(out);

    const Matrix4x4f smallEnough = Diagonal(1e-12f, 1.0f, 1.0f, 1.0f);
    ASSERT_TRUE(InvertMatrix4x4_General3D(smallEnough.m_Data, out.m_Data));
    EXPECT_FLOAT_EQ(out.Get(0, 0), 1e12f);
    EXPECT_EQ(out.Get(1, 1), 1.0f);
}

TEST(MatrixInverse, AffineInverseIgnoresTheBottomRow)
{
    MathRandom random(23);
    Matrix4x4f trs;
    trs.SetTRS(random.Vector(), random.Rotation(), Vector3f(3.0f, -0.25f, 2.0f));
    Matrix4x4f expected;
    ASSERT_TRUE(InvertMatrix4x4_General3D(trs.m_Data, expected.m_Data));
    EXPECT_TRUE(expected.ValidTRS());

    Matrix4x4f product;
    MultiplyMatrices4x4(expected, trs, product);
    ExpectMatrixNear(product, Matrix4x4f::identity, 1e-5f);

    Matrix4x4f skewed = trs;
    skewed.Get(3, 0) = 7.0f;
    skewed.Get(3, 1) = -2.0f;
    skewed.Get(3, 3) = 0.0f;
    Matrix4x4f actual;
    ASSERT_TRUE(InvertMatrix4x4_General3D(skewed.m_Data, actual.m_Data));
    ExpectMatrixNear(actual, expected, 0.0f);

    // In place.
    ASSERT_TRUE(InvertMatrix4x4_General3D(skewed.m_Data, skewed.m_Data));
    ExpectMatrixNear(skewed, expected, 0.0f);
}

TEST(MatrixInverse, Matrix3x3InverseAndTranspose)
{
    Matrix3x3f m(2.0f, 0.0f, 0.0f, 1.0f, 4.0f, 0.0f, 0.0f, 0.0f, 0.5f);
    EXPECT_FLOAT_EQ(m.GetDeterminant(), 4.0f);
    Matrix3x3f inverse = m;
    ASSERT_TRUE(inverse.Invert());
    Matrix3x3f product = m;
    product *= inverse;
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(product[i], Matrix3x3f::identity[i], 1e-6f);

    Matrix3x3f inverseTranspose = m;
    ASSERT_TRUE(inverseTranspose.InvertTranspose());
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(inverseTranspose.Get(r, c), inverse.Get(c, r));

    Matrix3x3f singular(1.0f, 2.0f, 3.0f, 2.0f, 4.0f, 6.0f, 0.0f, 0.0f, 1.0f);
    singular.Get(0, 0) = 0.0f;
    singular.Get(1, 0) = 0.0f;
    singular.Get(2, 0) = 0.0f;
    EXPECT_FALSE(singular.Invert());
    for (float e : singular.m_Data)
        EXPECT_EQ(e, 0.0f);
}
} // namespace
