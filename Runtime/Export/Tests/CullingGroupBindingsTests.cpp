#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Export/Camera/CullingGroup.bindings.h"
#include "Runtime/Export/Camera/CullingGroupServices.h"
#include "Runtime/Export/Tests/ExportTestSupport.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/Marshalling/CoreMirrors.h"

namespace
{
using CullingSelfCall = void(ScriptingBackendNativeObjectPtrOpaque*);
using CullingIndexQuery = unsigned char(ScriptingBackendNativeObjectPtrOpaque*, int);
using CullingDistanceQuery = int(ScriptingBackendNativeObjectPtrOpaque*, int);
using CullingQueryCall = int(ScriptingBackendNativeObjectPtrOpaque*, unsigned char, int, int,
                             ScriptingBackendNativeArrayPtrOpaque*, int);
using CullingInitCall = void*(ScriptingBackendNativeObjectPtrOpaque*);
using CullingDistancesCall = void(ScriptingBackendNativeObjectPtrOpaque*, ScriptingBackendNativeArrayPtrOpaque*);
using CullingPointCall = void(ScriptingBackendNativeObjectPtrOpaque*, const Vector3__&);

class FakeCullingGroup : public ICullingGroup
{
public:
    void SetScriptingObject(ScriptingObjectPtr object) override { managed = object.GetBackendPointer(); }
    int QueryIndices(bool, int, int, unsigned* result, unsigned firstIndex, unsigned resultSize) override
    {
        queriedSize = resultSize;
        for (unsigned i = 0; i < resultSize; ++i)
            result[i] = firstIndex + i;
        return int(resultSize);
    }
    bool IsVisible(int index) override { return index % 2 == 0; }
    int GetDistance(int index) override { return index * 10; }
    void SetBoundingDistances(const float* values, size_t count) override { distances.assign(values, values + count); }
    void SetDistanceReferencePoint(const Vector3f& point) override { reference = point; }
    int GetBoundingSphereCount() override { return spheres; }

    NatrunObject* managed = nullptr;
    int spheres = 3;
    unsigned queriedSize = 99;
    std::vector<float> distances;
    Vector3f reference;
};

class FakeCullingSystem : public ICullingSystem
{
public:
    ICullingGroup* CreateCullingGroup() override
    {
        groups.push_back(std::make_unique<FakeCullingGroup>());
        return groups.back().get();
    }
    void DestroyCullingGroup(ICullingGroup* group) override { destroyed.push_back(group); }

    std::vector<std::unique_ptr<FakeCullingGroup>> groups;
    std::vector<ICullingGroup*> destroyed;
};

class CullingGroupBindingsTest : public ExportBindingsTest
{
protected:
    void TearDown() override
    {
        SetICullingSystem(nullptr);
        ExportBindingsTest::TearDown();
    }

    // A managed culling group owning the native one.
    static NatrunObject* ManagedGroup(ICullingGroup* group)
    {
        ScriptingObjectPtr managed = scripting_object_new(CoreClass("CullingGroup"));
        std::memcpy(reinterpret_cast<char*>(managed.GetBackendPointer()) + scripting_object_header_size(), &group,
                    sizeof(group));
        return managed.GetBackendPointer();
    }

    FakeCullingSystem system;
    FakeCullingGroup group;
};

TEST_F(CullingGroupBindingsTest, CreatingAGroupNeedsTheCullingSystem)
{
    NatrunObject* managed = scripting_object_new(CoreClass("CullingGroup")).GetBackendPointer();
    auto init = InternalCall<CullingInitCall>("OxlenEngine.CullingGroup::Init");
    EXPECT_EQ(RunScript([&] { init(managed); }), "System.InvalidOperationException: CullingGroup is not available: "
                                                 "its subsystem is not part of this runtime yet.");
    SetICullingSystem(&system);
    void* created = nullptr;
    EXPECT_EQ(RunScript([&] { created = init(managed); }), "");
    ASSERT_EQ(system.groups.size(), 1u);
    EXPECT_EQ(created, static_cast<ICullingGroup*>(system.groups[0].get()));
    EXPECT_EQ(system.groups[0]->managed, managed);
    auto dispose = InternalCall<CullingSelfCall>("OxlenEngine.CullingGroup::DisposeInternal");
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      dispose(ManagedGroup(nullptr));
                      dispose(ManagedGroup(system.groups[0].get()));
                  }),
              "");
    EXPECT_EQ(system.destroyed, std::vector<ICullingGroup*>{system.groups[0].get()}) << "a null group is ignored";
}

TEST_F(CullingGroupBindingsTest, SphereIndicesOutsideTheGroupAreRefused)
{
    NatrunObject* self = ManagedGroup(&group);
    auto isVisible = InternalCall<CullingIndexQuery>("OxlenEngine.CullingGroup::IsVisible");
    auto distance = InternalCall<CullingDistanceQuery>("OxlenEngine.CullingGroup::GetDistance");
    for (int index : {-1, 3})
    {
        EXPECT_EQ(RunScript([&] { isVisible(self, index); }),
                  "System.IndexOutOfRangeException: Sphere index is out of range.");
        EXPECT_EQ(RunScript([&] { distance(self, index); }),
                  "System.IndexOutOfRangeException: Sphere index is out of range.");
    }
    bool visible = false;
    int band = 0;
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      visible = isVisible(self, 2);
                      band = distance(self, 2);
                  }),
              "");
    EXPECT_TRUE(visible);
    EXPECT_EQ(band, 20);
}

TEST_F(CullingGroupBindingsTest, QueriesWriteIntoTheResultArray)
{
    NatrunObject* self = ManagedGroup(&group);
    auto query = InternalCall<CullingQueryCall>("OxlenEngine.CullingGroup::QueryIndices");
    int written = -1;
    EXPECT_EQ(RunScript([&] { written = query(self, 1, 0, 0, nullptr, 0); }), "");
    EXPECT_EQ(written, 0);
    EXPECT_EQ(group.queriedSize, 0u) << "a null array has room for nothing";
    ScriptingArrayPtr result = scripting_array_new(GetCommonScriptingClasses().int32, sizeof(int), 2);
    EXPECT_EQ(RunScript([&] { written = query(self, 1, 0, 0, result.GetBackendPointer(), 5); }), "");
    EXPECT_EQ(written, 2);
    EXPECT_EQ(*static_cast<int*>(scripting_array_element_ptr(result, 1, sizeof(int))), 6);
    EXPECT_EQ(RunScript([&] { query(self, 1, 0, 0, result.GetBackendPointer(), -1); }),
              "System.IndexOutOfRangeException: firstIndex must not be negative.");
}

TEST_F(CullingGroupBindingsTest, DistanceSettingsReachTheGroup)
{
    NatrunObject* self = ManagedGroup(&group);
    ScriptingArrayPtr distances = scripting_array_new(GetCommonScriptingClasses().floatSingle, sizeof(float), 2);
    static_cast<float*>(scripting_array_element_ptr(distances, 0, sizeof(float)))[0] = 5.0f;
    static_cast<float*>(scripting_array_element_ptr(distances, 0, sizeof(float)))[1] = 15.0f;
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      InternalCall<CullingDistancesCall>("OxlenEngine.CullingGroup::SetBoundingDistances")(
                          self, distances.GetBackendPointer());
                      InternalCall<CullingPointCall>(
                          "OxlenEngine.CullingGroup::SetDistanceReferencePoint_InternalVector3_Injected")(
                          self, Vector3__{1.0f, 2.0f, 3.0f});
                  }),
              "");
    EXPECT_EQ(group.distances, (std::vector<float>{5.0f, 15.0f}));
    EXPECT_EQ(group.reference.y, 2.0f);
    EXPECT_EQ(
        RunScript(
            [&]
            { InternalCall<CullingDistancesCall>("OxlenEngine.CullingGroup::SetBoundingDistances")(self, nullptr); }),
        "");
    EXPECT_TRUE(group.distances.empty());
}

TEST_F(CullingGroupBindingsTest, AGroupWithoutNativeObjectIsRefusedForItsInstance)
{
    EXPECT_EQ(
        RunScript(
            [&] { InternalCall<CullingIndexQuery>("OxlenEngine.CullingGroup::IsVisible")(ManagedGroup(nullptr), 0); }),
        "System.ArgumentNullException: Value cannot be null.\nParameter name: _oxlen_self");
}

TEST_F(CullingGroupBindingsTest, AFinalizedGroupThatWasNotDisposedIsReported)
{
    LogCapture log;
    log.Expect(LogType_Error, "Culling group was not disposed. You have to call Dispose explicitly from the main "
                              "thread. This will likely result in a crash.");
    InternalCall<CullingSelfCall>("OxlenEngine.CullingGroup::FinalizerFailure")(ManagedGroup(&group));
}
} // namespace
