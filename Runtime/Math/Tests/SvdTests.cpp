#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Simd/svd.h"
#include "Runtime/Math/Tests/MathTestSupport.h"

namespace
{
math::float3x3 ToFloat3x3(const Matrix3x3f& m)
{
    return math::float3x3(math::float4(m[0], m[1], m[2], 0.0f), math::float4(m[3], m[4], m[5], 0.0f),
                          math::float4(m[6], m[7], m[8], 0.0f));
}

// Row r, column c at r + 3c; the fourth lanes are returned too, to check they are written as 0.
struct Columns
{
    float v[3][4];
    float Get(int r, int c) const { return v[c][r]; }
};

Columns FromFloat3x3(const math::float3x3& m)
{
    Columns out;
    math::store(m.c0, out.v[0]);
    math::store(m.c1, out.v[1]);
    math::store(m.c2, out.v[2]);
    return out;
}

// Rows as written on paper.
Matrix3x3f FromRows(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21, float m22)
{
    return Matrix3x3f(m00, m10, m20, m01, m11, m21, m02, m12, m22);
}

Matrix3x3f Multiply(const Matrix3x3f& a, const Matrix3x3f& b)
{
    Matrix3x3f out = a;
    out *= b;
    return out;
}

Matrix3x3f Diagonal(float x, float y, float z)
{
    return FromRows(x, 0, 0, 0, y, 0, 0, 0, z);
}

Matrix3x3f RotationMatrix(const Quaternionf& q)
{
    Matrix3x3f m;
    QuaternionToMatrix(q, m);
    return m;
}

Quaternionf ToQuaternion(const math::float4& q)
{
    return Quaternionf(q.x(), q.y(), q.z(), q.w());
}

void ExpectColumnsNear(const Columns& actual, const Matrix3x3f& expected, float tolerance)
{
    for (int c = 0; c < 3; ++c)
    {
        for (int r = 0; r < 3; ++r)
            EXPECT_NEAR(actual.Get(r, c), expected.Get(r, c), tolerance) << "row " << r << " column " << c;
        EXPECT_EQ(actual.v[c][3], 0.0f) << "column " << c;
    }
}

TEST(svdRotation, ReturnsTheRotationOfARotationTimesAPositiveScale)
{
    MathRandom random(7);
    for (int i = 0; i < 33; ++i)
    {
        const Quaternionf q = random.Rotation();
        const math::float4 result =
            math::svdRotation(ToFloat3x3(Multiply(RotationMatrix(q), Diagonal(2.0f, 0.5f, 3.0f))));
        ExpectSameRotation(ToQuaternion(result), q, 2e-5f);
        EXPECT_NEAR(Magnitude(ToQuaternion(result)), 1.0f, 4e-6f);
    }
}

TEST(svdRotation, IdentityAndMirrorGiveTheExpectedRotations)
{
    ExpectSameRotation(ToQuaternion(math::svdRotation(ToFloat3x3(Matrix3x3f::identity))), Quaternionf::identity, 1e-6f);
    // The mirrored x axis becomes a half turn about y.
    ExpectSameRotation(ToQuaternion(math::svdRotation(ToFloat3x3(Diagonal(-1.0f, 1.0f, 1.0f)))),
                       Quaternionf(0.0f, 1.0f, 0.0f, 0.0f), 1e-6f);
}

TEST(svdRotation, ZeroMatrixGivesAFixedUnitRotation)
{
    const Quaternionf a = ToQuaternion(math::svdRotation(ToFloat3x3(Matrix3x3f::zero)));
    const Quaternionf b = ToQuaternion(math::svdRotation(ToFloat3x3(Matrix3x3f::zero)));
    EXPECT_EQ(a, b);
    EXPECT_NEAR(Magnitude(a), 1.0f, 4e-6f);
}

TEST(svdInverse, MatchesTheExactInverseOfInvertibleMatrices)
{
    MathRandom random(11);
    for (int i = 0; i < 33; ++i)
    {
        const Matrix3x3f m =
            Multiply(Multiply(RotationMatrix(random.Rotation()),
                              Diagonal(random.Range(0.5f, 4.0f), random.Range(0.5f, 4.0f), random.Range(-4.0f, -0.5f))),
                     RotationMatrix(random.Rotation()));
        Matrix3x3f exact = m;
        ASSERT_TRUE(exact.Invert());
        const Columns inverse = FromFloat3x3(math::svdInverse(ToFloat3x3(m)));
        for (int e = 0; e < 9; ++e)
            EXPECT_NEAR(inverse.Get(e % 3, e / 3), exact[e], 1e-5f * 4.0f) << "element " << e;
    }
}

TEST(svdInverse, DropsSingularValuesBelowTheTolerance)
{
    struct Case
    {
        const char* name;
        Matrix3x3f input;
        Matrix3x3f expected;
        float tolerance;
    };
    const Case cases[] = {
        {"diag(2, 1e-7, 4)", Diagonal(2.0f, 1e-7f, 4.0f), Diagonal(0.5f, 0.0f, 0.25f), 1e-6f},
        {"diag(2, 2e-6, 4)", Diagonal(2.0f, 2e-6f, 4.0f), Diagonal(0.5f, 500000.0f, 0.25f), 0.5f},
        {"zero", Matrix3x3f::zero, Matrix3x3f::zero, 0.0f},
        // Rank one: the Moore-Penrose inverse is aᵀ/70.
        {"rank one", FromRows(1, 2, 3, 2, 4, 6, 0, 0, 0),
         FromRows(1.0f / 70, 2.0f / 70, 0, 2.0f / 70, 4.0f / 70, 0, 3.0f / 70, 6.0f / 70, 0), 1e-6f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ExpectColumnsNear(FromFloat3x3(math::svdInverse(ToFloat3x3(c.input))), c.expected, c.tolerance);
    }
}

// A rotated, nearly singular matrix: the inverse keeps the two strong directions and drops the one
// that is numerically lost, so a·a⁺·a still gives a back.
TEST(svdInverse, PseudoInverseOfANearlySingularMatrix)
{
    MathRandom random(3);
    for (int i = 0; i < 17; ++i)
    {
        const Matrix3x3f r1 = RotationMatrix(random.Rotation()), r2 = RotationMatrix(random.Rotation());
        const Matrix3x3f m = Multiply(Multiply(r1, Diagonal(3.0f, 0.25f, 1e-8f)), r2);
        Matrix3x3f r1t = r1, r2t = r2;
        r1t.Invert();
        r2t.Invert();
        const Matrix3x3f expected = Multiply(Multiply(r2t, Diagonal(1.0f / 3.0f, 4.0f, 0.0f)), r1t);
        const Columns inverse = FromFloat3x3(math::svdInverse(ToFloat3x3(m)));
        ExpectColumnsNear(inverse, expected, 5e-5f);

        Matrix3x3f pinv;
        for (int e = 0; e < 9; ++e)
            pinv[e] = inverse.Get(e % 3, e / 3);
        const Matrix3x3f back = Multiply(Multiply(m, pinv), m);
        for (int e = 0; e < 9; ++e)
            EXPECT_NEAR(back[e], m[e], 3e-5f) << "element " << e;
    }
}

TEST(svdInverse, NonFiniteInputGivesNaNWithoutFailing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float bad : {nan, inf, -inf})
    {
        Matrix3x3f m = Diagonal(1.0f, 2.0f, 3.0f);
        m[4] = bad;
        const Columns inverse = FromFloat3x3(math::svdInverse(ToFloat3x3(m)));
        bool anyNaN = false;
        for (int e = 0; e < 9; ++e)
            anyNaN |= std::isnan(inverse.Get(e % 3, e / 3));
        EXPECT_TRUE(anyNaN) << bad;
        EXPECT_TRUE(std::isnan(math::svdRotation(ToFloat3x3(m)).w()) ||
                    std::isnan(math::svdRotation(ToFloat3x3(m)).x()))
            << bad;
    }
}

TEST(Matrix4x4GetRotation, ScaledMatricesGiveTheirRotation)
{
    MathRandom random(5);
    for (int i = 0; i < 33; ++i)
    {
        const Quaternionf q = random.Rotation();
        const Vector3f p = random.Vector();
        for (const Vector3f& s : {Vector3f(1, 1, 1), Vector3f(2, 2, 2), Vector3f(1, 3, 0.5f), Vector3f(0.01f, 5, 1)})
        {
            Matrix4x4f m;
            m.SetTRS(p, q, s);
            const Quaternionf rotation = m.GetRotation();
            ExpectSameRotation(rotation, q, 1e-4f);
            EXPECT_NEAR(Magnitude(rotation), 1.0f, 1e-6f);
        }
    }
}

TEST(Matrix4x4GetRotation, MirroredAndDegenerateMatricesUseTheDecomposition)
{
    MathRandom random(9);
    const Quaternionf q = random.Rotation();
    Matrix4x4f mirrored;
    mirrored.SetTRS(random.Vector(), q, Vector3f(-1, 1, 1));
    const math::float4 expected = math::svdRotation(math::float3x3(
        math::float4(mirrored[0], mirrored[1], mirrored[2], 0), math::float4(mirrored[4], mirrored[5], mirrored[6], 0),
        math::float4(mirrored[8], mirrored[9], mirrored[10], 0)));
    ExpectSameRotation(mirrored.GetRotation(), Normalize(ToQuaternion(expected)), 1e-5f);

    // A zero scale on one axis keeps the rotation of the two others.
    Matrix4x4f flat;
    flat.SetTRS(Vector3f::zero, q, Vector3f(2, 3, 0));
    const Quaternionf flatRotation = flat.GetRotation();
    EXPECT_NEAR(Magnitude(flatRotation), 1.0f, 1e-6f);
    ExpectVectorNear(RotateVectorByQuat(flatRotation, Vector3f::xAxis), RotateVectorByQuat(q, Vector3f::xAxis), 1e-4f);
    ExpectVectorNear(RotateVectorByQuat(flatRotation, Vector3f::yAxis), RotateVectorByQuat(q, Vector3f::yAxis), 1e-4f);

    Matrix4x4f zero;
    zero.SetZero();
    EXPECT_NEAR(Magnitude(zero.GetRotation()), 1.0f, 1e-6f);
}
} // namespace
