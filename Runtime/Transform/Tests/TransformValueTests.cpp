#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/QuaternionRotations.h"
#include "Runtime/Transform/Tests/TransformTestSupport.h"
#include "Runtime/Transform/TransformUtility.h"

using namespace transformtest;

namespace
{
typedef TransformChangeDispatch Dispatch;

Quaternionf ValueTestRotation(float degrees, const Vector3f& axis)
{
    return AngleAxisToQuaternion(degrees, axis);
}

// A parent and a child, with one change system for each kind a setter marks.
class TransformSetterTest : public TransformComponentTest
{
protected:
    enum Kind
    {
        LT,
        LR,
        LS,
        GT,
        GR,
        GS,
        kKindCount
    };

    void SetUp() override
    {
        TransformComponentTest::SetUp();
        const Dispatch::InterestType interests[kKindCount] = {Dispatch::kInterestLocalT,  Dispatch::kInterestLocalR,
                                                              Dispatch::kInterestLocalS,  Dispatch::kInterestGlobalT,
                                                              Dispatch::kInterestGlobalR, Dispatch::kInterestGlobalS};
        for (int kind = 0; kind < kKindCount; ++kind)
            m_Systems[kind] = RegisterTransformSystem(interests[kind]);
        m_Parent = MakeTransform("Parent");
        m_Child = MakeTransform("Child", m_Parent);
        ForgetChanges();
    }

    uint64_t Mask(std::initializer_list<Kind> kinds) const
    {
        uint64_t mask = 0;
        for (Kind kind : kinds)
            mask |= Bit(m_Systems[kind]);
        return mask;
    }
    // The kinds' systems only: the has-changed system is not one of them.
    uint64_t Marked(const Transform& transform) const { return Changed(transform) & Mask({LT, LR, LS, GT, GR, GS}); }
    TransformHierarchy& Hierarchy() const { return *m_Parent->GetTransformAccess().hierarchy; }
    bool Queued() const { return Hierarchy().changeDispatchIndex != -1; }

    void ForgetChanges()
    {
        TransformHierarchy& hierarchy = Hierarchy();
        ChangeDispatch().RemoveTransformHierarchy(hierarchy);
        for (uint32_t slot = 0; slot < hierarchy.capacity; ++slot)
            hierarchy.systemChanged[slot] = 0;
        hierarchy.combinedSystemChanged = 0;
    }

    TransformChangeSystemHandle m_Systems[kKindCount];
    Transform* m_Parent = nullptr;
    Transform* m_Child = nullptr;
};
} // namespace

TEST_F(TransformComponentTest, ANewTransformIsAnIdentityRootThatHasChanged)
{
    Transform* transform = MakeTransform("A");

    EXPECT_EQ(transform->GetParent(), nullptr);
    EXPECT_EQ(transform->GetRoot(), transform);
    EXPECT_TRUE(transform->IsSceneRoot());
    EXPECT_EQ(transform->GetLocalPosition(), Vector3f::zero);
    EXPECT_EQ(transform->GetLocalRotation(), Quaternionf::identity);
    EXPECT_EQ(transform->GetLocalScale(), Vector3f::one);
    EXPECT_EQ(transform->GetHierarchyCount(), 1u);
    EXPECT_EQ(transform->GetHierarchyCapacity(), 1u);
    EXPECT_TRUE(transform->GetHasChangedDeprecated());
}

TEST_F(TransformComponentTest, WorldAndLocalValuesConvertBothWays)
{
    struct Level
    {
        Vector3f position;
        Quaternionf rotation;
        Vector3f scale;
    };
    const struct
    {
        const char* name;
        Level parent;
        Level child;
    } cases[] = {
        {"translated", {{1, 2, 3}, Quaternionf::identity, Vector3f::one}, {{0, 1, 0}, Quaternionf::identity, Vector3f::one}},
        {"rotated and uniformly scaled",
         {{-2, 0, 1}, ValueTestRotation(40, Vector3f(1, 2, 3)), {2, 2, 2}},
         {{1, 0, 2}, ValueTestRotation(-70, Vector3f::yAxis), {0.5f, 0.5f, 0.5f}}},
        {"mirrored",
         {{0, 3, 0}, ValueTestRotation(25, Vector3f::zAxis), {-1, 1, 1}},
         {{1, 1, 0}, ValueTestRotation(60, Vector3f(0, 1, 1)), {1, 1, -2}}},
        {"non-uniformly scaled",
         {{0, 0, 0}, ValueTestRotation(10, Vector3f::xAxis), {1, 2, 3}},
         {{2, 0, 0}, Quaternionf::identity, {3, 1, 1}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Transform* parent = MakeTransform("Parent");
        parent->SetLocalPosition(c.parent.position);
        parent->SetLocalRotation(c.parent.rotation);
        parent->SetLocalScale(c.parent.scale);
        Transform* child = MakeTransform("Child", parent);
        child->SetLocalPosition(c.child.position);
        child->SetLocalRotation(c.child.rotation);
        child->SetLocalScale(c.child.scale);
        Transform* grandchild = MakeTransform("Grandchild", child);
        grandchild->SetLocalPosition(Vector3f(0.5f, -1, 2));

        const Matrix4x4f localToWorld = grandchild->GetLocalToWorldMatrix();
        ExpectVectorNear(localToWorld.GetPosition(), grandchild->GetPosition(), 1e-4f);
        Matrix4x4f product;
        MultiplyMatrices4x4(localToWorld, grandchild->GetWorldToLocalMatrix(), product);
        EXPECT_TRUE(CompareApproximately(product, Matrix4x4f::identity, 1e-4f));
        const Matrix4x4f unscaled = grandchild->GetLocalToWorldMatrixNoScale();
        ExpectVectorNear(grandchild->GetPosition(), unscaled.GetPosition(), 1e-4f);
        MultiplyMatrices4x4(unscaled, grandchild->GetWorldToLocalMatrixNoScale(), product);
        EXPECT_TRUE(CompareApproximately(product, Matrix4x4f::identity, 1e-4f));
        EXPECT_EQ(GetTransformDepth(*grandchild), 2);
        EXPECT_TRUE(IsChildOrSameTransform(*grandchild, *parent));
        EXPECT_FALSE(IsChildOrSameTransform(*parent, *grandchild));

        const Vector3f point(0.3f, -2, 1.5f);
        ExpectVectorNear(localToWorld.MultiplyPoint3(point), grandchild->TransformPoint(point), 1e-4f);
        ExpectVectorNear(point, grandchild->InverseTransformPoint(grandchild->TransformPoint(point)), 1e-4f);
        ExpectVectorNear(point, grandchild->InverseTransformVector(grandchild->TransformVector(point)), 1e-4f);
        ExpectVectorNear(point, grandchild->InverseTransformDirection(grandchild->TransformDirection(point)), 1e-4f);
        EXPECT_NEAR(Magnitude(grandchild->TransformDirection(point)), Magnitude(point), 1e-4f);

        // The array forms agree with the single ones, also in place.
        std::vector<Vector3f> points = {point, Vector3f(1, 1, 1), Vector3f::zero};
        grandchild->TransformPoints(points.data(), points.data(), int32_t(points.size()));
        ExpectVectorNear(grandchild->TransformPoint(point), points[0], 1e-4f);
        grandchild->InverseTransformPoints(points.data(), points.data(), int32_t(points.size()));
        ExpectVectorNear(point, points[0], 1e-4f);
        Vector3f out[3];
        grandchild->TransformVectors(points.data(), out, 3);
        ExpectVectorNear(grandchild->TransformVector(points[1]), out[1], 1e-4f);
        grandchild->InverseTransformVectors(out, out, 3);
        ExpectVectorNear(points[1], out[1], 1e-4f);
        grandchild->TransformDirections(points.data(), out, 3);
        ExpectVectorNear(grandchild->TransformDirection(points[0]), out[0], 1e-4f);
        grandchild->InverseTransformDirections(out, out, 3);
        ExpectVectorNear(points[0], out[0], 1e-4f);

        // World setters land on the world values asked for, whatever the parents do.
        const Vector3f position(4, -1, 2);
        const Quaternionf rotation = ValueTestRotation(33, Vector3f(1, -1, 0.5f));
        grandchild->SetPositionAndRotation(position, rotation);
        ExpectVectorNear(position, grandchild->GetPosition(), 1e-4f);
        ExpectSameRotation(rotation, grandchild->GetRotation(), 1e-4f);
        grandchild->SetPosition(Vector3f::zero);
        grandchild->SetRotation(Quaternionf::identity);
        ExpectVectorNear(Vector3f::zero, grandchild->GetPosition(), 1e-4f);
        ExpectSameRotation(Quaternionf::identity, grandchild->GetRotation(), 1e-4f);
        const Vector3f offset(1, 0, 0);
        grandchild->SetPositionWithLocalOffset(position, offset);
        ExpectVectorNear(position, grandchild->TransformPoint(offset), 1e-4f);
    }
}

TEST_F(TransformComponentTest, ParentsScaleAndMirrorTheirChildren)
{
    Transform* scaled = MakeTransform("Scaled");
    scaled->SetLocalScale(Vector3f(2, 2, 2));
    Transform* child = MakeTransform("Child", scaled);
    child->SetLocalPosition(Vector3f(1, 0, 0));
    ExpectVectorNear(Vector3f(2, 0, 0), child->GetPosition());
    ExpectVectorNear(Vector3f(1, 0, 0), child->TransformDirection(Vector3f(1, 0, 0)));
    ExpectVectorNear(Vector3f(2, 0, 0), child->TransformVector(Vector3f(1, 0, 0)));
    ExpectVectorNear(Vector3f(2, 2, 2), child->GetWorldScaleLossy());

    Transform* mirror = MakeTransform("Mirror");
    mirror->SetLocalScale(Vector3f(-1, 1, 1));
    Transform* turned = MakeTransform("Turned", mirror);
    turned->SetLocalRotation(ValueTestRotation(90, Vector3f::yAxis));
    ExpectSameRotation(ValueTestRotation(-90, Vector3f::yAxis), turned->GetRotation());
    Transform* straight = MakeTransform("Straight", mirror);
    ExpectVectorNear(Vector3f(-1, 0, 0), straight->TransformDirection(Vector3f(1, 0, 0)));

    Transform* flat = MakeTransform("Flat");
    flat->SetLocalScale(Vector3f(0, 1, 1));
    Transform* onFlat = MakeTransform("OnFlat", flat);
    const Vector3f local = onFlat->InverseTransformPoint(Vector3f(5, 1, 1));
    EXPECT_EQ(local.x, 0.0f);
    ExpectVectorNear(Vector3f(0, 1, 1), local);
}

TEST_F(TransformSetterTest, EachSetterMarksItsKindsOnTheTransformAndItsDescendants)
{
    const Quaternionf turn = ValueTestRotation(30, Vector3f::yAxis);
    const struct
    {
        const char* name;
        std::function<void(Transform&)> set;
        std::initializer_list<Kind> self;
        std::initializer_list<Kind> descendants;
        bool queues;
        // A relative change changes again when repeated.
        bool relative = false;
    } cases[] = {
        {"SetLocalPosition", [](Transform& t) { t.SetLocalPosition(Vector3f(1, 0, 0)); }, {LT, GT}, {GT}, true},
        {"SetPosition", [](Transform& t) { t.SetPosition(Vector3f(1, 0, 0)); }, {LT, GT}, {GT}, true},
        {"SetPositionWithoutNotification", [](Transform& t) { t.SetPositionWithoutNotification(Vector3f(1, 0, 0)); },
         {LT, GT}, {GT}, false},
        {"SetLocalPositionWithoutNotification",
         [this](Transform& t) { t.SetLocalPositionWithoutNotification(Vector3f(1, 0, 0), Mask({LS})); },
         {LS, LT, GT}, {LS, GT}, false},
        {"SetLocalPositionIgnoringSpecificSystems",
         [this](Transform& t) { t.SetLocalPositionIgnoringSpecificSystems(Vector3f(1, 0, 0), Mask({GT})); }, {LT}, {},
         false},
        {"SetLocalRotation", [&](Transform& t) { t.SetLocalRotation(turn); }, {LR, GR}, {GR, GT}, true},
        {"SetRotation", [&](Transform& t) { t.SetRotation(turn); }, {LR, GR}, {GR, GT}, true},
        {"SetLocalEulerAngles", [](Transform& t) { t.SetLocalEulerAngles(Vector3f(0, 30, 0), math::kOrderZXY); },
         {LR, GR}, {GR, GT}, true},
        {"RotateAround", [](Transform& t) { t.RotateAround(Vector3f::yAxis, 0.5f); }, {LR, GR}, {GR, GT}, true, true},
        {"RotateAroundLocal", [](Transform& t) { t.RotateAroundLocal(Vector3f::yAxis, 0.5f); }, {LR, GR}, {GR, GT},
         true, true},
        {"SetRotationWithoutNotification", [&](Transform& t) { t.SetRotationWithoutNotification(turn); }, {LR, GR},
         {GR, GT}, false},
        {"SetLocalRotationWithoutNotification",
         [&](Transform& t) { t.SetLocalRotationWithoutNotification(turn, Mask({LT})); }, {LT, LR, GR}, {LT, GR, GT},
         false},
        {"SetLocalScale", [](Transform& t) { t.SetLocalScale(Vector3f(2, 2, 2)); }, {LS, GS}, {GS, GR, GT}, true},
        {"SetLocalScaleWithoutNotification",
         [this](Transform& t) { t.SetLocalScaleWithoutNotification(Vector3f(2, 2, 2), Mask({LT})); }, {LT, LS, GS},
         {LT, GS, GR, GT}, false},
        {"SetPositionAndRotation changing the rotation",
         [&](Transform& t) { t.SetPositionAndRotation(Vector3f::zero, turn); }, {LR, GR}, {GR, GT}, true},
        {"SetPositionAndRotation changing the position",
         [](Transform& t) { t.SetPositionAndRotation(Vector3f(1, 0, 0), Quaternionf::identity); }, {LT, GT}, {GT},
         true},
        {"SetLocalPositionAndRotation changing both",
         [&](Transform& t) { t.SetLocalPositionAndRotation(Vector3f(1, 0, 0), turn); }, {LT, GT, LR, GR}, {GT, GR},
         true},
        {"SetPositionAndRotationIgnoringSpecificSystems",
         [&](Transform& t) { t.SetPositionAndRotationIgnoringSpecificSystems(Vector3f(1, 0, 0), turn, Mask({GR})); },
         {LT, GT, LR}, {GT}, true},
        {"SetGlobalMatrixLossy changing the scale",
         [](Transform& t)
         {
             Matrix3x3f scale;
             scale.Scale(Vector3f(3, 3, 3));
             SetGlobalMatrixLossy(t.GetTransformAccess(), Vector3f::zero, Quaternionf::identity, scale);
         },
         {LS, GS}, {GS, GR, GT}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Parent->SetLocalPositionAndRotation(Vector3f::zero, Quaternionf::identity);
        m_Parent->SetLocalScale(Vector3f::one);
        ForgetChanges();

        c.set(*m_Parent);
        EXPECT_EQ(Marked(*m_Parent), Mask(c.self));
        EXPECT_EQ(Marked(*m_Child), Mask(c.descendants));
        EXPECT_EQ(Hierarchy().combinedSystemChanged & Mask({LT, LR, LS, GT, GR, GS}),
                  Mask(c.self) | Mask(c.descendants));
        EXPECT_EQ(Queued(), c.queues);

        if (c.relative)
            continue;
        // The same value again changes nothing, so nothing is marked or queued.
        ForgetChanges();
        c.set(*m_Parent);
        EXPECT_EQ(Marked(*m_Parent), 0u);
        EXPECT_EQ(Marked(*m_Child), 0u);
        EXPECT_FALSE(Queued());
    }
}

TEST_F(TransformSetterTest, ANaNIsAlwaysAChange)
{
    const Vector3f nan(std::numeric_limits<float>::quiet_NaN(), 0, 0);
    for (int i = 0; i < 2; ++i)
    {
        ForgetChanges();
        m_Child->SetLocalPosition(nan);
        EXPECT_EQ(Marked(*m_Child), Mask({LT, GT}));
        EXPECT_TRUE(Queued());
    }
}

TEST_F(TransformSetterTest, RotationsAreStoredNormalised)
{
    m_Child->SetLocalRotation(Quaternionf(0, 0, 0, 0));
    EXPECT_EQ(m_Child->GetLocalRotation(), Quaternionf::identity);
    m_Child->SetLocalRotation(Quaternionf(0, 0, 0, 2));
    EXPECT_EQ(m_Child->GetLocalRotation(), Quaternionf::identity);
    EXPECT_EQ(Marked(*m_Child), 0u);

    m_Child->SetLocalRotation(Quaternionf(1, 1, 1, 1));
    ExpectSameRotation(Quaternionf(0.5f, 0.5f, 0.5f, 0.5f), m_Child->GetLocalRotation());
}

TEST_F(TransformSetterTest, ScaleSettersUpdateTheScaleKind)
{
    m_Parent->SetLocalScale(Vector3f(-1, 1, 1));
    EXPECT_EQ(m_Parent->GetTransformType(), kTransformTypeNonUniformScale | kTransformTypeOddNegativeScale);
    m_Child->SetLocalScale(Vector3f(1, 1, -1));
    EXPECT_EQ(m_Child->GetTransformType(), kTransformTypeNonUniformScale);
}

TEST_F(TransformSetterTest, RotationHelpersTurnTheTransformInPlace)
{
    m_Parent->SetLocalRotation(ValueTestRotation(90, Vector3f::xAxis));
    m_Child->SetLocalPosition(Vector3f(0, 0, 1));
    const Vector3f position = m_Child->GetPosition();
    const Quaternionf before = m_Child->GetRotation();

    m_Child->RotateAround(Vector3f(0, 2, 0), 1.0f);
    ExpectVectorNear(position, m_Child->GetPosition());
    ExpectSameRotation(ValueTestRotation(1.0f * 57.29578f, Vector3f::yAxis) * before, m_Child->GetRotation(), 1e-5f);

    const Quaternionf local = m_Child->GetLocalRotation();
    m_Child->RotateAroundLocal(Vector3f(0, 0, 0.001f), 1.0f);
    EXPECT_EQ(m_Child->GetLocalRotation(), local);
    m_Child->RotateAroundLocal(Vector3f(0, 0, 3), 0.5f);
    ExpectSameRotation(ValueTestRotation(0.5f * 57.29578f, Vector3f::zAxis) * local, m_Child->GetLocalRotation());

    m_Parent->SetLocalRotation(Quaternionf::identity);
    m_Child->SetLocalRotation(Quaternionf::identity);
    Internal_LookAt(m_Child, m_Child->GetPosition(), Vector3f::yAxis);
    EXPECT_EQ(m_Child->GetRotation(), Quaternionf::identity);
    Internal_LookAt(m_Child, m_Child->GetPosition() + Vector3f(3, 0, 0), Vector3f::yAxis);
    ExpectVectorNear(Vector3f(1, 0, 0), m_Child->TransformDirection(Vector3f::zAxis));
    // Looking along the up axis has no look rotation: the z axis is turned onto the direction.
    Internal_LookAt(m_Child, m_Child->GetPosition() + Vector3f(0, 2, 0), Vector3f::yAxis);
    ExpectVectorNear(Vector3f(0, 1, 0), m_Child->TransformDirection(Vector3f::zAxis));
}

TEST_F(TransformSetterTest, EulerAnglesRoundTripInDegrees)
{
    for (int order = math::kOrderXYZ; order <= math::kOrderZYX; ++order)
    {
        SCOPED_TRACE(order);
        m_Child->SetLocalEulerAngles(Vector3f(30, 45, 60), math::RotationOrder(order));
        ExpectVectorNear(Vector3f(30, 45, 60), m_Child->GetLocalEulerAngles(math::RotationOrder(order)), 1e-3f);
    }
}

TEST_F(TransformSetterTest, TheHasChangedFlagIsSetAgainByAParentsChange)
{
    m_Child->SetHasChangedDeprecated(true);
    EXPECT_TRUE(m_Child->GetHasChangedDeprecated());
    m_Child->SetHasChangedDeprecated(false);
    EXPECT_FALSE(m_Child->GetHasChangedDeprecated());
    m_Parent->SetLocalScale(Vector3f(2, 2, 2));
    EXPECT_TRUE(m_Child->GetHasChangedDeprecated());
}

TEST_F(TransformComponentTest, ValueOperationsWithoutStorageDoNothing)
{
    // Never awakened: the transform has its serialized values and no storage.
    Transform* unawakened = Make<Transform>();
    unawakened->Reset();
    // Cleaned up: the storage went with the root's clean-up.
    Transform* root = MakeTransform("Root");
    Transform* cleanedUp = MakeTransform("Child", root);
    root->MainThreadCleanup();

    for (Transform* transform : {unawakened, cleanedUp})
    {
        EXPECT_FALSE(transform->HasHierarchy());
        transform->SetLocalPosition(Vector3f(1, 2, 3));
        transform->SetPosition(Vector3f(1, 2, 3));
        transform->SetLocalRotation(ValueTestRotation(10, Vector3f::xAxis));
        transform->SetPositionAndRotation(Vector3f(1, 2, 3), ValueTestRotation(10, Vector3f::xAxis));
        transform->SetLocalScale(Vector3f(2, 2, 2));
        transform->RotateAround(Vector3f::yAxis, 1.0f);
        transform->RotateAroundLocal(Vector3f::yAxis, 1.0f);
        transform->SetHasChangedDeprecated(true);
        transform->SetHierarchyCapacity(10);
        transform->QueueChanges();

        EXPECT_EQ(transform->GetLocalPosition(), Vector3f::zero);
        EXPECT_EQ(transform->GetLocalRotation(), Quaternionf::identity);
        EXPECT_EQ(transform->GetLocalScale(), Vector3f::one);
        EXPECT_EQ(transform->GetPosition(), Vector3f::zero);
        EXPECT_EQ(transform->GetRotation(), Quaternionf::identity);
        EXPECT_TRUE(transform->GetLocalToWorldMatrix().IsIdentity());
        EXPECT_TRUE(transform->GetWorldToLocalMatrix().IsIdentity());
        EXPECT_EQ(transform->GetWorldScaleLossy(), Vector3f::one);
        EXPECT_EQ(transform->TransformPoint(Vector3f(1, 2, 3)), Vector3f(1, 2, 3));
        EXPECT_EQ(transform->InverseTransformDirection(Vector3f(1, 2, 3)), Vector3f(1, 2, 3));
        Vector3f points[2] = {Vector3f(1, 2, 3), Vector3f(4, 5, 6)};
        Vector3f out[2];
        transform->TransformPoints(points, out, 2);
        EXPECT_EQ(out[1], points[1]);
        EXPECT_FALSE(transform->GetHasChangedDeprecated());
        EXPECT_EQ(transform->GetHierarchyCount(), 0u);
        EXPECT_FALSE(transform->HasHierarchy());
    }
}

TEST_F(TransformComponentTest, AccessWaitsForTheHierarchysPendingJob)
{
    Transform* transform = MakeTransform("A");
    WorkerBlocker blocker(2);
    RecordedTransformJob job;
    job.Schedule(*transform->GetTransformAccessNoSync().hierarchy);

    EXPECT_EQ(transform->GetTransformAccessNoSync().hierarchy->fence.handle, job.fence.handle);
    EXPECT_FALSE(job.ran.load());
    const TransformAccess access = transform->GetTransformAccess();
    EXPECT_TRUE(job.ran.load());
    EXPECT_EQ(access.hierarchy->fence.handle, 0u);
}
