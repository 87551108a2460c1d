#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/Tests/ExportTestSupport.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/Marshalling/CoreMirrors.h"
#include "Runtime/Transform/RectTransform.h"

namespace
{
using RectSelf = ScriptingBackendNativeObjectPtrOpaque*;
using RectVectorGet = void(RectSelf, Vector2__&);
using RectVectorSet = void(RectSelf, const Vector2__&);
using RectRectGet = void(RectSelf, Rect__&);
using RectObjectGet = RectSelf(RectSelf);
using RectObjectSet = void(RectSelf, RectSelf);
using RectIntGet = int(RectSelf);
using RectIntSet = void(RectSelf, int);
using RectNoArgument = void(RectSelf);

template <typename Call>
Call* RectCall(const char* member)
{
    return InternalCall<Call>((std::string("OxlenEngine.RectTransform::") + member).c_str());
}

class RectTransformBindingsTest : public ExportBindingsTest
{
protected:
    // The rect transforms collect their moved transforms in jobs.
    void SetUp() override
    {
        ExportBindingsTest::SetUp();
        JobSystem::CreateJobSystem();
    }
    void TearDown() override
    {
        ExportBindingsTest::TearDown();
        JobSystem::ShutdownJobThreads();
        JobSystem::DestroyJobSystem();
    }

    UI::RectTransform* MakeRectTransform(const char* name, Transform* parent = nullptr)
    {
        GameObject* gameObject = MakeGameObject(name, true);
        auto* rect = Make<UI::RectTransform>();
        gameObject->AddComponentInternal(rect);
        rect->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        if (parent != nullptr)
            rect->SetParent(parent, kSetParentKeepLocal);
        return rect;
    }

    static CallFamily RectFamily()
    {
        static Vector2__ v{};
        static Rect__ r{};
        CallFamily calls;
        calls.emplace_back("get_rect", [](RectSelf s) { RectCall<RectRectGet>("get_rect_Injected")(s, r); });
        for (const char* name : {"anchorMin", "anchorMax", "anchoredPosition", "sizeDelta", "pivot"})
        {
            const std::string getter = std::string("get_") + name;
            const std::string setter = std::string("set_") + name;
            calls.emplace_back(getter,
                               [getter](RectSelf s) { RectCall<RectVectorGet>((getter + "_Injected").c_str())(s, v); });
            calls.emplace_back(setter,
                               [setter](RectSelf s) { RectCall<RectVectorSet>((setter + "_Injected").c_str())(s, v); });
        }
        calls.emplace_back("get_drivenByObject", [](RectSelf s) { RectCall<RectObjectGet>("get_drivenByObject")(s); });
        calls.emplace_back("set_drivenByObject",
                           [](RectSelf s) { RectCall<RectObjectSet>("set_drivenByObject")(s, nullptr); });
        calls.emplace_back("get_drivenProperties", [](RectSelf s) { RectCall<RectIntGet>("get_drivenProperties")(s); });
        calls.emplace_back("set_drivenProperties",
                           [](RectSelf s) { RectCall<RectIntSet>("set_drivenProperties")(s, 3); });
        calls.emplace_back("ForceUpdateRectTransforms",
                           [](RectSelf s) { RectCall<RectNoArgument>("ForceUpdateRectTransforms")(s); });
        return calls;
    }
};

TEST_F(RectTransformBindingsTest, EverySixteenCallsRefuseWorkerThreadsAndDestroyedRects)
{
    UI::RectTransform* rect = MakeRectTransform("Rect");
    RectSelf self = WrapperOf(rect);
    const auto calls = RectFamily();
    ASSERT_EQ(calls.size(), 16u);
    ExpectEachRefusedOffTheMainThread(calls, self);
    DestroyObjectHighLevel(rect->GetGameObjectPtr());
    ExpectEachRaisesNullReference(calls, self);
}

TEST_F(RectTransformBindingsTest, ScriptsLayOutTheRectangleAndSeeMovesAtOnce)
{
    UI::RectTransform* parent = MakeRectTransform("Parent");
    UI::RectTransform* child = MakeRectTransform("Child", parent);
    UI::RectTransform* other = MakeRectTransform("Other", parent);
    RectSelf self = WrapperOf(child);
    Rect__ parentRect{};
    Vector2__ anchored{};
    Vector2__ anchorMin{};
    RectSelf driver = reinterpret_cast<RectSelf>(1);
    int driven = -1;
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      RectCall<RectVectorSet>("set_sizeDelta_Injected")(WrapperOf(parent), {200, 100});
                      RectCall<RectRectGet>("get_rect_Injected")(WrapperOf(parent), parentRect);
                      RectCall<RectVectorSet>("set_anchorMin_Injected")(self, {0, 0});
                      RectCall<RectVectorSet>("set_anchorMax_Injected")(self, {0, 0});
                      RectCall<RectVectorGet>("get_anchorMin_Injected")(self, anchorMin);
                      RectCall<RectObjectSet>("set_drivenByObject")(self, WrapperOf(parent));
                      driver = RectCall<RectObjectGet>("get_drivenByObject")(self);
                      RectCall<RectIntSet>("set_drivenProperties")(self, 7);
                      driven = RectCall<RectIntGet>("get_drivenProperties")(self);
                  }),
              "");
    EXPECT_EQ(std::vector<float>({parentRect.x, parentRect.y, parentRect.width, parentRect.height}),
              std::vector<float>({-100, -50, 200, 100}));
    EXPECT_EQ(anchorMin.x, 0.0F);
    EXPECT_EQ(driver, nullptr) << "nothing drives rect transforms here";
    EXPECT_EQ(driven, 0);

    // The anchor reference point is the parent's lower-left corner (-100, -50).
    child->SetLocalPosition(Vector3f(-70, -20, 0));
    EXPECT_EQ(RunScript([&] { RectCall<RectVectorGet>("get_anchoredPosition_Injected")(self, anchored); }), "");
    EXPECT_EQ(anchored.x, 30.0F);
    EXPECT_EQ(anchored.y, 30.0F);

    other->SetLocalPosition(Vector3f(10, 0, 0));
    EXPECT_EQ(RunScript([&] { RectCall<RectNoArgument>("ForceUpdateRectTransforms")(self); }), "");
    EXPECT_EQ(other->GetAnchoredPosition(), Vector2f(10, 0));
}
} // namespace
