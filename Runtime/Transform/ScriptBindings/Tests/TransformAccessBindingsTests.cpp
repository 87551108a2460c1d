#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/Tests/ExportTestSupport.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/Marshalling/CoreMirrors.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformAccessArray.h"

namespace
{
using AccessVectorGet = void(const TransformAccess&, Vector3__&);
using AccessVectorSet = void(const TransformAccess&, const Vector3__&);
using AccessRotationGet = void(const TransformAccess&, Quaternion__&);
using AccessRotationSet = void(const TransformAccess&, const Quaternion__&);
using AccessBothSet = void(const TransformAccess&, const Vector3__&, const Quaternion__&);
using AccessMatrixGet = void(const TransformAccess&, Matrix4x4__&);
using ArrayCreateCall = void*(int, int);
using ArrayPointerCall = void(void*);
using ArrayAddCall = void(void*, ScriptingBackendNativeObjectPtrOpaque*);
using ArrayIntGet = int(void*);
using ArrayIndexCall = void(void*, int);
using ArrayGetTransformCall = ScriptingBackendNativeObjectPtrOpaque*(void*, int);
using ArraySetTransformCall = void(void*, int, ScriptingBackendNativeObjectPtrOpaque*);
using ArraySetTransformsCall = void(void*, ScriptingBackendNativeArrayPtrOpaque*);
using ArrayPointerGet = const void*(void*);

template <typename Call>
Call* AccessCall(const char* member)
{
    return InternalCall<Call>((std::string("OxlenEngine.Jobs.TransformAccess::") + member).c_str());
}
template <typename Call>
Call* ArrayCall(const char* member)
{
    return InternalCall<Call>((std::string("OxlenEngine.Jobs.TransformAccessArray::") + member).c_str());
}

class TransformAccessBindingsTest : public ExportBindingsTest
{
protected:
    // A root with a child with a grandchild, none marked changed.
    void MakeChain()
    {
        root = MakePlaced("Root");
        child = MakePlaced("Child", root);
        grandchild = MakePlaced("Grandchild", child);
        root->SetLocalPosition(Vector3f(1, 0, 0));
        root->SetLocalRotation(Quaternionf(0, 0.6F, 0, 0.8F));
        child->SetLocalPosition(Vector3f(0, 2, 0));
        ClearChanged();
    }
    void ClearChanged()
    {
        for (Transform* t : {root, child, grandchild})
            t->SetHasChangedDeprecated(false);
    }
    std::vector<bool> Changed() const
    {
        return {root->GetHasChangedDeprecated(), child->GetHasChangedDeprecated(),
                grandchild->GetHasChangedDeprecated()};
    }

    Transform* root = nullptr;
    Transform* child = nullptr;
    Transform* grandchild = nullptr;
};

TEST_F(TransformAccessBindingsTest, SettersStoreLocalValuesAndMarkTheSubtreeOnlyOnChange)
{
    MakeChain();
    const TransformAccess access = child->GetTransformAccess();
    const struct
    {
        const char* name;
        std::function<void()> same;
        std::function<void()> changed;
    } setters[] = {
        {"SetLocalPosition",
         [&] {
             AccessCall<AccessVectorSet>("SetLocalPosition")(access, {0, 2, 0});
         },
         [&] {
             AccessCall<AccessVectorSet>("SetLocalPosition")(access, {0, 3, 0});
         }},
        {"SetLocalRotation",
         [&] {
             AccessCall<AccessRotationSet>("SetLocalRotation")(access, {0, 0, 0, 1});
         },
         [&] {
             AccessCall<AccessRotationSet>("SetLocalRotation")(access, {0, 0, 1, 0});
         }},
        {"SetLocalScale",
         [&] {
             AccessCall<AccessVectorSet>("SetLocalScale")(access, {1, 1, 1});
         },
         [&] {
             AccessCall<AccessVectorSet>("SetLocalScale")(access, {1, 2, 1});
         }},
        {"SetLocalPositionAndRotation_Internal",
         [&] {
             AccessCall<AccessBothSet>("SetLocalPositionAndRotation_Internal")(access, {0, 2, 0}, {0, 0, 0, 1});
         },
         [&] {
             AccessCall<AccessBothSet>("SetLocalPositionAndRotation_Internal")(access, {0, 2, 5}, {0, 0, 0, 1});
         }},
    };
    for (const auto& setter : setters)
    {
        // Back to the chain's values, unmarked.
        child->SetLocalPosition(Vector3f(0, 2, 0));
        child->SetLocalRotation(Quaternionf::identity);
        child->SetLocalScale(Vector3f(1, 1, 1));
        ClearChanged();
        EXPECT_EQ(RunScript(setter.same), "") << setter.name;
        EXPECT_EQ(Changed(), std::vector<bool>({false, false, false}))
            << setter.name << ": the same value marks nothing";
        EXPECT_EQ(RunScript(setter.changed), "") << setter.name;
        EXPECT_EQ(Changed(), std::vector<bool>({false, true, true})) << setter.name;
    }
    EXPECT_EQ(child->GetLocalScale(), Vector3f(1, 1, 1));
    EXPECT_EQ(child->GetLocalPosition(), Vector3f(0, 2, 5));
}

TEST_F(TransformAccessBindingsTest, WorldValuesGoThroughTheParentsAndAZeroRotationIsTheIdentity)
{
    MakeChain();
    Vector3__ position{};
    Quaternion__ rotation{};
    Matrix4x4__ localToWorld{};
    Matrix4x4__ worldToLocal{};
    EXPECT_EQ(
        RunScript(
            [&]
            {
                AccessCall<AccessVectorSet>("SetPosition")(grandchild->GetTransformAccess(), {4, 5, 6});
                AccessCall<AccessVectorGet>("GetPosition")(grandchild->GetTransformAccess(), position);
                AccessCall<AccessRotationSet>("SetRotation")(child->GetTransformAccess(), {0, 0, 0, 0});
                AccessCall<AccessRotationGet>("GetLocalRotation")(child->GetTransformAccess(), rotation);
                AccessCall<AccessVectorSet>("SetPosition")(root->GetTransformAccess(), {7, 8, 9});
                AccessCall<AccessMatrixGet>("GetLocalToWorldMatrix")(grandchild->GetTransformAccess(), localToWorld);
                AccessCall<AccessMatrixGet>("GetWorldToLocalMatrix")(grandchild->GetTransformAccess(), worldToLocal);
            }),
        "");
    EXPECT_NEAR(position.x, 4.0F, 1e-4F);
    EXPECT_NEAR(position.y, 5.0F, 1e-4F);
    EXPECT_NEAR(position.z, 6.0F, 1e-4F);
    EXPECT_EQ(rotation.w, 1.0F);
    EXPECT_EQ(rotation.x, 0.0F);
    EXPECT_EQ(root->GetLocalPosition(), Vector3f(7, 8, 9)) << "a root's world position is its local one";
    const Matrix4x4f expectedToWorld = grandchild->GetLocalToWorldMatrix();
    const Matrix4x4f expectedToLocal = grandchild->GetWorldToLocalMatrix();
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_FLOAT_EQ(localToWorld.m[i], expectedToWorld.m_Data[i]) << i;
        EXPECT_FLOAT_EQ(worldToLocal.m[i], expectedToLocal.m_Data[i]) << i;
    }
}

TEST_F(TransformAccessBindingsTest, AHandleOfNoHierarchyIsRefused)
{
    Vector3__ position{};
    const std::string refused = RunScript(
        [&] {
            AccessCall<AccessVectorGet>("GetPosition")(TransformAccess{nullptr, 0}, position);
        });
    EXPECT_EQ(refused, "System.NullReferenceException: The TransformAccess does not name a transform in a hierarchy.");
}

TEST_F(TransformAccessBindingsTest, AnArrayHoldsTransformsByUserIndexWithCheckedIndices)
{
    Transform* a = MakePlaced("A");
    Transform* b = MakePlaced("B");
    Transform* c = MakePlaced("C");
    void* array = nullptr;
    int length = 0;
    int capacity = 0;
    ScriptingBackendNativeObjectPtrOpaque* second = nullptr;
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      array = ArrayCall<ArrayCreateCall>("Create")(4, 0);
                      ArrayCall<ArrayAddCall>("Add")(array, WrapperOf(a));
                      ArrayCall<ArrayAddCall>("Add")(array, WrapperOf(b));
                      ArrayCall<ArraySetTransformCall>("SetTransform")(array, 1, WrapperOf(c));
                      second = ArrayCall<ArrayGetTransformCall>("GetTransform")(array, 1);
                      length = ArrayCall<ArrayIntGet>("GetLength")(array);
                      ArrayCall<ArrayIndexCall>("SetCapacity")(array, 8);
                      capacity = ArrayCall<ArrayIntGet>("GetCapacity")(array);
                  }),
              "");
    EXPECT_EQ(second, WrapperOf(c));
    EXPECT_EQ(length, 2);
    EXPECT_EQ(capacity, 8);
    for (int index : {-1, 2})
    {
        const std::string expected = "System.IndexOutOfRangeException: Index (" + std::to_string(index) +
                                     ") is out of range TransformAccessArray.Length (2)";
        EXPECT_EQ(RunScript([&] { ArrayCall<ArrayGetTransformCall>("GetTransform")(array, index); }), expected);
        EXPECT_EQ(RunScript([&] { ArrayCall<ArraySetTransformCall>("SetTransform")(array, index, WrapperOf(b)); }),
                  expected);
        EXPECT_EQ(RunScript([&] { ArrayCall<ArrayIndexCall>("RemoveAtSwapBack")(array, index); }), expected);
    }
    EXPECT_EQ(GetTransformAtUserIndex(*static_cast<TransformAccessArray*>(array), 1), c) << "nothing changed";
    EXPECT_EQ(RunScript([&] { ArrayCall<ArrayIndexCall>("RemoveAtSwapBack")(array, 0); }), "");
    EXPECT_EQ(GetTransformAtUserIndex(*static_cast<TransformAccessArray*>(array), 0), c);

    // The script array's dead and null entries become empty slots.
    ScriptingArrayPtr transforms = scripting_array_new(CoreClass("Transform"), sizeof(void*), 3);
    Scripting::SetScriptingArrayObjectElementImpl(transforms, 0, ScriptingObjectPtr(WrapperOf(b)));
    Scripting::SetScriptingArrayObjectElementImpl(transforms, 2, ScriptingObjectPtr(WrapperOf(a)));
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      ArrayCall<ArraySetTransformsCall>("SetTransforms")(array, transforms.GetBackendPointer());
                      length = ArrayCall<ArrayIntGet>("GetLength")(array);
                  }),
              "");
    EXPECT_EQ(length, 3);
    EXPECT_EQ(GetTransformAtUserIndex(*static_cast<TransformAccessArray*>(array), 0), b);
    EXPECT_EQ(GetTransformAtUserIndex(*static_cast<TransformAccessArray*>(array), 1), nullptr);
    EXPECT_EQ(RunScript([&] { ArrayCall<ArrayPointerCall>("DestroyTransformAccessArray")(array); }), "");
}

TEST_F(TransformAccessBindingsTest, ArrayCallsRefuseWorkerThreadsExceptTheSortedViews)
{
    void* array = CreateTransformAccessArray(2, 0);
    AddTransform(*static_cast<TransformAccessArray*>(array), MakePlaced("A"));
    const CallFamily guarded = {
        {"Create", [](NatrunObject*) { ArrayCall<ArrayCreateCall>("Create")(1, 0); }},
        {"DestroyTransformAccessArray",
         [&](NatrunObject*) { ArrayCall<ArrayPointerCall>("DestroyTransformAccessArray")(array); }},
        {"SetTransforms", [&](NatrunObject*) { ArrayCall<ArraySetTransformsCall>("SetTransforms")(array, nullptr); }},
        {"Add", [&](NatrunObject*) { ArrayCall<ArrayAddCall>("Add")(array, nullptr); }},
        {"RemoveAtSwapBack", [&](NatrunObject*) { ArrayCall<ArrayIndexCall>("RemoveAtSwapBack")(array, 0); }},
        {"GetLength", [&](NatrunObject*) { ArrayCall<ArrayIntGet>("GetLength")(array); }},
        {"GetCapacity", [&](NatrunObject*) { ArrayCall<ArrayIntGet>("GetCapacity")(array); }},
        {"SetCapacity", [&](NatrunObject*) { ArrayCall<ArrayIndexCall>("SetCapacity")(array, 4); }},
        {"GetTransform", [&](NatrunObject*) { ArrayCall<ArrayGetTransformCall>("GetTransform")(array, 0); }},
        {"SetTransform", [&](NatrunObject*) { ArrayCall<ArraySetTransformCall>("SetTransform")(array, 0, nullptr); }},
    };
    ExpectEachRefusedOffTheMainThread(guarded, nullptr);
    EXPECT_EQ(GetTransformsLength(*static_cast<TransformAccessArray*>(array)), 1u) << "nothing changed";
    std::string sortedRefusal;
    std::thread(
        [&]
        {
            ScriptingThreadPtr thread = scripting_thread_attach(scripting_domain_get());
            sortedRefusal = RunScript(
                [&]
                {
                    ArrayCall<ArrayPointerGet>("GetSortedTransformAccess")(array);
                    ArrayCall<ArrayPointerGet>("GetSortedToUserIndex")(array);
                });
            scripting_thread_detach(thread);
        })
        .join();
    EXPECT_EQ(sortedRefusal, "");
    const std::string negative = RunScript([&] { ArrayCall<ArrayCreateCall>("Create")(-1, 0); });
    EXPECT_EQ(negative.rfind("System.ArgumentException: TransformAccessArray capacity (-1) must not be negative", 0),
              0u)
        << negative;
    const std::string missing = RunScript([&] { ArrayCall<ArrayIntGet>("GetLength")(nullptr); });
    EXPECT_EQ(missing.rfind("System.ArgumentNullException: ", 0), 0u) << missing;
    DestroyTransformAccessArray(static_cast<TransformAccessArray*>(array));
}
} // namespace
