#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Export/Geometry/Geometry.bindings.h"
#include "Runtime/Export/Tests/ExportTestSupport.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
using BoundsContainsCall = unsigned char(const AABB&, const Vector3f&);
using BoundsSqrDistanceCall = float(const AABB&, const Vector3f&);
using BoundsRayCall = unsigned char(const Ray&, const AABB&, float*);
using BoundsClosestCall = void(const AABB&, const Vector3f&, Vector3f&);
using TestPlanesCall = unsigned char(ScriptingBackendNativeArrayPtrOpaque*, const AABB&);
using ExtractPlanesCall = void(ScriptingBackendNativeArrayPtrOpaque*, const Matrix4x4f&);
using CalculateBoundsCall = void(ScriptingBackendNativeArrayPtrOpaque*, const Matrix4x4f&, AABB&);

using GeometryBindingsTest = ExportBindingsTest;

const AABB kUnitBox(Vector3f(0, 0, 0), Vector3f(1, 1, 1));

// A managed array of the core module's value type holding the native values.
template <typename T>
NatrunObject* ValueArray(const char* className, const std::vector<T>& values)
{
    ScriptingArrayPtr array =
        scripting_array_new(scripting_class_from_fullname("OxlenEngine.CoreModule.dll", "OxlenEngine", className),
                            sizeof(T), values.size());
    if (!values.empty())
        std::memcpy(scripting_array_element_ptr(array, 0, sizeof(T)), values.data(), values.size() * sizeof(T));
    return array.GetBackendPointer();
}

NatrunObject* PlaneArray(const std::vector<Plane>& planes)
{
    static_assert(sizeof(Plane) == sizeof(Plane__));
    return ValueArray("Plane", planes);
}

NatrunObject* PointArray(const std::vector<Vector3f>& points)
{
    return ValueArray("Vector3", points);
}

Plane PlaneOf(const Vector3f& normal, float d)
{
    Plane plane;
    plane.normal = normal;
    plane.d = d;
    return plane;
}

TEST_F(GeometryBindingsTest, BoundsCallsFromAnyThread)
{
    bool onFace = false;
    float inside = -1, outside = -1, entry = 0;
    bool hit = false;
    Vector3f closest;
    std::string refusal;
    std::thread(
        [&]
        {
            ScriptingThreadPtr thread = scripting_thread_attach(scripting_domain_get());
            refusal = RunScript(
                [&]
                {
                    onFace = InternalCall<BoundsContainsCall>("OxlenEngine.Bounds::Contains_Injected")(
                                 kUnitBox, Vector3f(1, 0, 0)) != 0;
                    inside = InternalCall<BoundsSqrDistanceCall>("OxlenEngine.Bounds::SqrDistance_Injected")(
                        kUnitBox, Vector3f(0.5f, 0, 0));
                    outside = InternalCall<BoundsSqrDistanceCall>("OxlenEngine.Bounds::SqrDistance_Injected")(
                        kUnitBox, Vector3f(3, 0, 0));
                    hit = InternalCall<BoundsRayCall>("OxlenEngine.Bounds::IntersectRayAABB_Injected")(
                              Ray(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), kUnitBox, &entry) != 0;
                    InternalCall<BoundsClosestCall>("OxlenEngine.Bounds::ClosestPoint_Injected")(
                        kUnitBox, Vector3f(5, 0.5f, -7), closest);
                });
            scripting_thread_detach(thread);
        })
        .join();
    EXPECT_EQ(refusal, "");
    EXPECT_TRUE(onFace);
    EXPECT_EQ(inside, 0.0f);
    EXPECT_EQ(outside, 4.0f);
    EXPECT_TRUE(hit);
    EXPECT_LT(entry, 0.0f) << "from inside";
    EXPECT_EQ(closest, Vector3f(1, 0.5f, -1));
}

TEST_F(GeometryBindingsTest, PlaneTests)
{
    bool noPlanes = false, kept = false, culled = true;
    ASSERT_EQ(RunScript(
                  [&]
                  {
                      const auto test =
                          InternalCall<TestPlanesCall>("OxlenEngine.GeometryUtility::TestPlanesAABB_Injected");
                      noPlanes = test(PlaneArray({}), kUnitBox) != 0;
                      kept = test(PlaneArray({PlaneOf(Vector3f(1, 0, 0), 0.5f)}), kUnitBox) != 0;
                      culled = test(PlaneArray({PlaneOf(Vector3f(1, 0, 0), -5)}), kUnitBox) != 0;
                  }),
              "");
    EXPECT_TRUE(noPlanes);
    EXPECT_TRUE(kept);
    EXPECT_FALSE(culled);
}

TEST_F(GeometryBindingsTest, FrustumPlanesAreWrittenIntoTheScriptsArray)
{
    Matrix4x4f ortho;
    ortho.SetOrtho(-1, 1, -1, 1, 1, 3);
    NatrunObject* planes = PlaneArray(std::vector<Plane>(6));
    ASSERT_EQ(RunScript(
                  [&] {
                      InternalCall<ExtractPlanesCall>("OxlenEngine.GeometryUtility::Internal_ExtractPlanes_Injected")(
                          planes, ortho);
                  }),
              "");
    const auto* written = static_cast<const Plane*>(scripting_array_element_ptr(ScriptingArrayPtr(planes), 0, 16));
    EXPECT_NEAR(written[0].normal.x, 1, 1e-6) << "left";
    EXPECT_NEAR(written[0].d, 1, 1e-6);
    EXPECT_NEAR(written[4].normal.z, -1, 1e-6) << "near, looking down -z";
    EXPECT_NEAR(written[5].d, 3, 1e-6) << "far";
}

TEST_F(GeometryBindingsTest, PointBounds)
{
    AABB empty, moved;
    Matrix4x4f translation;
    translation.SetTranslate(Vector3f(10, 0, 0));
    ASSERT_EQ(RunScript(
                  [&]
                  {
                      const auto bounds = InternalCall<CalculateBoundsCall>(
                          "OxlenEngine.GeometryUtility::Internal_CalculateBounds_Injected");
                      bounds(PointArray({}), Matrix4x4f::identity, empty);
                      bounds(PointArray({Vector3f(0, 0, 0), Vector3f(2, 4, -2)}), translation, moved);
                  }),
              "");
    EXPECT_EQ(empty.m_Center, Vector3f(0, 0, 0));
    EXPECT_TRUE(std::isinf(empty.m_Extent.x));
    EXPECT_EQ(moved.m_Center, Vector3f(11, 2, -1));
    EXPECT_EQ(moved.m_Extent, Vector3f(1, 2, 1));
}

TEST_F(GeometryBindingsTest, BadArraysAreRefusedWithoutTouchingMemory)
{
    NatrunObject* shortArray = PlaneArray(std::vector<Plane>(2));
    AABB untouched(Vector3f(7, 7, 7), Vector3f(1, 1, 1));
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[]
         { InternalCall<TestPlanesCall>("OxlenEngine.GeometryUtility::TestPlanesAABB_Injected")(nullptr, kUnitBox); },
         "System.ArgumentNullException"},
        {[]
         {
             InternalCall<ExtractPlanesCall>("OxlenEngine.GeometryUtility::Internal_ExtractPlanes_Injected")(
                 nullptr, Matrix4x4f::identity);
         },
         "System.ArgumentNullException"},
        {[&]
         {
             InternalCall<ExtractPlanesCall>("OxlenEngine.GeometryUtility::Internal_ExtractPlanes_Injected")(
                 shortArray, Matrix4x4f::identity);
         },
         "System.ArgumentException: Planes array must be of length 6."},
        {[&]
         {
             InternalCall<CalculateBoundsCall>("OxlenEngine.GeometryUtility::Internal_CalculateBounds_Injected")(
                 nullptr, Matrix4x4f::identity, untouched);
         },
         "System.ArgumentNullException"},
    };
    for (const auto& [call, refusal] : cases)
    {
        const std::string raised = RunScript(call);
        EXPECT_EQ(raised.rfind(refusal, 0), 0u) << raised;
    }
    EXPECT_EQ(untouched.m_Center, Vector3f(7, 7, 7));
    const auto* planes = static_cast<const Plane*>(scripting_array_element_ptr(ScriptingArrayPtr(shortArray), 0, 16));
    EXPECT_EQ(planes[1].d, 0.0f);
}

TEST_F(GeometryBindingsTest, GeometryUtilityIsMainThreadOnly)
{
    NatrunObject* planes = PlaneArray(std::vector<Plane>(6));
    AABB bounds;
    const CallFamily calls = {
        {"TestPlanesAABB_Injected", [&](NatrunObject*)
         { InternalCall<TestPlanesCall>("OxlenEngine.GeometryUtility::TestPlanesAABB_Injected")(planes, kUnitBox); }},
        {"Internal_ExtractPlanes_Injected",
         [&](NatrunObject*)
         {
             InternalCall<ExtractPlanesCall>("OxlenEngine.GeometryUtility::Internal_ExtractPlanes_Injected")(
                 planes, Matrix4x4f::identity);
         }},
        {"Internal_CalculateBounds_Injected",
         [&](NatrunObject*)
         {
             InternalCall<CalculateBoundsCall>("OxlenEngine.GeometryUtility::Internal_CalculateBounds_Injected")(
                 PointArray({}), Matrix4x4f::identity, bounds);
         }},
    };
    ExpectEachRefusedOffTheMainThread(calls, nullptr);
}
} // namespace
