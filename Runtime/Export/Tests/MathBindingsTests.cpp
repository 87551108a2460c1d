#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Export/Math/Mathf.bindings.h"
#include "Runtime/Export/Tests/ExportTestSupport.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

namespace
{
using IntToIntCall = int(int);
using IntToBoolCall = unsigned char(int);
using NoiseCall = float(float, float);
using Noise1DCall = float(float);
using FloatToHalfCall = uint16_t(float);
using HalfToFloatCall = float(uint16_t);
using ParseColorCall = unsigned char(ScriptingBackendNativeStringPtrOpaque*, ColorRGBA32&);
using MatrixToMatrixCall = void(const Matrix4x4f&, Matrix4x4f&);
using MatrixInverse3DCall = unsigned char(const Matrix4x4f&, Matrix4x4f&);
using MatrixLookAtCall = void(const Vector3f&, const Vector3f&, const Vector3f&, Matrix4x4f&);
using QuaternionToQuaternionCall = void(const Quaternionf&, Quaternionf&);
using QuaternionToEulerCall = void(const Quaternionf&, Vector3f&);
using QuaternionLerpCall = void(const Quaternionf&, const Quaternionf&, float, Quaternionf&);
using LookRotationCall = void(const Vector3f&, const Vector3f&, Quaternionf&);
using OrthoNormalize2Call = void(Vector3f&, Vector3f&);

using MathBindingsTest = ExportBindingsTest;

bool AllZero(const Matrix4x4f& m)
{
    for (float value : m.m_Data)
        if (value != 0.0f)
            return false;
    return true;
}

TEST_F(MathBindingsTest, PowersOfTwo)
{
    struct Case
    {
        int value;
        int next;
        int closest;
        bool isPower;
    };
    const Case cases[] = {
        {0, 0, 0, true},
        {-1, 0, 0, false},
        {-5, 0, 0, false},
        {1, 1, 1, true},
        {3, 4, 4, false},
        {5, 8, 4, false},
        {6, 8, 8, false},
        {48, 64, 64, false},
        {96, 128, 128, false},
        {100, 128, 128, false},
        {1 << 30, 1 << 30, 1 << 30, true},
        {(1 << 30) + 1, INT32_MIN, 1 << 30, false},
    };
    for (const Case& c : cases)
    {
        int next = 0, closest = 0;
        bool isPower = false;
        ASSERT_EQ(RunScript(
                      [&]
                      {
                          next = InternalCall<IntToIntCall>("OxlenEngine.Mathf::NextPowerOfTwo")(c.value);
                          closest = InternalCall<IntToIntCall>("OxlenEngine.Mathf::ClosestPowerOfTwo")(c.value);
                          isPower = InternalCall<IntToBoolCall>("OxlenEngine.Mathf::IsPowerOfTwo")(c.value) != 0;
                      }),
                  "");
        EXPECT_EQ(next, c.next) << c.value;
        EXPECT_EQ(closest, c.closest) << c.value;
        EXPECT_EQ(isPower, c.isPower) << c.value;
    }
}

TEST_F(MathBindingsTest, NoiseHalvesAndColoursFromAWorkerThread)
{
    float noise = 0, noise1D = 0, origin = 0, half = 0;
    uint16_t bits = 0;
    ColorRGBA32 parsed, refused;
    bool parsedOk = false, refusedOk = true;
    std::string raised;
    std::thread(
        [&]
        {
            ScriptingThreadPtr thread = scripting_thread_attach(scripting_domain_get());
            raised = RunScript(
                [&]
                {
                    noise = InternalCall<NoiseCall>("OxlenEngine.Mathf::PerlinNoise")(1.3f, 0);
                    noise1D = InternalCall<Noise1DCall>("OxlenEngine.Mathf::PerlinNoise1D")(1.3f);
                    origin = InternalCall<NoiseCall>("OxlenEngine.Mathf::PerlinNoise")(0, 0);
                    bits = InternalCall<FloatToHalfCall>("OxlenEngine.Mathf::FloatToHalf")(1.5f);
                    half = InternalCall<HalfToFloatCall>("OxlenEngine.Mathf::HalfToFloat")(bits);
                    const auto parse = InternalCall<ParseColorCall>("OxlenEngine.ColorUtility::DoTryParseHtmlColor");
                    parsedOk = parse(ManagedString("#FF000080"), parsed) != 0;
                    refusedOk = parse(ManagedString("not a colour"), refused) != 0;
                });
            scripting_thread_detach(thread);
        })
        .join();
    EXPECT_EQ(raised, "");
    EXPECT_EQ(noise, noise1D);
    EXPECT_NEAR(noise, 0.711552f, 1e-5f);
    EXPECT_NEAR(origin, 0.465273f, 1e-5f);
    EXPECT_EQ(bits, 0x3E00);
    EXPECT_EQ(half, 1.5f);
    EXPECT_TRUE(parsedOk);
    EXPECT_EQ(parsed, ColorRGBA32(255, 0, 0, 128));
    EXPECT_FALSE(refusedOk);
    EXPECT_EQ(refused, ColorRGBA32(255, 255, 255, 255)) << "opaque white";
}

TEST_F(MathBindingsTest, SingularMatricesInvertToZero)
{
    Matrix4x4f singular;
    singular.SetScale(Vector3f(1, 0, 1));
    Matrix4x4f full, affine;
    bool affineOk = true;
    ASSERT_EQ(RunScript(
                  [&]
                  {
                      InternalCall<MatrixToMatrixCall>("OxlenEngine.Matrix4x4::Inverse_Injected")(singular, full);
                      affineOk = InternalCall<MatrixInverse3DCall>("OxlenEngine.Matrix4x4::Inverse3DAffine_Injected")(
                                     singular, affine) != 0;
                  }),
              "");
    EXPECT_TRUE(AllZero(full));
    EXPECT_FALSE(affineOk);
    EXPECT_TRUE(AllZero(affine));
}

TEST_F(MathBindingsTest, LookAtPlacesTheRotationAtTheEye)
{
    Matrix4x4f look, degenerate;
    ASSERT_EQ(RunScript(
                  [&]
                  {
                      const auto lookAt = InternalCall<MatrixLookAtCall>("OxlenEngine.Matrix4x4::LookAt_Injected");
                      lookAt(Vector3f(1, 2, 3), Vector3f(1, 2, 10), Vector3f(0, 1, 0), look);
                      lookAt(Vector3f(1, 2, 3), Vector3f(1, 2, 3), Vector3f(0, 1, 0), degenerate);
                  }),
              "");
    EXPECT_EQ(look.GetAxisZ(), Vector3f(0, 0, 1));
    EXPECT_EQ(look.GetPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(look.Get(3, 3), 1.0f);
    EXPECT_EQ(degenerate.GetAxisX(), Vector3f(1, 0, 0)) << "the identity rotation";
    EXPECT_EQ(degenerate.GetPosition(), Vector3f(1, 2, 3));
}

TEST_F(MathBindingsTest, QuaternionConversions)
{
    const Quaternionf unit(0.0f, std::sqrt(0.5f), 0.0f, std::sqrt(0.5f));
    Quaternionf inverse, clamped, unclamped;
    Vector3f zero(9, 9, 9), fromUnit, fromScaled;
    ASSERT_EQ(RunScript(
                  [&]
                  {
                      InternalCall<QuaternionToQuaternionCall>("OxlenEngine.Quaternion::Inverse_Injected")(
                          Quaternionf(1, 2, 3, 4), inverse);
                      const auto toEuler =
                          InternalCall<QuaternionToEulerCall>("OxlenEngine.Quaternion::Internal_ToEulerRad_Injected");
                      toEuler(Quaternionf(0, 0, 0, 0), zero);
                      toEuler(unit, fromUnit);
                      toEuler(unit * 10.0f, fromScaled);
                      InternalCall<QuaternionLerpCall>("OxlenEngine.Quaternion::Lerp_Injected")(Quaternionf::identity,
                                                                                                unit, 2.0f, clamped);
                      InternalCall<QuaternionLerpCall>("OxlenEngine.Quaternion::LerpUnclamped_Injected")(
                          Quaternionf::identity, unit, 1.0f, unclamped);
                  }),
              "");
    EXPECT_EQ(inverse, Quaternionf(-1, -2, -3, 4)) << "the conjugate, not the reciprocal";
    EXPECT_EQ(zero, Vector3f(0, 0, 0));
    EXPECT_NEAR(fromUnit.y, M_PI / 2, 1e-4);
    EXPECT_NEAR(fromScaled.y, fromUnit.y, 1e-5);
    EXPECT_NEAR(clamped.y, unclamped.y, 1e-6) << "t clamped to 1";
}

TEST_F(MathBindingsTest, AZeroLookDirectionIsLoggedAndGivesTheIdentity)
{
    LogCapture log;
    log.Expect(LogType_Log, "Look rotation viewing vector is zero");
    Quaternionf rotation(1, 1, 1, 1);
    Vector3f u(0, 0, 2), v(0, 3, 3);
    ASSERT_EQ(RunScript(
                  [&]
                  {
                      InternalCall<LookRotationCall>("OxlenEngine.Quaternion::LookRotation_Injected")(
                          Vector3f(0, 0, 0), Vector3f(0, 1, 0), rotation);
                      InternalCall<OrthoNormalize2Call>("OxlenEngine.Vector3::OrthoNormalize2")(u, v);
                  }),
              "");
    EXPECT_EQ(rotation, Quaternionf::identity);
    EXPECT_EQ(u, Vector3f(0, 0, 1));
    EXPECT_NEAR(v.y, 1, 1e-6);
    EXPECT_NEAR(v.z, 0, 1e-6);
}
} // namespace
