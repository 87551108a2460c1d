#include <cmath>

#include <gtest/gtest.h>

#include "Runtime/Math/EulerAngles.h"
#include "Runtime/Math/MathConstants.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Simd/QuaternionEuler.h"
#include "Runtime/Math/Tests/MathTestSupport.h"

namespace
{
const float kHalfPi = 1.5707964f;
const math::RotationOrder kOrders[] = {math::kOrderXYZ, math::kOrderXZY, math::kOrderYZX,
                                       math::kOrderYXZ, math::kOrderZXY, math::kOrderZYX};
// The axis each order applies second.
const int kMiddleAxis[] = {1, 2, 2, 0, 0, 1};

math::float4 ToFloat4(const Quaternionf& q)
{
    return math::float4(q.x, q.y, q.z, q.w);
}

Vector3f ToVector(const math::float3& v)
{
    return Vector3f(v.x(), v.y(), v.z());
}

TEST(EulerAngles, RegularAnglesRoundTripInEveryOrder)
{
    const Vector3f e(0.3f, -0.7f, 1.1f);
    for (math::RotationOrder order : kOrders)
    {
        const Quaternionf q = EulerToQuaternion(e, order);
        ExpectVectorNear(QuaternionToEuler(q, order), e, 1e-5f);
        ExpectVectorNear(ToVector(math::quatToEuler(ToFloat4(q), order)), e, 2e-6f);
    }
}

TEST(EulerAngles, OrdersComposeTheirAxisRotations)
{
    // kOrderXYZ applies x first: a quarter turn about x then one about y takes y to z to x.
    const Quaternionf q = EulerToQuaternion(Vector3f(kHalfPi, kHalfPi, 0.0f), math::kOrderXYZ);
    ExpectVectorNear(RotateVectorByQuat(q, Vector3f::yAxis), Vector3f::xAxis, 1e-6f);
    const Quaternionf r = EulerToQuaternion(Vector3f(kHalfPi, kHalfPi, 0.0f), math::kOrderYXZ);
    ExpectVectorNear(RotateVectorByQuat(r, Vector3f::yAxis), Vector3f::zAxis, 1e-6f);
    EXPECT_EQ(EulerToQuaternion(Vector3f(1, 2, 3), math::RotationOrder(6)), Quaternionf::identity);
}

TEST(EulerAngles, VectorLibraryQuaternionMatchesTheProducts)
{
    MathRandom random(61);
    for (int i = 0; i < 25; ++i)
    {
        const Vector3f e = random.Vector(-4.0f, 4.0f);
        for (math::RotationOrder order : kOrders)
        {
            const Quaternionf expected = EulerToQuaternion(e, order);
            const math::float4 q = math::eulerToQuat(math::float3(e.x, e.y, e.z), order);
            EXPECT_NEAR(q.x(), expected.x, 1e-6f);
            EXPECT_NEAR(q.y(), expected.y, 1e-6f);
            EXPECT_NEAR(q.z(), expected.z, 1e-6f);
            EXPECT_NEAR(q.w(), expected.w, 1e-6f);
        }
    }
    EXPECT_EQ(math::eulerToQuat(math::float3(1.0f), math::RotationOrder(-1)).w(), 1.0f);
}

TEST(EulerAngles, GimbalLockExamples)
{
    struct Case
    {
        math::RotationOrder order;
        Vector3f euler;
        Vector3f general;
        Vector3f vectorLibrary;
    };
    const Case cases[] = {
        {math::kOrderXYZ, {0.3f, kHalfPi, 1.1f}, {0.0f, kHalfPi, 0.8f}, {-0.8f, kHalfPi, 0.0f}},
        {math::kOrderZXY, {-kHalfPi, 0.5f, 1.1f}, {-kHalfPi, 1.6f, 0.0f}, {-kHalfPi, 0.0f, 1.6f}},
        {math::kOrderYZX, {0.3f, 0.5f, kHalfPi}, {-0.2f, 0.0f, kHalfPi}, {0.0f, 0.2f, kHalfPi}},
    };
    for (const Case& c : cases)
    {
        const Quaternionf q = EulerToQuaternion(c.euler, c.order);
        ExpectVectorNear(QuaternionToEuler(q, c.order), c.general, 1e-3f);
        ExpectVectorNear(ToVector(math::quatToEuler(ToFloat4(q), c.order)), c.vectorLibrary, 1e-3f);
    }
}

// Through the lock, at ±π/2 and just inside it, both conversions give angles that rebuild the same
// rotation, each zeroing its own axis.
TEST(EulerAngles, BothConversionsThroughGimbalLockInEveryOrder)
{
    for (int o = 0; o < 6; ++o)
    {
        const math::RotationOrder order = kOrders[o];
        const int middle = kMiddleAxis[o];
        for (float middleAngle : {kHalfPi, -kHalfPi, kHalfPi - 0.001f, -kHalfPi + 0.0005f})
        {
            Vector3f e(0.3f, -0.7f, 1.1f);
            e[middle] = middleAngle;
            const Quaternionf q = EulerToQuaternion(e, order);

            const Vector3f general = QuaternionToEuler(q, order);
            const Vector3f vectorLibrary = ToVector(math::quatToEuler(ToFloat4(q), order));
            ExpectSameRotation(EulerToQuaternion(general, order), q, 2e-3f);
            ExpectSameRotation(EulerToQuaternion(vectorLibrary, order), q, 2e-3f);
            EXPECT_NEAR(vectorLibrary[middle], middleAngle, 2e-3f);

            // Both are locked within about 0.002 radians of the pole: the vector library then drops
            // the axis applied last, the general conversion the one applied first.
            const int kFirstAxis[] = {0, 0, 1, 1, 2, 2};
            const int kLastAxis[] = {2, 1, 0, 2, 1, 0};
            EXPECT_EQ(vectorLibrary[kLastAxis[o]], 0.0f) << "order " << o << " angle " << middleAngle;
            EXPECT_EQ(general[kFirstAxis[o]], 0.0f) << "order " << o << " angle " << middleAngle;
            for (float angle : {general.x, general.y, general.z, vectorLibrary.x, vectorLibrary.y, vectorLibrary.z})
                EXPECT_TRUE(std::isfinite(angle));
        }
    }
}

TEST(EulerAngles, EulerToMatrixIsTheDefaultOrdersRotation)
{
    MathRandom random(62);
    for (int i = 0; i < 11; ++i)
    {
        const Vector3f e = random.Vector(-3.0f, 3.0f);
        Matrix3x3f direct, viaQuaternion;
        EulerToMatrix(e, direct);
        QuaternionToMatrix(EulerToQuaternion(e, math::kOrderZXY), viaQuaternion);
        for (int k = 0; k < 9; ++k)
            EXPECT_NEAR(direct[k], viaQuaternion[k], 1e-5f);
    }
}

TEST(EulerAngles, UnknownOrderAndZeroQuaternionGiveZeroAngles)
{
    const Quaternionf q = EulerToQuaternion(Vector3f(0.1f, 0.2f, 0.3f), math::kOrderXYZ);
    EXPECT_EQ(QuaternionToEuler(q, math::RotationOrder(7)), Vector3f::zero);
    EXPECT_EQ(ToVector(math::quatToEuler(ToFloat4(q), math::RotationOrder(-1))), Vector3f::zero);
    for (math::RotationOrder order : kOrders)
    {
        EXPECT_EQ(QuaternionToEuler(Quaternionf(0, 0, 0, 0), order), Vector3f::zero);
        EXPECT_EQ(ToVector(math::quatToEuler(math::float4(0.0f), order)), Vector3f::zero);
    }
}

TEST(ClosestEuler, PicksTheNearestRepresentation)
{
    struct Case
    {
        Vector3f euler, hint;
        math::RotationOrder order;
        Vector3f expected;
    };
    const Case cases[] = {
        {{10, 20, 30}, {190, 160, 210}, math::kOrderXYZ, {190, 160, 210}},
        {{10, 20, 30}, {190, 160, 210}, math::kOrderZXY, {170, 200, 210}},
        {{10, 20, 30}, {370, 20, -330}, math::kOrderXYZ, {370, 20, -330}},
        {{10, 20, 30}, {0, 0, 0}, math::kOrderXYZ, {10, 20, 30}},
        {{10, 20, 30}, {-350, 740, 30}, math::kOrderYZX, {-350, 740, 30}},
    };
    for (const Case& c : cases)
    {
        const math::float3 result = math::closestEuler(math::float3(c.euler.x, c.euler.y, c.euler.z),
                                                       math::float3(c.hint.x, c.hint.y, c.hint.z), c.order);
        ExpectVectorNear(ToVector(result), c.expected, 1e-4f);
    }
}

TEST(ClosestEuler, FromAQuaternionKeepsAHintThatDescribesIt)
{
    for (math::RotationOrder order : kOrders)
    {
        const Vector3f degrees(10.0f, 20.0f, 30.0f);
        const math::float4 q =
            math::eulerToQuat(math::float3(10.0f * kDeg2Rad, 20.0f * kDeg2Rad, 30.0f * kDeg2Rad), order);
        for (const Vector3f& hint : {Vector3f(10.0004f, 20.0f, 30.0f), Vector3f(370.0f, 20.0f, 30.0f)})
        {
            const math::float3 result = math::closestEuler(q, math::float3(hint.x, hint.y, hint.z), order);
            EXPECT_EQ(ToVector(result), hint);
        }
        // A hint off by more than 0.001° gets the quaternion's own angles, rounded to 0.001° and
        // moved next to the hint.
        const math::float3 result = math::closestEuler(q, math::float3(372.0f, 18.0f, 31.0f), order);
        ExpectVectorNear(ToVector(result), Vector3f(370.0f, 20.0f, 30.0f), 1e-3f);
        const math::float3 other = math::closestEuler(q, math::float3(0.0f, 0.0f, 0.0f), order);
        ExpectVectorNear(ToVector(other), degrees, 1e-3f);
    }
}
} // namespace
