#include <string>

#include <gtest/gtest.h>

#include "Runtime/Export/Tests/ExportTestSupport.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

namespace
{
class GizmosBindingsTest : public ExportBindingsTest
{
protected:
    static CallFamily GizmoCalls();
};

std::string GizmosMember(const char* member)
{
    return std::string("OxlenEngine.Gizmos::") + member;
}

// Each call by its member name, as a script makes it.
ExportBindingsTest::CallFamily GizmosBindingsTest::GizmoCalls()
{
    static const Vector3f point(1, 2, 3);
    static const Vector3f points[2] = {Vector3f(0, 0, 0), Vector3f(1, 1, 1)};
    return {
        {"DrawLine_Injected",
         [](NatrunObject*) {
             InternalCall<void(const Vector3f&, const Vector3f&)>(GizmosMember("DrawLine_Injected").c_str())(point,
                                                                                                             point);
         }},
        {"DrawLineStrip",
         [](NatrunObject*) {
             InternalCall<void(const Vector3f*, int, unsigned char)>(GizmosMember("DrawLineStrip").c_str())(points,
                                                                                                            2, 1);
         }},
        {"DrawWireSphere_Injected",
         [](NatrunObject*) {
             InternalCall<void(const Vector3f&, float)>(GizmosMember("DrawWireSphere_Injected").c_str())(point, 2);
         }},
        {"DrawMesh_Injected",
         [](NatrunObject*)
         {
             InternalCall<void(NatrunObject*, int, const Vector3f&, const Quaternionf&, const Vector3f&)>(
                 GizmosMember("DrawMesh_Injected").c_str())(nullptr, 0, point, Quaternionf::identity, point);
         }},
        {"DrawIcon_Injected",
         [](NatrunObject*)
         {
             InternalCall<void(const Vector3f&, NatrunString*, unsigned char, const ColorRGBAf&)>(
                 GizmosMember("DrawIcon_Injected").c_str())(point, ManagedString("icon"), 1, ColorRGBAf(1, 0, 0));
         }},
        {"DrawFrustum_Injected",
         [](NatrunObject*)
         {
             InternalCall<void(const Vector3f&, float, float, float, float)>(
                 GizmosMember("DrawFrustum_Injected").c_str())(point, 60, 1, 100, 1.5f);
         }},
        {"set_color_Injected",
         [](NatrunObject*) {
             InternalCall<void(const ColorRGBAf&)>(GizmosMember("set_color_Injected").c_str())(ColorRGBAf(1, 0, 0));
         }},
        {"set_matrix_Injected",
         [](NatrunObject*)
         {
             Matrix4x4f scaled = Matrix4x4f::identity;
             scaled.Get(0, 0) = 2;
             InternalCall<void(const Matrix4x4f&)>(GizmosMember("set_matrix_Injected").c_str())(scaled);
         }},
        {"GetGlobalEventQueue",
         [](NatrunObject*)
         { InternalCall<void*()>("OxlenEngine.OxlenEventQueueSystem::GetGlobalEventQueue")(); }},
    };
}

TEST_F(GizmosBindingsTest, DrawingDoesNothingAndReadsBackNothingDrawn)
{
    for (const auto& [name, call] : GizmoCalls())
        EXPECT_EQ(RunScript([&] { call(nullptr); }), "") << name;

    ColorRGBAf color;
    Matrix4x4f matrix;
    matrix.Get(1, 1) = 5;
    NatrunObject* exposure = reinterpret_cast<NatrunObject*>(1);
    float probeSize = -1;
    void* queue = reinterpret_cast<void*>(1);
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      InternalCall<void(ColorRGBAf&)>(GizmosMember("get_color_Injected").c_str())(color);
                      InternalCall<void(Matrix4x4f&)>(GizmosMember("get_matrix_Injected").c_str())(matrix);
                      exposure = InternalCall<NatrunObject*()>(GizmosMember("get_exposure").c_str())();
                      probeSize = InternalCall<float()>(GizmosMember("get_probeSize").c_str())();
                      queue = InternalCall<void*()>("OxlenEngine.OxlenEventQueueSystem::GetGlobalEventQueue")();
                  }),
              "");
    EXPECT_EQ(color, ColorRGBAf(1, 1, 1, 1)) << "white whatever was set";
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(matrix.m_Data[i], Matrix4x4f::identity.m_Data[i]) << i;
    EXPECT_EQ(exposure, nullptr);
    EXPECT_EQ(probeSize, 0.0f);
    EXPECT_EQ(queue, nullptr);
}

TEST_F(GizmosBindingsTest, EveryMemberIsRefusedOffTheMainThread)
{
    ExpectEachRefusedOffTheMainThread(GizmoCalls(), nullptr);
}
} // namespace
