#include <array>
#include <cmath>

#include <gtest/gtest.h>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/QuaternionRotations.h"
#include "Runtime/Math/QuaternionScripting.h"
#include "Runtime/Math/Tests/MathTestSupport.h"
#include "Runtime/Math/Vector3Rotations.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
const float kPi = 3.14159265f;

void ExpectMatrixNear3(const Matrix3x3f& actual, const Matrix3x3f& expected, float tolerance)
{
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
}

TEST(FromToRotation, MapsFromOntoTo)
{
    Matrix3x3f m;
    m.SetFromToRotation(Vector3f(1, 0, 0), Vector3f(-1, 0, 0));
    ExpectMatrixNear3(m, Matrix3x3f(-1, 0, 0, 0, 1, 0, 0, 0, -1), 0.0f);

    MathRandom random(71);
    const Vector3f from = Normalize(Vector3f(0.6f, 0.8f, 0.0f));
    const Vector3f targets[] = {-from, from, Normalize(random.Vector()), Normalize(Vector3f(0.0f, 0.0f, 1.0f)),
                                Normalize(Vector3f(0.6f, 0.8f, 0.01f))};
    for (const Vector3f& to : targets)
    {
        m.SetFromToRotation(from, to);
        ExpectVectorNear(m.MultiplyVector3(from), to, 1e-5f);
        EXPECT_NEAR(m.GetDeterminant(), 1.0f, 1e-5f);
        ExpectVectorNear(RotateVectorByQuat(FromToQuaternion(from, to), from), to, 1e-5f);
    }
    // Within a cosine of 1e-6 of each other (about 0.0014 radians) the vectors count as equal.
    for (const Vector3f& to : {from, Normalize(Vector3f(0.6f, 0.8f, 1e-4f))})
    {
        m.SetFromToRotation(from, to);
        ExpectMatrixNear3(m, Matrix3x3f::identity, 0.0f);
    }

    // Non-unit input is outside the contract: the result scales.
    m.SetFromToRotation(Vector3f(2, 0, 0), Vector3f(0, 2, 0));
    EXPECT_GT(std::fabs(m.GetDeterminant() - 1.0f), 0.1f);
}

TEST(FromToRotation, SafeFormNormalisesAndRefusesZero)
{
    EXPECT_EQ(FromToQuaternionSafe(Vector3f::zero, Vector3f::xAxis), Quaternionf::identity);
    EXPECT_EQ(FromToQuaternionSafe(Vector3f::xAxis, Vector3f(0, 1e-6f, 0)), Quaternionf::identity);
    const Quaternionf q = FromToQuaternionSafe(Vector3f(3, 0, 0), Vector3f(0, 0, 5));
    ExpectVectorNear(RotateVectorByQuat(q, Vector3f::xAxis), Vector3f::zAxis, 1e-6f);
}

TEST(LookRotation, BuildsAnOrthonormalBasisOrRefuses)
{
    Matrix3x3f m;
    ASSERT_TRUE(LookRotationToMatrix(Vector3f(0, 0, 5), Vector3f(0, 3, 0), &m));
    ExpectMatrixNear3(m, Matrix3x3f::identity, 0.0f);

    ASSERT_TRUE(LookRotationToMatrix(Vector3f(1, 0, 0), Vector3f(0, 1, 0.5f), &m));
    ExpectVectorNear(m.GetColumn(2), Vector3f::xAxis, 1e-6f);
    ExpectVectorNear(m.GetColumn(1), Normalize(Vector3f(0, 1, 0.5f)), 1e-6f);
    Quaternionf q;
    ASSERT_TRUE(LookRotationToQuaternion(Vector3f(1, 0, 0), Vector3f(0, 1, 0.5f), &q));
    ExpectVectorNear(RotateVectorByQuat(q, Vector3f::zAxis), Vector3f::xAxis, 1e-6f);

    // Zero view, zero up, view parallel to up: identity and false.
    for (const Vector3f& up : {Vector3f(0, 1, 0), Vector3f::zero, Vector3f(0, 0, -2)})
    {
        const Vector3f view = up == Vector3f(0, 1, 0) ? Vector3f::zero : Vector3f(0, 0, 1);
        m = Matrix3x3f::zero;
        EXPECT_FALSE(LookRotationToMatrix(view, up, &m));
        ExpectMatrixNear3(m, Matrix3x3f::identity, 0.0f);
    }

    // Non-finite input fails without touching the outputs.
    const Quaternionf untouched(1, 2, 3, 4);
    for (const Vector3f& view : {Vector3f(INFINITY, 0, 1), Vector3f(NAN, 0, 1)})
    {
        m = Matrix3x3f::zero;
        EXPECT_FALSE(LookRotationToMatrix(view, Vector3f::yAxis, &m));
        ExpectMatrixNear3(m, Matrix3x3f::zero, 0.0f);
        q = untouched;
        EXPECT_FALSE(LookRotationToQuaternion(view, Vector3f::yAxis, &q));
        EXPECT_EQ(q, untouched);
    }
}

TEST(QuaternionScripting, LookRotationFallbacks)
{
    // Parallel to up: the from-to rotation from +z, up ignored.
    const Quaternionf q = QuaternionScripting::LookRotation(Vector3f(0, 2, 0), Vector3f(0, 1, 0));
    ExpectSameRotation(q, FromToQuaternion(Vector3f::zAxis, Vector3f::yAxis), 1e-6f);
    ExpectVectorNear(RotateVectorByQuat(q, Vector3f::zAxis), Vector3f::yAxis, 1e-6f);

    const Quaternionf regular = QuaternionScripting::LookRotation(Vector3f(1, 0, 0), Vector3f(0, 1, 0));
    ExpectVectorNear(RotateVectorByQuat(regular, Vector3f::yAxis), Vector3f::yAxis, 1e-6f);

    LogCapture log;
    EXPECT_EQ(QuaternionScripting::LookRotation(Vector3f::zero, Vector3f::yAxis), Quaternionf::identity);
    EXPECT_EQ(QuaternionScripting::LookRotation(Vector3f(0, 1e-6f, 0), Vector3f::yAxis), Quaternionf::identity);
    const std::vector<std::string> texts = log.Texts(LogType_Log);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Look rotation viewing vector is zero\n");
    EXPECT_EQ(texts[1], texts[0]);
}

TEST(QuaternionSlerp, InterpolatesAlongTheShorterArc)
{
    const Quaternionf a = Quaternionf::identity;
    const Quaternionf b = AngleAxisToQuaternion(90.0f, Vector3f::zAxis);
    const Quaternionf half = Slerp(a, b, 0.5f);
    ExpectSameRotation(half, AngleAxisToQuaternion(45.0f, Vector3f::zAxis), 1e-6f);
    // Unclamped t extrapolates.
    ExpectSameRotation(Slerp(a, b, 2.0f), AngleAxisToQuaternion(180.0f, Vector3f::zAxis), 1e-6f);
    // The other sign of b is the same rotation and takes the same path.
    ExpectSameRotation(Slerp(a, -b, 0.25f), AngleAxisToQuaternion(22.5f, Vector3f::zAxis), 1e-6f);

    MathRandom random(72);
    for (int i = 0; i < 11; ++i)
    {
        const Quaternionf q = random.Rotation();
        for (float t : {0.0f, 0.3f, 1.0f, -2.0f})
            ExpectSameRotation(Slerp(q, -q, t), q, 1e-6f);
    }

    // A cosine of exactly 0.95 takes the normalised linear path.
    const Quaternionf c(0.0f, 0.0f, std::sqrt(1.0f - 0.95f * 0.95f), 0.95f);
    ASSERT_EQ(Dot(a, c), 0.95f);
    const Quaternionf nlerp = a + (c - a) * 0.5f;
    EXPECT_EQ(Slerp(a, c, 0.5f), nlerp / Magnitude(nlerp));

    ExpectSameRotation(Lerp(a, -b, 0.5f), half, 1e-6f);
    EXPECT_NEAR(AngularDistance(a, b), 0.5f * kPi, 1e-6f);
    EXPECT_NEAR(AngularDistance(b, -b), 0.0f, 1e-3f);
}

TEST(AxisAngle, ConvertsBothWays)
{
    const Quaternionf q = AngleAxisToQuaternion(120.0f, Vector3f(0, 0, 2));
    Vector3f axis;
    float angle;
    QuaternionToAxisAngle(q, &axis, &angle);
    ExpectVectorNear(axis, Vector3f::zAxis, 1e-6f);
    EXPECT_NEAR(angle, 120.0f * kPi / 180.0f, 1e-5f);

    QuaternionToAxisAngle(Quaternionf::identity, &axis, &angle);
    EXPECT_EQ(axis, Vector3f::xAxis);
    EXPECT_EQ(angle, 0.0f);
    // Scaled quaternions are normalised first.
    QuaternionToAxisAngle(q * 10.0f, &axis, &angle);
    EXPECT_NEAR(angle, 120.0f * kPi / 180.0f, 1e-5f);
}

TEST(Vector3Rotations, RotateTowardsTable)
{
    struct Case
    {
        Vector3f from, to;
        float maxRadians, maxMagnitude;
        Vector3f expected;
    };
    const Case cases[] = {
        {{1, 0, 0}, {-1, 0, 0}, 0.5f * kPi, 0.0f, {0, 0, -1}},
        {{1, 0, 0}, {0, 2, 0}, 0.1f, 0.5f, {1.5f * std::cos(0.1f), 1.5f * std::sin(0.1f), 0}},
        {{1, 0, 0}, {0, 2, 0}, 10.0f, 10.0f, {0, 2, 0}},
        {{0, 0, 0}, {0, 2, 0}, 1.0f, 0.5f, {0, 0.5f, 0}},
        {{0, 0, 0}, {0, 2, 0}, 1.0f, 5.0f, {0, 2, 0}},
        {{1, 0, 0}, {3, 0, 0}, 1.0f, 0.5f, {1.5f, 0, 0}},
        {{2, 0, 0}, {0, 1, 0}, 0.5f * kPi, 0.25f, {0, 1.75f, 0}},
    };
    for (const Case& c : cases)
        ExpectVectorNear(RotateTowards(c.from, c.to, c.maxRadians, c.maxMagnitude), c.expected, 1e-5f);
}

TEST(Vector3Rotations, SlerpTable)
{
    struct Case
    {
        Vector3f from, to;
        float t;
        Vector3f expected;
    };
    const Case cases[] = {
        {{1, 0, 0}, {-3, 0, 0}, 0.5f, {0, 0, -2}}, {{0, 0, 1}, {0, 0, -1}, 0.5f, {-1, 0, 0}},
        {{1, 0, 0}, {0, 2, 0}, 2.0f, {-3, 0, 0}},  {{1, 0, 0}, {0, 1, 0}, 0.5f, {std::sqrt(0.5f), std::sqrt(0.5f), 0}},
        {{0, 0, 0}, {0, 4, 0}, 0.25f, {0, 1, 0}},  {{1, 0, 0}, {2, 0, 0}, 0.5f, {1.5f, 0, 0}},
    };
    for (const Case& c : cases)
        ExpectVectorNear(Slerp(c.from, c.to, c.t), c.expected, 1e-5f);
}

// Zero, parallel and opposite inputs take the fallbacks, never NaN.
TEST(Rotations, DegenerateInputsNeverGiveNaN)
{
    auto finite = [](const auto& values)
    {
        for (float v : values)
            if (!std::isfinite(v))
                return false;
        return true;
    };
    auto q4 = [](const Quaternionf& q) { return std::array<float, 4>{q.x, q.y, q.z, q.w}; };
    auto v3 = [](const Vector3f& v) { return std::array<float, 3>{v.x, v.y, v.z}; };

    const Vector3f zero = Vector3f::zero;
    const Quaternionf zeroQ(0, 0, 0, 0);
    Matrix3x3f m;
    Quaternionf q;
    LookRotationToMatrix(zero, zero, &m);
    EXPECT_TRUE(finite(m.m_Data));
    LookRotationToMatrix(Vector3f::yAxis, Vector3f::yAxis, &m);
    EXPECT_TRUE(finite(m.m_Data));
    EXPECT_TRUE(finite(q4(FromToQuaternionSafe(zero, zero))));
    EXPECT_TRUE(finite(q4(FromToQuaternion(Vector3f::yAxis, -Vector3f::yAxis))));
    EXPECT_TRUE(finite(q4(FromToQuaternion(Vector3f::zAxis, -Vector3f::zAxis))));
    EXPECT_TRUE(finite(q4(AngleAxisToQuaternion(90.0f, zero))));
    EXPECT_TRUE(finite(q4(Slerp(zeroQ, zeroQ, 0.5f))));
    EXPECT_TRUE(finite(q4(Lerp(zeroQ, zeroQ, 0.5f))));
    EXPECT_TRUE(finite(q4(Lerp(Quaternionf::identity, Quaternionf::identity, -1.0f))));
    EXPECT_TRUE(std::isfinite(AngularDistance(zeroQ, Quaternionf::identity)));
    Vector3f axis;
    float angle;
    QuaternionToAxisAngle(zeroQ, &axis, &angle);
    EXPECT_TRUE(finite(v3(axis)) && std::isfinite(angle));
    QuaternionToAxisAngle(Quaternionf(1e-4f, 0.0f, 0.0f, 1.0f), &axis, &angle);
    EXPECT_TRUE(finite(v3(axis)) && std::isfinite(angle));
    EXPECT_TRUE(finite(v3(RotateTowards(zero, zero, 1.0f, 1.0f))));
    EXPECT_TRUE(finite(v3(RotateTowards(Vector3f::zAxis, -Vector3f::zAxis, 1.0f, 1.0f))));
    EXPECT_TRUE(finite(v3(Slerp(zero, zero, 0.5f))));
    EXPECT_TRUE(finite(v3(Slerp(Vector3f::zAxis, Vector3f::zAxis * -2.0f, 0.5f))));
    MatrixToQuaternion(Matrix3x3f::zero, q);
    EXPECT_TRUE(finite(q4(q)));
    LogCapture log;
    EXPECT_TRUE(finite(q4(QuaternionScripting::LookRotation(zero, zero))));
}
} // namespace
