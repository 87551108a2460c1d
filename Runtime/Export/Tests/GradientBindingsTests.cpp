#include <cmath>
#include <cstring>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "Runtime/Export/Math/Gradient.bindings.h"
#include "Runtime/Export/Tests/ExportTestSupport.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Scripting/ThreadAndSerializationSafeCheck.h"

namespace
{
using GradientInitCall = void*();
using GradientCleanupCall = void(void*);
using GradientEvaluateCall = void(ScriptingBackendNativeObjectPtrOpaque*, float, Color__&);
using GradientGetKeysCall = ScriptingBackendNativeArrayPtrOpaque*(ScriptingBackendNativeObjectPtrOpaque*);
using GradientSetKeysCall = void(ScriptingBackendNativeObjectPtrOpaque*, ScriptingBackendNativeArrayPtrOpaque*);
using GradientSetBothCall = void(ScriptingBackendNativeObjectPtrOpaque*, ScriptingBackendNativeArrayPtrOpaque*,
                                 ScriptingBackendNativeArrayPtrOpaque*);
using GradientEqualsCall = unsigned char(ScriptingBackendNativeObjectPtrOpaque*, void*);

class GradientBindingsTest : public ExportBindingsTest
{
protected:
    // A managed gradient owning a native one made by its Init call.
    NatrunObject* NewManagedGradient()
    {
        NatrunObject* managed = scripting_object_new(CoreClass("Gradient")).GetBackendPointer();
        void* native = InternalCall<GradientInitCall>("OxlenEngine.Gradient::Init")();
        std::memcpy(reinterpret_cast<char*>(managed) + scripting_object_header_size(), &native, sizeof(native));
        m_Natives.push_back(native);
        return managed;
    }
    static Gradient* NativeOf(NatrunObject* managed)
    {
        Gradient* native = nullptr;
        std::memcpy(&native, reinterpret_cast<char*>(managed) + scripting_object_header_size(), sizeof(native));
        return native;
    }
    void TearDown() override
    {
        for (void* native : m_Natives)
            InternalCall<GradientCleanupCall>("OxlenEngine.Gradient::Cleanup")(native);
        ExportBindingsTest::TearDown();
    }

    static NatrunObject* ColorKeys(std::initializer_list<GradientColorKey__> keys)
    {
        NatrunObject* array =
            scripting_array_new(CoreClass("GradientColorKey"), sizeof(GradientColorKey__), keys.size())
                .GetBackendPointer();
        size_t i = 0;
        for (const GradientColorKey__& key : keys)
            static_cast<GradientColorKey__*>(
                scripting_array_element_ptr(ScriptingArrayPtr(array), 0, sizeof(key)))[i++] = key;
        return array;
    }
    static NatrunObject* AlphaKeys(std::initializer_list<GradientAlphaKey__> keys)
    {
        NatrunObject* array =
            scripting_array_new(CoreClass("GradientAlphaKey"), sizeof(GradientAlphaKey__), keys.size())
                .GetBackendPointer();
        size_t i = 0;
        for (const GradientAlphaKey__& key : keys)
            static_cast<GradientAlphaKey__*>(
                scripting_array_element_ptr(ScriptingArrayPtr(array), 0, sizeof(key)))[i++] = key;
        return array;
    }

private:
    std::vector<void*> m_Natives;
};

Color__ EvaluateFromScript(NatrunObject* gradient, float time)
{
    Color__ color{9, 9, 9, 9};
    ScriptCaller::Run(
        [&] { InternalCall<GradientEvaluateCall>("OxlenEngine.Gradient::Evaluate_Injected")(gradient, time, color); });
    return color;
}

TEST_F(GradientBindingsTest, EvaluationClampsTheTimeAndRefusesNaN)
{
    NatrunObject* gradient = NewManagedGradient();
    ASSERT_EQ(RunScript(
                  [&]
                  {
                      InternalCall<GradientSetBothCall>("OxlenEngine.Gradient::SetKeys")(
                          gradient, ColorKeys({{{1, 0, 0, 1}, 0}, {{0, 0, 1, 1}, 1}}), AlphaKeys({{0.5f, 0}, {1, 1}}));
                  }),
              "");
    const Color__ atStart = EvaluateFromScript(gradient, -1);
    EXPECT_EQ(atStart.r, 1.0f);
    EXPECT_EQ(atStart.a, 0.5f);
    const Color__ atEnd = EvaluateFromScript(gradient, 2);
    EXPECT_EQ(atEnd.b, 1.0f);
    EXPECT_EQ(atEnd.a, 1.0f);
    LogCapture log;
    log.Expect(LogType_Error, "Evaluate: time parameter is not a valid number");
    const Color__ nan = EvaluateFromScript(gradient, std::nanf(""));
    EXPECT_EQ(nan.r + nan.g + nan.b + nan.a, 0.0f) << "transparent black";
}

TEST_F(GradientBindingsTest, ColorKeysReadBackWithAlphaOneAndTheirTimes)
{
    NatrunObject* gradient = NewManagedGradient();
    ScriptingArrayPtr colors;
    ScriptingArrayPtr alphas;
    ASSERT_EQ(
        RunScript(
            [&]
            {
                InternalCall<GradientSetKeysCall>("OxlenEngine.Gradient::set_colorKeys")(
                    gradient,
                    ColorKeys({{{0.25f, 0.5f, 0.75f, 0.1f}, 0.0f}, {{1, 1, 1, 0.2f}, 0.5f}, {{0, 0, 0, 0.3f}, 1.0f}}));
                InternalCall<GradientSetKeysCall>("OxlenEngine.Gradient::set_alphaKeys")(
                    gradient, AlphaKeys({{0.0f, 0.0f}, {0.75f, 1.0f}}));
                colors = ScriptingArrayPtr(
                    InternalCall<GradientGetKeysCall>("OxlenEngine.Gradient::get_colorKeys")(gradient));
                alphas = ScriptingArrayPtr(
                    InternalCall<GradientGetKeysCall>("OxlenEngine.Gradient::get_alphaKeys")(gradient));
            }),
        "");
    ASSERT_EQ(scripting_array_length_safe(colors), 3u);
    ASSERT_EQ(scripting_array_length_safe(alphas), 2u);
    const auto* color = static_cast<const GradientColorKey__*>(scripting_array_element_ptr(colors, 0, 20));
    EXPECT_EQ(color[0].color.g, 0.5f);
    EXPECT_EQ(color[0].color.a, 1.0f);
    EXPECT_EQ(color[2].color.a, 1.0f);
    EXPECT_EQ(color[1].time, Gradient::DecodeTime(Gradient::EncodeTime(0.5f)));
    const auto* alpha = static_cast<const GradientAlphaKey__*>(scripting_array_element_ptr(alphas, 0, 8));
    EXPECT_EQ(alpha[1].alpha, 0.75f);
    EXPECT_EQ(alpha[1].time, 1.0f);
}

TEST_F(GradientBindingsTest, RefusedKeyArraysLeaveTheGradientUnchanged)
{
    NatrunObject* gradient = NewManagedGradient();
    const Gradient before = *NativeOf(gradient);
    LogCapture log;
    log.Expect(LogType_Error, "Max number of color keys is 8 (given 9)");
    log.Expect(LogType_Error, "SetKeys: Invalid input AlphaKey array");
    log.Expect(LogType_Error, "SetKeys: Invalid input ColorKey array");
    const GradientColorKey__ red{{1, 0, 0, 1}, 0};
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      InternalCall<GradientSetKeysCall>("OxlenEngine.Gradient::set_colorKeys")(
                          gradient, ColorKeys({red, red, red, red, red, red, red, red, red}));
                      InternalCall<GradientSetBothCall>("OxlenEngine.Gradient::SetKeys")(
                          gradient, ColorKeys({red, red}), nullptr);
                      InternalCall<GradientSetKeysCall>("OxlenEngine.Gradient::set_colorKeys")(gradient, nullptr);
                  }),
              "");
    EXPECT_TRUE(*NativeOf(gradient) == before);
    EXPECT_EQ(log.Count(LogType_Error), 3u);
}

TEST_F(GradientBindingsTest, EqualityComparesTheNativeGradients)
{
    NatrunObject* first = NewManagedGradient();
    NatrunObject* second = NewManagedGradient();
    auto equals = [](NatrunObject* self, void* other)
    {
        unsigned char result = 2;
        ScriptCaller::Run(
            [&] { result = InternalCall<GradientEqualsCall>("OxlenEngine.Gradient::Internal_Equals")(self, other); });
        return int(result);
    };
    EXPECT_EQ(equals(first, NativeOf(first)), 1);
    EXPECT_EQ(equals(first, NativeOf(second)), 1) << "two default gradients";
    EXPECT_EQ(equals(first, nullptr), 0);
    NativeOf(second)->m_Mode = kGradientModeFixed;
    EXPECT_EQ(equals(first, NativeOf(second)), 0);
}

// Gradients are made by their constructor while script data is read, on loading threads too.
TEST_F(GradientBindingsTest, CallsAreServedWhileSerializingAndOffTheMainThread)
{
    NatrunObject* gradient = NewManagedGradient();
    const auto calls = [&]
    {
        void* made = nullptr;
        const std::string message = RunScript(
            [&]
            {
                made = InternalCall<GradientInitCall>("OxlenEngine.Gradient::Init")();
                InternalCall<GradientSetKeysCall>("OxlenEngine.Gradient::set_alphaKeys")(
                    gradient, AlphaKeys({{0.5f, 0}, {0.5f, 1}}));
                InternalCall<GradientGetKeysCall>("OxlenEngine.Gradient::get_colorKeys")(gradient);
            });
        EXPECT_NE(made, nullptr);
        InternalCall<GradientCleanupCall>("OxlenEngine.Gradient::Cleanup")(made);
        return message;
    };
    ThreadAndSerializationSafeCheck::SetSerializationInProgress(true);
    EXPECT_EQ(calls(), "");
    ThreadAndSerializationSafeCheck::SetSerializationInProgress(false);
    std::string offTheMainThread;
    std::thread(
        [&]
        {
            ScriptingThreadPtr thread = scripting_thread_attach(scripting_domain_get());
            offTheMainThread = calls();
            scripting_thread_detach(thread);
        })
        .join();
    EXPECT_EQ(offTheMainThread, "");
    EXPECT_EQ(EvaluateFromScript(gradient, 0).a, 0.5f);
}

TEST_F(GradientBindingsTest, AMissingNativeGradientIsRefusedForTheInstance)
{
    NatrunObject* empty = scripting_object_new(CoreClass("Gradient")).GetBackendPointer();
    for (NatrunObject* self : {empty, static_cast<NatrunObject*>(nullptr)})
    {
        const std::string refusal =
            RunScript([&] { InternalCall<GradientGetKeysCall>("OxlenEngine.Gradient::get_colorKeys")(self); });
        EXPECT_EQ(refusal.rfind("System.ArgumentNullException: ", 0), 0u) << refusal;
        EXPECT_NE(refusal.find("_oxlen_self"), std::string::npos) << refusal;
    }
    InternalCall<GradientCleanupCall>("OxlenEngine.Gradient::Cleanup")(nullptr);
}
} // namespace
