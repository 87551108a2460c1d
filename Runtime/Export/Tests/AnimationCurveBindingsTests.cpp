#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Export/Math/AnimationCurve.bindings.h"
#include "Runtime/Export/Tests/ExportTestSupport.h"

namespace
{
using CurveSelf = ScriptingBackendNativeObjectPtrOpaque*;
using CurveCreateCall = void*(ScriptingBackendNativeArrayPtrOpaque*);
using CurveDestroyCall = void(void*);
using CurveEqualsCall = unsigned char(CurveSelf, void*);
using CurveEvaluateCall = float(CurveSelf, float);
using CurveAddKeyCall = int(CurveSelf, float, float);
using CurveAddKeyframeCall = int(CurveSelf, const Keyframe__&);
using CurveMoveKeyCall = int(CurveSelf, int, const Keyframe__&);
using CurveIndexCall = void(CurveSelf, int);
using CurveLengthCall = int(CurveSelf);
using CurveSetKeysCall = void(CurveSelf, ScriptingBackendNativeArrayPtrOpaque*);
using CurveGetKeyCall = void(CurveSelf, int, Keyframe__&);
using CurveGetKeysCall = ScriptingBackendNativeArrayPtrOpaque*(CurveSelf);
using CurveSmoothCall = void(CurveSelf, int, float);
using CurveGetModeCall = int(CurveSelf);
using CurveSetModeCall = void(CurveSelf, int);

template <typename Function>
Function* CurveCall(const char* member)
{
    return InternalCall<Function>(("OxlenEngine.AnimationCurve::" + std::string(member)).c_str());
}

Keyframe__ CurveKey(float time, float value)
{
    return Keyframe__{time, value, 0.0f, 0.0f, 0, 1.0f / 3.0f, 1.0f / 3.0f};
}

class AnimationCurveBindingsTest : public ExportBindingsTest
{
protected:
    // A managed curve owning a native one created from the keys (a null array when `keys` is null).
    NatrunObject* NewManagedCurve(const std::vector<Keyframe__>* keys)
    {
        NatrunObject* managed = scripting_object_new(CoreClass("AnimationCurve")).GetBackendPointer();
        void* native = nullptr;
        NatrunObject* array = keys != nullptr ? KeyArray(*keys) : nullptr;
        EXPECT_EQ(RunScript([&] { native = CurveCall<CurveCreateCall>("Internal_Create")(array); }), "");
        std::memcpy(reinterpret_cast<char*>(managed) + scripting_object_header_size(), &native, sizeof(native));
        m_Natives.push_back(native);
        return managed;
    }
    NatrunObject* NewManagedCurve(std::initializer_list<Keyframe__> keys)
    {
        const std::vector<Keyframe__> list(keys);
        return NewManagedCurve(&list);
    }
    static AnimationCurveBindings::Curve* NativeOf(NatrunObject* managed)
    {
        AnimationCurveBindings::Curve* native = nullptr;
        std::memcpy(&native, reinterpret_cast<char*>(managed) + scripting_object_header_size(), sizeof(native));
        return native;
    }
    static NatrunObject* KeyArray(const std::vector<Keyframe__>& keys)
    {
        ScriptingArrayPtr array = scripting_array_new(CoreClass("Keyframe"), sizeof(Keyframe__), keys.size());
        if (!keys.empty())
            std::memcpy(scripting_array_element_ptr(array, 0, sizeof(Keyframe__)), keys.data(),
                        keys.size() * sizeof(Keyframe__));
        return array.GetBackendPointer();
    }
    static std::vector<float> TimesOf(NatrunObject* curve)
    {
        ScriptingArrayPtr keys;
        EXPECT_EQ(RunScript([&] { keys = ScriptingArrayPtr(CurveCall<CurveGetKeysCall>("GetKeys")(curve)); }), "");
        std::vector<float> times;
        const uint32_t count = scripting_array_length_safe(keys);
        for (uint32_t i = 0; i < count; ++i)
            times.push_back(
                static_cast<const Keyframe__*>(scripting_array_element_ptr(keys, i, sizeof(Keyframe__)))->m_Time);
        return times;
    }
    void TearDown() override
    {
        for (void* native : m_Natives)
            CurveCall<CurveDestroyCall>("Internal_Destroy")(native);
        ExportBindingsTest::TearDown();
    }

private:
    std::vector<void*> m_Natives;
};

TEST_F(AnimationCurveBindingsTest, ACurveFromANullArrayIsEmptyAndEvaluatesToZero)
{
    NatrunObject* curve = NewManagedCurve(nullptr);
    int length = -1;
    std::vector<float> values;
    ASSERT_EQ(RunScript(
                  [&]
                  {
                      length = CurveCall<CurveLengthCall>("get_length")(curve);
                      for (float time : {-10.0f, 0.0f, 3.5f})
                          values.push_back(CurveCall<CurveEvaluateCall>("Evaluate")(curve, time));
                  }),
              "");
    EXPECT_EQ(length, 0);
    EXPECT_EQ(values, std::vector<float>(3, 0.0f));
    EXPECT_TRUE(TimesOf(curve).empty());
}

TEST_F(AnimationCurveBindingsTest, SetKeysSortsByTimeDropsNaNAndKeepsEqualTimes)
{
    NatrunObject* curve = NewManagedCurve({});
    const std::vector<Keyframe__> keys = {CurveKey(2, 1), CurveKey(0, 5), CurveKey(1, std::nanf("")), CurveKey(2, 3),
                                          CurveKey(1.5f, 0)};
    ASSERT_EQ(RunScript([&] { CurveCall<CurveSetKeysCall>("SetKeys")(curve, KeyArray(keys)); }), "");
    EXPECT_EQ(TimesOf(curve), (std::vector<float>{0, 1.5f, 2, 2}));
    float atStart = -1;
    ASSERT_EQ(RunScript([&] { atStart = CurveCall<CurveEvaluateCall>("Evaluate")(curve, -1); }), "");
    EXPECT_EQ(atStart, 5.0f) << "clamped before the first key";
}

TEST_F(AnimationCurveBindingsTest, KeysAddedAtATakenTimeAreRefused)
{
    NatrunObject* curve = NewManagedCurve({CurveKey(0, 0), CurveKey(1, 1)});
    int smooth = 0, taken = 0, keyed = 0, keyedTaken = 0, length = 0;
    ASSERT_EQ(RunScript(
                  [&]
                  {
                      smooth = CurveCall<CurveAddKeyCall>("AddKey")(curve, 0.5f, 2);
                      taken = CurveCall<CurveAddKeyCall>("AddKey")(curve, 1, 7);
                      keyed = CurveCall<CurveAddKeyframeCall>("AddKey_Internal_Injected")(curve, CurveKey(3, 1));
                      keyedTaken = CurveCall<CurveAddKeyframeCall>("AddKey_Internal_Injected")(curve, CurveKey(0, 1));
                      length = CurveCall<CurveLengthCall>("get_length")(curve);
                  }),
              "");
    EXPECT_EQ(smooth, 1);
    EXPECT_EQ(taken, -1);
    EXPECT_EQ(keyed, 3);
    EXPECT_EQ(keyedTaken, -1);
    EXPECT_EQ(length, 4);
}

TEST_F(AnimationCurveBindingsTest, IndexedMembersRefuseIndicesOutsideTheKeysNamingTheMember)
{
    NatrunObject* curve = NewManagedCurve({CurveKey(0, 0), CurveKey(1, 1)});
    const std::vector<std::pair<const char*, std::function<void(int)>>> members = {
        {"GetKey",
         [&](int index)
         {
             Keyframe__ key = CurveKey(9, 9);
             CurveCall<CurveGetKeyCall>("GetKey_Injected")(curve, index, key);
         }},
        {"RemoveKey", [&](int index) { CurveCall<CurveIndexCall>("RemoveKey")(curve, index); }},
        {"MoveKey",
         [&](int index) { CurveCall<CurveMoveKeyCall>("MoveKey_Injected")(curve, index, CurveKey(0.5f, 0)); }},
        {"SmoothTangents", [&](int index) { CurveCall<CurveSmoothCall>("SmoothTangents")(curve, index, 0); }},
    };
    for (const auto& [member, call] : members)
        for (int index : {-1, 2})
            EXPECT_EQ(RunScript([&] { call(index); }), "System.IndexOutOfRangeException: " + std::string(member))
                << index;
    EXPECT_EQ(TimesOf(curve), (std::vector<float>{0, 1})) << "nothing changed";

    Keyframe__ key = CurveKey(9, 9);
    RunScript([&] { CurveCall<CurveGetKeyCall>("GetKey_Injected")(curve, 2, key); });
    EXPECT_EQ(key.m_Time, 0.0f);
    EXPECT_EQ(key.m_Value, 0.0f);
    EXPECT_EQ(key.m_InWeight, 1.0f / 3.0f) << "a default key";
}

TEST_F(AnimationCurveBindingsTest, KeyEditsFromScripts)
{
    NatrunObject* curve = NewManagedCurve({CurveKey(0, 0), CurveKey(1, 1), CurveKey(2, 0)});
    int moved = -2;
    Keyframe__ smoothed{};
    ASSERT_EQ(RunScript(
                  [&]
                  {
                      moved = CurveCall<CurveMoveKeyCall>("MoveKey_Injected")(curve, 0, CurveKey(3, 4));
                      CurveCall<CurveIndexCall>("RemoveKey")(curve, 0);
                      CurveCall<CurveSmoothCall>("SmoothTangents")(curve, 0, 0);
                      CurveCall<CurveGetKeyCall>("GetKey_Injected")(curve, 0, smoothed);
                  }),
              "");
    EXPECT_EQ(moved, 2);
    EXPECT_EQ(TimesOf(curve), (std::vector<float>{2, 3}));
    EXPECT_EQ(smoothed.m_OutTangent, 4.0f) << "the chord to the next key";
}

TEST_F(AnimationCurveBindingsTest, WrapModesReadBackAsTheirEngineNames)
{
    NatrunObject* curve = NewManagedCurve({});
    int pre = 0, post = 0;
    ASSERT_EQ(RunScript(
                  [&]
                  {
                      CurveCall<CurveSetModeCall>("set_preWrapMode")(curve, 1);
                      CurveCall<CurveSetModeCall>("set_postWrapMode")(curve, 2);
                      pre = CurveCall<CurveGetModeCall>("get_preWrapMode")(curve);
                      post = CurveCall<CurveGetModeCall>("get_postWrapMode")(curve);
                  }),
              "");
    EXPECT_EQ(pre, 8);
    EXPECT_EQ(post, 2);
}

TEST_F(AnimationCurveBindingsTest, EqualityComparesKeysAndModes)
{
    NatrunObject* first = NewManagedCurve({CurveKey(0, 0), CurveKey(1, 1)});
    NatrunObject* second = NewManagedCurve({CurveKey(0, 0), CurveKey(1, 1)});
    auto equals = [&](NatrunObject* self, void* other)
    {
        unsigned char result = 2;
        ScriptCaller::Run([&] { result = CurveCall<CurveEqualsCall>("Internal_Equals")(self, other); });
        return int(result);
    };
    EXPECT_EQ(equals(first, NativeOf(first)), 1);
    EXPECT_EQ(equals(first, NativeOf(second)), 1);
    EXPECT_EQ(equals(first, nullptr), 0);
    NativeOf(second)->GetKey(1).outWeight = 0.5f;
    EXPECT_EQ(equals(first, NativeOf(second)), 0);
    NativeOf(second)->GetKey(1).outWeight = 1.0f / 3.0f;
    NativeOf(second)->SetPostInfinity(kWrapModeLoop);
    EXPECT_EQ(equals(first, NativeOf(second)), 0);
}

TEST_F(AnimationCurveBindingsTest, AMissingNativeCurveIsRefusedForTheInstanceFromAnyThread)
{
    NatrunObject* empty = scripting_object_new(CoreClass("AnimationCurve")).GetBackendPointer();
    const CallFamily calls = {
        {"Evaluate", [](NatrunObject* self) { CurveCall<CurveEvaluateCall>("Evaluate")(self, 0); }},
        {"get_length", [](NatrunObject* self) { CurveCall<CurveLengthCall>("get_length")(self); }},
        {"SetKeys", [](NatrunObject* self) { CurveCall<CurveSetKeysCall>("SetKeys")(self, nullptr); }},
        {"GetKeys", [](NatrunObject* self) { CurveCall<CurveGetKeysCall>("GetKeys")(self); }},
        {"get_preWrapMode", [](NatrunObject* self) { CurveCall<CurveGetModeCall>("get_preWrapMode")(self); }},
    };
    std::vector<std::string> refusals;
    std::thread(
        [&]
        {
            ScriptingThreadPtr thread = scripting_thread_attach(scripting_domain_get());
            for (NatrunObject* self : {empty, static_cast<NatrunObject*>(nullptr)})
                for (const auto& entry : calls)
                    refusals.push_back(RunScript([&] { entry.second(self); }));
            scripting_thread_detach(thread);
        })
        .join();
    for (const std::string& refusal : refusals)
    {
        EXPECT_EQ(refusal.rfind("System.ArgumentNullException: ", 0), 0u) << refusal;
        EXPECT_NE(refusal.find("_oxlen_self"), std::string::npos) << refusal;
    }
    CurveCall<CurveDestroyCall>("Internal_Destroy")(nullptr);
}

TEST_F(AnimationCurveBindingsTest, AWorkerThreadEvaluatesACurve)
{
    NatrunObject* curve = NewManagedCurve({CurveKey(0, 0), CurveKey(1, 2)});
    float value = -1;
    std::string refusal;
    std::thread(
        [&]
        {
            ScriptingThreadPtr thread = scripting_thread_attach(scripting_domain_get());
            refusal = RunScript([&] { value = CurveCall<CurveEvaluateCall>("Evaluate")(curve, 1); });
            scripting_thread_detach(thread);
        })
        .join();
    EXPECT_EQ(refusal, "");
    EXPECT_EQ(value, 2.0f);
}
} // namespace
