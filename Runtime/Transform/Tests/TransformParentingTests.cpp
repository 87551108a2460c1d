#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ExecutionRestrictions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/QuaternionRotations.h"
#include "Runtime/Transform/Tests/TransformTestSupport.h"
#include "Runtime/Transform/TransformUtility.h"

using namespace transformtest;

namespace
{
typedef TransformHierarchyChangeDispatch Notices;
typedef std::vector<std::vector<std::string>> NoticeList;

std::vector<std::string> ParentingTestChain(const Transform& transform)
{
    return TransformNames(TransformsInChainOrder(*transform.GetTransformAccess().hierarchy));
}

class TransformParentingTest : public TransformComponentTest
{
protected:
    void SetUp() override
    {
        TransformComponentTest::SetUp();
        RecordHierarchyNotices();
    }
};
} // namespace

TEST_F(TransformParentingTest, KeepingLocalValuesMovesTheWorldPoseWithTheParent)
{
    Transform* parent = MakeTransform("Parent");
    parent->SetLocalPosition(Vector3f(1, 2, 3));
    parent->SetLocalRotation(AngleAxisToQuaternion(90, Vector3f::yAxis));
    parent->SetLocalScale(Vector3f(2, 2, 2));
    Transform* child = MakeTransform("Child");
    child->SetLocalPosition(Vector3f(1, 0, 0));

    EXPECT_TRUE(child->SetParent(parent, kSetParentKeepLocal));
    EXPECT_EQ(child->GetParent(), parent);
    EXPECT_EQ(child->GetLocalPosition(), Vector3f(1, 0, 0));
    ExpectVectorNear(Vector3f(1, 2, 1), child->GetPosition());

    EXPECT_TRUE(SetParent(child, nullptr, false));
    EXPECT_EQ(child->GetParent(), nullptr);
    EXPECT_EQ(child->GetLocalPosition(), Vector3f(1, 0, 0));
    EXPECT_EQ(child->GetPosition(), Vector3f(1, 0, 0));
}

TEST_F(TransformParentingTest, KeepingWorldValuesRecomputesTheLocalOnes)
{
    const struct
    {
        const char* name;
        Vector3f parentEuler, parentScale;
        Vector3f childEuler, childScale;
        bool moveToRoot;
        Vector3f expectedLocalScale;
    } cases[] = {
        {"under a uniformly scaled parent", {0, 0, 0}, {2, 2, 2}, {0, 0, 0}, {1, 1, 1}, false, {0.5f, 0.5f, 0.5f}},
        {"from a uniformly scaled parent to the root", {0, 0, 0}, {2, 2, 2}, {0, 0, 0}, {1, 1, 1}, true, {2, 2, 2}},
        {"under a rotated, stretched parent", {45, 0, 0}, {1, 1, 3}, {0, 0, 0}, {1, 1, 1}, false, {1, 0.5f, 0.5f}},
        {"from a rotated, stretched parent to the root", {45, 45, 0}, {1, 2, 1}, {0, 0, 45}, {1, -2, 1}, true,
         {1.5f, -3, 1}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Transform* parent = MakeTransform("Parent");
        parent->SetLocalEulerAngles(c.parentEuler, math::kOrderZXY);
        parent->SetLocalScale(c.parentScale);
        parent->SetLocalPosition(Vector3f(3, -1, 2));
        Transform* child = MakeTransform("Child", c.moveToRoot ? parent : nullptr);
        child->SetLocalEulerAngles(c.childEuler, math::kOrderZXY);
        child->SetLocalScale(c.childScale);
        child->SetLocalPosition(Vector3f(1, 1, 0));
        Vector3f position;
        Quaternionf rotation;
        child->GetPositionAndRotation(position, rotation);

        EXPECT_TRUE(child->SetParent(c.moveToRoot ? nullptr : parent, kSetParentKeepWorld));

        ExpectVectorNear(position, child->GetPosition(), 1e-4f);
        ExpectSameRotation(rotation, child->GetRotation(), 1e-4f);
        EXPECT_LT(SqrMagnitude(child->GetLocalScale() - c.expectedLocalScale), 1e-10f);
    }
}

TEST_F(TransformParentingTest, WithinAHierarchyTheSubtreeIsRelinkedAfterTheNewParentsLastDescendant)
{
    Transform* root = MakeTransform("R");
    Transform* a = MakeTransform("A", root);
    Transform* a1 = MakeTransform("A1", a);
    MakeTransform("A1x", a1);
    Transform* b = MakeTransform("B", root);
    MakeTransform("B1", b);
    TakeNotices(Notices::kHierarchyInterestParentHierarchy);
    TakeNotices(Notices::kHierarchyInterestChildHierarchy);
    TakeNotices(Notices::kHierarchyInterestTransformAccess);
    TransformHierarchy* hierarchy = root->GetTransformAccess().hierarchy;

    EXPECT_TRUE(a1->SetParent(b, kSetParentKeepLocal));

    EXPECT_EQ(root->GetTransformAccess().hierarchy, hierarchy);
    EXPECT_EQ(ChildNames(*b), (std::vector<std::string>{"B1", "A1"}));
    EXPECT_EQ(ParentingTestChain(*root), (std::vector<std::string>{"R", "A", "B", "B1", "A1", "A1x"}));
    EXPECT_EQ(hierarchy->deepChildCount[a->GetTransformAccess().index], 1u);
    EXPECT_EQ(hierarchy->deepChildCount[b->GetTransformAccess().index], 4u);
    EXPECT_EQ(hierarchy->parentIndices[a1->GetTransformAccess().index], int32_t(b->GetTransformAccess().index));
    EXPECT_EQ(TakeNotices(Notices::kHierarchyInterestParentHierarchy), (NoticeList{{"A1", "A1x"}}));
    EXPECT_EQ(TakeNotices(Notices::kHierarchyInterestTransformAccess), NoticeList{});
    EXPECT_EQ(TakeNotices(Notices::kHierarchyInterestChildHierarchy), (NoticeList{{"A", "R"}, {"B", "R"}}));
}

TEST_F(TransformParentingTest, BetweenHierarchiesTheSubtreeMovesIntoFreeSlotsOfTheGrownStorage)
{
    Transform* from = MakeTransform("From");
    Transform* a = MakeTransform("A", from);
    Transform* a1 = MakeTransform("A1", a);
    Transform* a2 = MakeTransform("A2", a);
    Transform* stay = MakeTransform("Stay", from);
    Transform* to = MakeTransform("To");
    TakeNotices(Notices::kHierarchyInterestParentHierarchy);
    TakeNotices(Notices::kHierarchyInterestTransformAccess);
    TakeNotices(Notices::kHierarchyInterestChildHierarchy);

    EXPECT_TRUE(a->SetParent(to, kSetParentKeepLocal));

    std::vector<int32_t> movedSlots;
    for (Transform* moved : {a, a1, a2})
        movedSlots.push_back(int32_t(moved->GetTransformAccess().index));
    const uint32_t fromCapacity = from->GetHierarchyCapacity();

    EXPECT_TRUE(a->SetParent(to, kSetParentKeepLocal));

    // The new storage grew to twice the count it needed; the old one has the moved run in front of
    // its free slots.
    EXPECT_EQ(to->GetHierarchyCapacity(), 8u);
    EXPECT_EQ(ParentingTestChain(*to), (std::vector<std::string>{"To", "A", "A1", "A2"}));
    EXPECT_EQ(a->GetTransformAccess().hierarchy, to->GetTransformAccess().hierarchy);
    EXPECT_EQ(ParentingTestChain(*from), (std::vector<std::string>{"From", "Stay"}));
    const std::vector<int32_t> freeSlots = FreeChain(*from->GetTransformAccess().hierarchy);
    EXPECT_EQ(freeSlots.size(), fromCapacity - 2);
    EXPECT_EQ(std::vector<int32_t>(freeSlots.begin(), freeSlots.begin() + 3), movedSlots);
    EXPECT_EQ(TakeNotices(Notices::kHierarchyInterestTransformAccess), (NoticeList{{"To"}, {"A", "A1", "A2"}}));
    EXPECT_EQ(TakeNotices(Notices::kHierarchyInterestParentHierarchy), (NoticeList{{"A", "A1", "A2"}}));
    EXPECT_EQ(TakeNotices(Notices::kHierarchyInterestChildHierarchy), (NoticeList{{"From"}, {"To"}}));

    // The next addition takes the freed slots.
    Transform* late = MakeTransform("Late", stay);
    EXPECT_EQ(late->GetTransformAccess().index, uint32_t(freeSlots[0]));
    EXPECT_EQ(from->GetHierarchyCapacity(), fromCapacity);
}

TEST_F(TransformParentingTest, ASubtreeBecomesARootWithStorageOfItsOwnAndARootJoinsAnother)
{
    Transform* root = MakeTransform("R");
    Transform* a = MakeTransform("A", root);
    MakeTransform("A1", a);
    TransformHierarchy* rootHierarchy = root->GetTransformAccess().hierarchy;
    TakeNotices(Notices::kHierarchyInterestTransformAccess);

    EXPECT_TRUE(a->SetParent(nullptr, kSetParentKeepWorld));
    EXPECT_NE(a->GetTransformAccess().hierarchy, rootHierarchy);
    EXPECT_EQ(a->GetTransformAccess().index, 0u);
    EXPECT_EQ(a->GetHierarchyCapacity(), 2u);
    EXPECT_EQ(ParentingTestChain(*a), (std::vector<std::string>{"A", "A1"}));
    EXPECT_EQ(root->GetHierarchyCount(), 1u);
    EXPECT_EQ(root->GetChildrenCount(), 0);
    EXPECT_EQ(TakeNotices(Notices::kHierarchyInterestTransformAccess), (NoticeList{{"A", "A1"}}));

    EXPECT_TRUE(root->SetParent(a, kSetParentKeepWorld));
    EXPECT_EQ(root->GetTransformAccess().hierarchy, a->GetTransformAccess().hierarchy);
    EXPECT_EQ(ParentingTestChain(*a), (std::vector<std::string>{"A", "A1", "R"}));
    EXPECT_EQ(a->GetHierarchyCount(), 3u);
    EXPECT_EQ(root->GetSiblingIndex(), 1);
    // A's storage first grew (its transforms got new handles), then R moved in.
    EXPECT_EQ(TakeNotices(Notices::kHierarchyInterestTransformAccess), (NoticeList{{"A", "A1"}, {"R"}}));
}

TEST_F(TransformParentingTest, MovedTransformsAreMarkedAsWorldAndParentChanges)
{
    const TransformChangeSystemHandle world = RegisterTransformSystem(TransformChangeDispatch::kInterestGlobalTRS);
    const TransformChangeSystemHandle parentChanges = RegisterTransformSystem(TransformChangeDispatch::kInterestParent);
    const TransformChangeSystemHandle local = RegisterTransformSystem(TransformChangeDispatch::kInterestLocalT);
    Transform* parent = MakeTransform("Parent");
    Transform* child = MakeTransform("Child");
    Transform* grandchild = MakeTransform("Grandchild", child);
    const uint64_t systems = Bit(world) | Bit(parentChanges) | Bit(local);
    for (Transform* transform : {parent, child, grandchild})
    {
        const TransformAccess access = transform->GetTransformAccess();
        access.hierarchy->systemChanged[access.index] = 0;
    }

    EXPECT_TRUE(child->SetParent(parent, kSetParentKeepLocal));

    EXPECT_EQ(Changed(*child) & systems, Bit(world) | Bit(parentChanges));
    EXPECT_EQ(Changed(*grandchild) & systems, Bit(world) | Bit(parentChanges));
    EXPECT_EQ(Changed(*parent) & systems, 0u);
    EXPECT_NE(parent->GetTransformAccess().hierarchy->changeDispatchIndex, -1);
}

TEST_F(TransformParentingTest, ReparentingSendsTheParentMessagesInsideTheRestriction)
{
    Transform* oldParent = MakeTransform("Old");
    Transform* newParent = MakeTransform("New");
    Transform* moved = MakeTransform("Moved", oldParent);
    Transform* below = MakeTransform("Below", moved);
    std::vector<int32_t> restrictions;
    for (Transform* transform : {oldParent, newParent, moved, below})
    {
        TransformMessageListener* listener =
            AddTestComponent<TransformMessageListener>(transform->GetGameObject(), transform->GetName());
        listener->onMessage = [&restrictions, moved]
        { restrictions.push_back(GetExecutionRestrictions(moved->GetInstanceID())); };
    }
    g_ComponentEvents.clear();

    EXPECT_TRUE(moved->SetParent(newParent, kSetParentKeepWorld));

    EXPECT_EQ(g_ComponentEvents,
              (std::vector<std::string>{"Moved OnBeforeTransformParentChanged", "Below OnBeforeTransformParentChanged",
                                        "Moved OnTransformParentChanged", "Below OnTransformParentChanged",
                                        "Old OnTransformChildrenChanged", "New OnTransformChildrenChanged"}));
    EXPECT_EQ(restrictions, std::vector<int32_t>(6, kRestrictInSetParent));
    EXPECT_EQ(GetExecutionRestrictions(moved->GetInstanceID()), kNoRestriction);

    // Links only: nothing but the links changes.
    g_ComponentEvents.clear();
    const TransformAccess before = moved->GetTransformAccess();
    EXPECT_TRUE(moved->SetParent(oldParent, kSetParentLinksOnly));
    EXPECT_EQ(moved->GetParent(), oldParent);
    EXPECT_EQ(ChildNames(*oldParent), std::vector<std::string>{"Moved"});
    EXPECT_EQ(moved->GetTransformAccess().hierarchy, before.hierarchy);
    EXPECT_EQ(moved->GetTransformAccess().index, before.index);
    EXPECT_TRUE(g_ComponentEvents.empty());
}

TEST_F(TransformParentingTest, RefusedReparentingChangesNothing)
{
    const struct
    {
        const char* name;
        // Makes the situation and tries; returns whether SetParent succeeded.
        std::function<bool(Transform& child, Transform& parent, Transform& other)> attempt;
        const char* error;
    } cases[] = {
        {"no game object",
         [this](Transform& child, Transform&, Transform&) { return Make<Transform>()->SetParent(&child); },
         "Cannot set Transform parent during initialization or destruction."},
        {"a new parent without a game object",
         [this](Transform& child, Transform&, Transform&) { return child.SetParent(Make<Transform>()); },
         "Cannot set Transform parent during initialization or destruction."},
        {"being destroyed",
         [](Transform& child, Transform&, Transform& other)
         {
             child.GetGameObject().WillDestroyGameObject();
             return child.SetParent(&other);
         },
         "Cannot set the parent of the GameObject 'Child' while it is being destroyed."},
        {"a new parent being destroyed",
         [](Transform& child, Transform&, Transform& other)
         {
             other.GetGameObject().WillDestroyGameObject();
             return child.SetParent(&other);
         },
         "Cannot set the parent of the GameObject 'Child' while its new parent 'Other' is being destroyed"},
        {"the parent deactivating",
         [this](Transform& child, Transform& parent, Transform& other)
         {
             bool result = true;
             AddTestComponent(parent.GetGameObject(), "hook")->onDeactivate = [&] { result = child.SetParent(&other); };
             parent.GetGameObject().Deactivate(kDeactivateNormal);
             return result;
         },
         "Cannot set the parent of the GameObject 'Child' while activating or deactivating the parent GameObject "
         "'Parent'."},
        {"the new parent deactivating",
         [this](Transform& child, Transform&, Transform& other)
         {
             bool result = true;
             AddTestComponent(other.GetGameObject(), "hook")->onDeactivate = [&] { result = child.SetParent(&other); };
             other.GetGameObject().Deactivate(kDeactivateNormal);
             return result;
         },
         "Cannot set the parent of the GameObject 'Child' while activating or deactivating the parent GameObject "
         "'Parent'."},
        {"itself", [](Transform& child, Transform&, Transform&) { return child.SetParent(&child); }, nullptr},
        {"its own descendant",
         [this](Transform& child, Transform& parent, Transform&)
         {
             Transform* grandchild = MakeTransform("Grandchild", &child);
             return parent.SetParent(grandchild);
         },
         nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        if (c.error != nullptr)
            log.Expect(LogType_Error, c.error);
        Transform* parent = MakeTransform("Parent");
        Transform* child = MakeTransform("Child", parent);
        Transform* other = MakeTransform("Other");
        g_ComponentEvents.clear();

        EXPECT_FALSE(c.attempt(*child, *parent, *other));

        EXPECT_EQ(child->GetParent(), parent);
        EXPECT_EQ(ChildNames(*parent), std::vector<std::string>{"Child"});
        EXPECT_EQ(other->GetChildrenCount(), 0);
        EXPECT_EQ(log.Count(LogType_Error), c.error != nullptr ? 1u : 0u);
    }
}

TEST_F(TransformParentingTest, RemovalForDestructionFreesTheSubtreesSlots)
{
    Transform* root = MakeTransform("R");
    Transform* a = MakeTransform("A", root);
    Transform* a1 = MakeTransform("A1", a);
    MakeTransform("B", root);
    AddTestComponent<TransformMessageListener>(root->GetGameObject(), "R");
    g_ComponentEvents.clear();
    TakeNotices(Notices::kHierarchyInterestChildHierarchy);

    a->RemoveFromParent(kRemoveFromParentDestroying);

    EXPECT_FALSE(a->HasHierarchy());
    EXPECT_FALSE(a1->HasHierarchy());
    EXPECT_EQ(ChildNames(*root), std::vector<std::string>{"B"});
    EXPECT_EQ(ParentingTestChain(*root), (std::vector<std::string>{"R", "B"}));
    EXPECT_EQ(FreeChain(*root->GetTransformAccess().hierarchy).size(), 2u);
    EXPECT_EQ(TakeNotices(Notices::kHierarchyInterestDestruction), (NoticeList{{"A", "A1"}}));
    EXPECT_EQ(TakeNotices(Notices::kHierarchyInterestChildHierarchy), NoticeList{{"R"}});
    EXPECT_EQ(g_ComponentEvents, std::vector<std::string>{"R OnTransformChildrenChanged"});

    // A root frees its whole storage, whatever the mode.
    root->RemoveFromParent(kRemoveFromParentUnlinkOnly);
    EXPECT_FALSE(root->HasHierarchy());
}

TEST_F(TransformParentingTest, ARebuildAfterLinksOnlyMovesLeavesOtherTransformsTheirStorage)
{
    Transform* oldRoot = MakeTransform("OldRoot");
    Transform* moved = MakeTransform("Moved", oldRoot);
    Transform* stays = MakeTransform("Stays", oldRoot);
    Transform* newRoot = MakeTransform("NewRoot");
    moved->SetLocalPosition(Vector3f(1, 2, 3));
    TransformHierarchy* oldStorage = oldRoot->GetTransformAccess().hierarchy;

    EXPECT_TRUE(moved->SetParent(newRoot, kSetParentLinksOnly));
    newRoot->RebuildTransformHierarchy();

    EXPECT_EQ(ParentingTestChain(*newRoot), (std::vector<std::string>{"NewRoot", "Moved"}));
    EXPECT_EQ(moved->GetLocalPosition(), Vector3f(1, 2, 3));
    // The old storage still serves the transforms that stayed, and no longer leads to the moved one.
    EXPECT_EQ(oldRoot->GetTransformAccess().hierarchy, oldStorage);
    EXPECT_EQ(stays->GetTransformAccess().hierarchy, oldStorage);
    EXPECT_EQ(oldStorage->transforms[stays->GetTransformAccess().index], stays);
    EXPECT_EQ(ParentingTestChain(*oldRoot), (std::vector<std::string>{"OldRoot", "Stays"}));
    EXPECT_EQ(oldRoot->GetHierarchyCount(), 2u);
    EXPECT_TRUE(stays->SetParent(newRoot, kSetParentKeepWorld));
    EXPECT_EQ(ParentingTestChain(*newRoot), (std::vector<std::string>{"NewRoot", "Moved", "Stays"}));
}
