#include <cmath>

#include <gtest/gtest.h>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Tests/MathTestSupport.h"

namespace
{
TEST(Quaternionf, MatrixRoundTripIncludingHalfTurns)
{
    const float h = std::sqrt(0.5f);
    Quaternionf cases[] = {
        Quaternionf::identity,    {1.0f, 0.0f, 0.0f, 0.0f}, // half turns about each axis: the trace is -1
        {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {h, h, 0.0f, 0.0f},
        {0.0f, h, 0.0f, h},       {0.0f, 0.0f, -h, h},      Normalize(Quaternionf(0.1f, -0.9f, 0.3f, -0.2f)),
    };
    MathRandom random(31);
    for (Quaternionf& q : cases)
    {
        Matrix3x3f m3;
        Matrix4x4f m4;
        QuaternionToMatrix(q, m3);
        QuaternionToMatrix(q, m4);
        Quaternionf from3, from4;
        MatrixToQuaternion(m3, from3);
        MatrixToQuaternion(m4, from4);
        ExpectSameRotation(from3, q, 1e-6f);
        EXPECT_EQ(from3, from4);
        EXPECT_EQ(m4.GetPosition(), Vector3f::zero);
        EXPECT_TRUE(m4.ValidTRS());
    }
    for (int i = 0; i < 101; ++i)
    {
        const Quaternionf q = random.Rotation();
        Matrix3x3f m;
        QuaternionToMatrix(q, m);
        Quaternionf back;
        MatrixToQuaternion(m, back);
        ExpectSameRotation(back, q, 2e-6f);
    }
}

TEST(Quaternionf, ProductAppliesTheRightFactorFirst)
{
    const float h = std::sqrt(0.5f);
    const Quaternionf aboutZ(0.0f, 0.0f, h, h); // x -> y
    const Quaternionf aboutX(h, 0.0f, 0.0f, h); // y -> z
    const Vector3f v = RotateVectorByQuat(aboutX * aboutZ, Vector3f::xAxis);
    ExpectVectorNear(v, Vector3f::zAxis, 1e-6f);
    ExpectVectorNear(RotateVectorByQuat(aboutZ * aboutX, Vector3f::xAxis), Vector3f::yAxis, 1e-6f);
}

TEST(Quaternionf, RotationMatchesItsMatrix)
{
    MathRandom random(32);
    for (int i = 0; i < 51; ++i)
    {
        const Quaternionf q = random.Rotation();
        const Vector3f v = random.Vector();
        Matrix3x3f m;
        QuaternionToMatrix(q, m);
        ExpectVectorNear(RotateVectorByQuat(q, v), m.MultiplyVector3(v), 1e-4f);
        ExpectVectorNear(RotateVectorByQuat(Conjugate(q), RotateVectorByQuat(q, v)), v, 1e-4f);
    }
}

TEST(Matrix3x3f, AxisAngleAndScale)
{
    Matrix3x3f m;
    m.SetAxisAngle(Vector3f::zAxis, 0.5f * 3.14159265f);
    ExpectVectorNear(m.MultiplyVector3(Vector3f::xAxis), Vector3f::yAxis, 1e-6f);

    const Vector3f axis = Normalize(Vector3f(1.0f, -2.0f, 0.5f));
    const float angle = 1.3f;
    m.SetAxisAngle(axis, angle);
    const float s = std::sin(angle * 0.5f);
    Matrix3x3f expected;
    QuaternionToMatrix(Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f)), expected);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(m[i], expected[i], 1e-6f);

    m.Scale(Vector3f(2.0f, 3.0f, 4.0f));
    for (int c = 0; c < 3; ++c)
        ExpectVectorNear(m.GetColumn(c), expected.GetColumn(c) * float(c + 2), 1e-6f);
    EXPECT_NEAR(m.GetDeterminant(), 24.0f, 1e-4f);
}
} // namespace
