#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/Tests/ExportTestSupport.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/Marshalling/CoreMirrors.h"
#include "Runtime/Scripting/ScriptingSpan.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Transform/Transform.h"

namespace
{
using TransformSelf = ScriptingBackendNativeObjectPtrOpaque*;
using TransformVectorGet = void(TransformSelf, Vector3__&);
using TransformVectorSet = void(TransformSelf, const Vector3__&);
using TransformRotationGet = void(TransformSelf, Quaternion__&);
using TransformRotationSet = void(TransformSelf, const Quaternion__&);
using TransformMatrixGet = void(TransformSelf, Matrix4x4__&);
using TransformConvertOne = void(TransformSelf, const Vector3__&, Vector3__&);
using TransformConvertMany = void(TransformSelf, ScriptingReadOnlySpan<Vector3f>, ScriptingSpan<Vector3f>);
using TransformObjectGet = TransformSelf(TransformSelf);
using TransformIntGet = int(TransformSelf);
using TransformIntSet = void(TransformSelf, int);
using TransformBoolGet = unsigned char(TransformSelf);
using TransformNoArgument = void(TransformSelf);
using TransformGetChildCall = TransformSelf(TransformSelf, int);
using TransformSetParentCall = unsigned char(TransformSelf, TransformSelf, unsigned char);
using TransformIsChildOfCall = unsigned char(TransformSelf, TransformSelf);
using TransformFindCall = TransformSelf(TransformSelf, ScriptingBackendNativeStringPtrOpaque*, unsigned char);
using TransformEulerGet = void(TransformSelf, int, Vector3__&);
using TransformEulerSet = void(TransformSelf, const Vector3__&, int);

template <typename Call>
Call* TransformCall(const char* member)
{
    return InternalCall<Call>((std::string("OxlenEngine.Transform::") + member).c_str());
}

Vector3f FromMirror(const Vector3__& v)
{
    return Vector3f(v.x, v.y, v.z);
}

class TransformBindingsTest : public ExportBindingsTest
{
protected:
    // Each call of the family made on the wrapper, with throwaway arguments.
    static CallFamily GuardedCalls()
    {
        static Vector3__ v{};
        static Quaternion__ q{0, 0, 0, 1};
        static Matrix4x4__ m{};
        static Vector3f in[1]{};
        static Vector3f out[1]{};
        CallFamily calls;
        for (const char* name : {"get_position_Injected", "get_localPosition_Injected", "get_localScale_Injected",
                                 "get_lossyScale_Injected"})
            calls.emplace_back(name, [name](TransformSelf s) { TransformCall<TransformVectorGet>(name)(s, v); });
        for (const char* name : {"set_position_Injected", "set_localPosition_Injected", "set_localScale_Injected"})
            calls.emplace_back(name, [name](TransformSelf s) { TransformCall<TransformVectorSet>(name)(s, v); });
        for (const char* name : {"get_rotation_Injected", "get_localRotation_Injected"})
            calls.emplace_back(name, [name](TransformSelf s) { TransformCall<TransformRotationGet>(name)(s, q); });
        for (const char* name : {"set_rotation_Injected", "set_localRotation_Injected"})
            calls.emplace_back(name, [name](TransformSelf s) { TransformCall<TransformRotationSet>(name)(s, q); });
        for (const char* name : {"get_worldToLocalMatrix_Injected", "get_localToWorldMatrix_Injected"})
            calls.emplace_back(name, [name](TransformSelf s) { TransformCall<TransformMatrixGet>(name)(s, m); });
        for (const char* name : {"TransformPoint_Injected", "InverseTransformDirection_Injected"})
            calls.emplace_back(name, [name](TransformSelf s) { TransformCall<TransformConvertOne>(name)(s, v, v); });
        for (const char* name : {"TransformPoints", "InverseTransformVectors"})
            calls.emplace_back(name,
                               [name](TransformSelf s) {
                                   TransformCall<TransformConvertMany>(name)(s, {in, 1}, {out, 1});
                               });
        for (const char* name : {"GetParent", "GetRoot"})
            calls.emplace_back(name, [name](TransformSelf s) { TransformCall<TransformObjectGet>(name)(s); });
        for (const char* name : {"get_childCount", "GetSiblingIndex", "internal_getHierarchyCount"})
            calls.emplace_back(name, [name](TransformSelf s) { TransformCall<TransformIntGet>(name)(s); });
        for (const char* name : {"SetSiblingIndex", "internal_setHierarchyCapacity"})
            calls.emplace_back(name, [name](TransformSelf s) { TransformCall<TransformIntSet>(name)(s, 1); });
        for (const char* name : {"DetachChildren", "SetAsFirstSibling"})
            calls.emplace_back(name, [name](TransformSelf s) { TransformCall<TransformNoArgument>(name)(s); });
        calls.emplace_back("get_hasChanged",
                           [](TransformSelf s) { TransformCall<TransformBoolGet>("get_hasChanged")(s); });
        calls.emplace_back("GetChild", [](TransformSelf s) { TransformCall<TransformGetChildCall>("GetChild")(s, 0); });
        calls.emplace_back("IsChildOf",
                           [](TransformSelf s) { TransformCall<TransformIsChildOfCall>("IsChildOf")(s, s); });
        calls.emplace_back("SetParent",
                           [](TransformSelf s) { TransformCall<TransformSetParentCall>("SetParent")(s, nullptr, 1); });
        calls.emplace_back("GetLocalEulerAngles", [](TransformSelf s)
                           { TransformCall<TransformEulerGet>("GetLocalEulerAngles_Injected")(s, 4, v); });
        return calls;
    }
};

TEST_F(TransformBindingsTest, ValuesWrittenByScriptsReadBackThroughTheirGetters)
{
    Transform* parent = MakePlaced("Parent");
    Transform* child = MakePlaced("Child", parent);
    parent->SetLocalScale(Vector3f(2, 2, 2));
    TransformSelf self = WrapperOf(child);
    Vector3__ localPosition{};
    Vector3__ position{};
    Vector3__ lossy{};
    Quaternion__ rotation{};
    Matrix4x4__ localToWorld{};
    Vector3__ point{};
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      TransformCall<TransformVectorSet>("set_localPosition_Injected")(self, {1, 2, 3});
                      TransformCall<TransformRotationSet>("set_localRotation_Injected")(self, {0, 0, 0, 2});
                      TransformCall<TransformVectorGet>("get_localPosition_Injected")(self, localPosition);
                      TransformCall<TransformVectorGet>("get_position_Injected")(self, position);
                      TransformCall<TransformVectorGet>("get_lossyScale_Injected")(self, lossy);
                      TransformCall<TransformRotationGet>("get_rotation_Injected")(self, rotation);
                      TransformCall<TransformMatrixGet>("get_localToWorldMatrix_Injected")(self, localToWorld);
                      TransformCall<TransformConvertOne>("TransformPoint_Injected")(self, {1, 0, 0}, point);
                  }),
              "");
    EXPECT_EQ(FromMirror(localPosition), Vector3f(1, 2, 3));
    EXPECT_EQ(FromMirror(position), Vector3f(2, 4, 6)) << "through the parent's scale";
    EXPECT_EQ(FromMirror(lossy), Vector3f(2, 2, 2));
    EXPECT_EQ(rotation.w, 1.0F) << "stored normalised";
    EXPECT_EQ(localToWorld.m[12], 2.0F);
    EXPECT_EQ(FromMirror(point), child->TransformPoint(Vector3f(1, 0, 0)));
}

TEST_F(TransformBindingsTest, EulerAnglesTakeTheCallersOrderAndRefuseAnUnknownOne)
{
    Transform* transform = MakePlaced("Turned");
    TransformSelf self = WrapperOf(transform);
    Vector3__ euler{};
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      TransformCall<TransformEulerSet>("SetLocalEulerAngles_Injected")(self, {0, 90, 0}, 4);
                      TransformCall<TransformEulerGet>("GetLocalEulerAngles_Injected")(self, 4, euler);
                  }),
              "");
    EXPECT_NEAR(euler.y, 90.0F, 1e-3F);
    const std::string refused = RunScript(
        [&] {
            TransformCall<TransformEulerSet>("SetLocalEulerAngles_Injected")(self, {90, 0, 0}, 6);
        });
    EXPECT_EQ(refused.rfind("System.ArgumentException: Invalid rotation order 6", 0), 0u) << refused;
    EXPECT_NEAR(transform->GetLocalEulerAngles(math::kOrderZXY).y, 90.0F, 1e-3F) << "nothing changed";
}

TEST_F(TransformBindingsTest, ADestroyedOrNullTransformRaisesANullReferenceForEveryGuardedCall)
{
    Transform* transform = MakePlaced("Gone");
    TransformSelf self = WrapperOf(transform);
    DestroyObjectHighLevel(transform->GetGameObjectPtr());
    ExpectEachRaisesNullReference(GuardedCalls(), self);
    ExpectEachRaisesNullReference(GuardedCalls(), nullptr);
}

TEST_F(TransformBindingsTest, ACallFromAWorkerThreadIsRefusedNamingTheMember)
{
    Transform* transform = MakePlaced("Hero");
    TransformSelf self = WrapperOf(transform);
    ExpectEachRefusedOffTheMainThread(GuardedCalls(), self);
    EXPECT_EQ(transform->GetLocalPosition(), Vector3f(0, 0, 0)) << "nothing changed";
}

TEST_F(TransformBindingsTest, TheStubsAnswerWithoutGuardOrInstance)
{
    Transform* transform = MakePlaced("Gone");
    TransformSelf self = WrapperOf(transform);
    DestroyObjectHighLevel(transform->GetGameObjectPtr());
    int order = -1;
    unsigned char nonUniform = 1;
    unsigned char constrained = 1;
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      order = TransformCall<TransformIntGet>("GetRotationOrderInternal")(self);
                      nonUniform = TransformCall<TransformBoolGet>("IsNonUniformScaleTransform")(self);
                      constrained = TransformCall<TransformBoolGet>("IsConstrainProportionsScale")(self);
                      TransformCall<TransformIntSet>("SetRotationOrderInternal")(self, 3);
                      TransformCall<TransformNoArgument>("SendTransformChangedScale")(nullptr);
                      TransformCall<TransformVectorSet>("SetLocalEulerHint_Injected")(self, {1, 1, 1});
                      TransformCall<void(TransformSelf, unsigned char)>("SetConstrainProportionsScale")(self, 1);
                  }),
              "");
    EXPECT_EQ(order, 0);
    EXPECT_EQ(nonUniform, 0);
    EXPECT_EQ(constrained, 0);
}

TEST_F(TransformBindingsTest, GetChildRefusesIndicesOutsideTheChildren)
{
    Transform* parent = MakePlaced("Parent");
    MakePlaced("First", parent);
    Transform* last = MakePlaced("Last", parent);
    TransformSelf self = WrapperOf(parent);
    auto getChild = TransformCall<TransformGetChildCall>("GetChild");
    const std::string outOfBounds = "OxlenEngine.OxlenException: Transform child out of bounds";
    EXPECT_EQ(RunScript([&] { getChild(self, -1); }), outOfBounds);
    EXPECT_EQ(RunScript([&] { getChild(self, 2); }), outOfBounds);
    TransformSelf found = nullptr;
    EXPECT_EQ(RunScript([&] { found = getChild(self, 1); }), "");
    EXPECT_EQ(found, WrapperOf(last));
}

TEST_F(TransformBindingsTest, ParentingSiblingOrderAndRelationsFollowTheScript)
{
    Transform* parent = MakePlaced("Parent");
    Transform* a = MakePlaced("A", parent);
    Transform* b = MakePlaced("B", parent);
    Transform* c = MakePlaced("C", parent);
    Transform* gone = MakePlaced("Gone");
    TransformSelf goneWrapper = WrapperOf(gone);
    DestroyObjectHighLevel(gone->GetGameObjectPtr());
    int siblingIndex = -1;
    unsigned char isChild = 0;
    unsigned char unparented = 0;
    TransformSelf found = nullptr;
    TransformSelf root = nullptr;
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      TransformCall<TransformNoArgument>("SetAsLastSibling")(WrapperOf(a));
                      siblingIndex = TransformCall<TransformIntGet>("GetSiblingIndex")(WrapperOf(a));
                      isChild = TransformCall<TransformIsChildOfCall>("IsChildOf")(WrapperOf(b), WrapperOf(parent));
                      root = TransformCall<TransformObjectGet>("GetRoot")(WrapperOf(b));
                      found = TransformCall<TransformFindCall>("FindRelativeTransformWithPath")(WrapperOf(parent),
                                                                                                ManagedString("C"), 0);
                      unparented = TransformCall<TransformSetParentCall>("SetParent")(WrapperOf(c), goneWrapper, 1);
                  }),
              "");
    EXPECT_EQ(siblingIndex, 2) << "the largest index is clamped to the end";
    EXPECT_EQ(&parent->GetChild(2), a);
    EXPECT_EQ(isChild, 1);
    EXPECT_EQ(root, WrapperOf(parent));
    EXPECT_EQ(found, WrapperOf(c));
    EXPECT_EQ(unparented, 1);
    EXPECT_EQ(c->GetParent(), nullptr) << "a destroyed parent is no parent";

    const std::string refused =
        RunScript([&] { TransformCall<TransformIsChildOfCall>("IsChildOf")(WrapperOf(b), goneWrapper); });
    EXPECT_EQ(refused.rfind("System.ArgumentNullException: ", 0), 0u) << refused;
    EXPECT_NE(refused.find("parent"), std::string::npos) << refused;

    EXPECT_EQ(RunScript([&] { TransformCall<TransformNoArgument>("DetachChildren")(WrapperOf(parent)); }), "");
    EXPECT_EQ(parent->GetChildrenCount(), 0);
    EXPECT_EQ(b->GetParent(), nullptr);
}

TEST_F(TransformBindingsTest, ACapacityBelowTheTransformCountIsRaisedToItWithAWarning)
{
    Transform* root = MakePlaced("Root");
    for (const char* name : {"A", "B", "C", "D"})
        MakePlaced(name, root);
    int capacity = 0;
    int count = 0;
    LogCapture log;
    log.Expect(LogType_Warning, "Changing desired transform hierarchy capacity (1) to the current transform count (5)");
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      TransformCall<TransformIntSet>("internal_setHierarchyCapacity")(WrapperOf(root), 1);
                      capacity = TransformCall<TransformIntGet>("internal_getHierarchyCapacity")(WrapperOf(root));
                      count = TransformCall<TransformIntGet>("internal_getHierarchyCount")(WrapperOf(root));
                  }),
              "");
    EXPECT_EQ(capacity, 5);
    EXPECT_EQ(count, 5);
}

TEST_F(TransformBindingsTest, ArrayConversionsWriteOneOutputPerInput)
{
    Transform* parent = MakePlaced("Parent");
    Transform* transform = MakePlaced("Mover", parent);
    parent->SetLocalScale(Vector3f(2, -2, 2));
    transform->SetLocalPosition(Vector3f(1, 2, 3));
    transform->SetLocalRotation(Quaternionf(0, 0.6F, 0, 0.8F));
    const struct
    {
        const char* name;
        Vector3f (Transform::*single)(const Vector3f&) const;
    } conversions[] = {
        {"TransformPoints", &Transform::TransformPoint},
        {"InverseTransformPoints", &Transform::InverseTransformPoint},
        {"TransformDirections", &Transform::TransformDirection},
        {"InverseTransformDirections", &Transform::InverseTransformDirection},
        {"TransformVectors", &Transform::TransformVector},
        {"InverseTransformVectors", &Transform::InverseTransformVector},
    };
    const std::vector<Vector3f> in = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
    for (const auto& conversion : conversions)
    {
        std::vector<Vector3f> out(4, Vector3f(9, 9, 9));
        EXPECT_EQ(RunScript(
                      [&] {
                          TransformCall<TransformConvertMany>(conversion.name)(WrapperOf(transform), {in.data(), 3},
                                                                               {out.data(), 4});
                      }),
                  "")
            << conversion.name;
        for (size_t i = 0; i < in.size(); ++i)
        {
            const Vector3f expected = (transform->*conversion.single)(in[i]);
            EXPECT_NEAR(out[i].x, expected.x, 1e-5F) << conversion.name << " " << i;
            EXPECT_NEAR(out[i].y, expected.y, 1e-5F) << conversion.name << " " << i;
            EXPECT_NEAR(out[i].z, expected.z, 1e-5F) << conversion.name << " " << i;
        }
        EXPECT_EQ(out[3], Vector3f(9, 9, 9)) << "a longer output keeps its rest";
    }
}

TEST_F(TransformBindingsTest, AnOutputShorterThanItsInputIsRefusedBeforeAnythingIsWritten)
{
    Transform* transform = MakePlaced("Mover");
    transform->SetLocalPosition(Vector3f(1, 2, 3));
    const std::vector<Vector3f> in = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
    for (const char* name : {"TransformPoints", "InverseTransformPoints", "TransformDirections",
                             "InverseTransformDirections", "TransformVectors", "InverseTransformVectors"})
    {
        // The view the script passes covers two elements of a longer buffer.
        std::vector<Vector3f> buffer(3, Vector3f(9, 9, 9));
        const std::string refused = RunScript(
            [&] {
                TransformCall<TransformConvertMany>(name)(WrapperOf(transform), {in.data(), 3}, {buffer.data(), 2});
            });
        EXPECT_EQ(refused.rfind("System.ArgumentException: ", 0), 0u) << name << ": " << refused;
        EXPECT_EQ(buffer, std::vector<Vector3f>(3, Vector3f(9, 9, 9))) << name;
        EXPECT_EQ(RunScript(
                      [&] {
                          TransformCall<TransformConvertMany>(name)(WrapperOf(transform), {in.data(), 0}, {nullptr, 0});
                      }),
                  "")
            << "an empty input needs no output";
    }
}
} // namespace
