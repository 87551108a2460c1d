// Transform access arrays: slots that follow their transforms, sorting into per-hierarchy job
// blocks, the index maps, and jobs that write transforms through the array.
#include <algorithm>
#include <numeric>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Tests/TransformTestSupport.h"
#include "Runtime/Transform/TransformAccessArray.h"
#include "Runtime/Transform/TransformAccessArrayJobs.h"

using namespace transformtest;

namespace
{
class TransformAccessArrayTest : public TransformComponentTest
{
protected:
    void TearDown() override
    {
        for (TransformAccessArray* array : m_Arrays)
            DestroyTransformAccessArray(array);
        EXPECT_EQ(CountAllTransformAccessArrayEntries(), 0u);
        TransformComponentTest::TearDown();
    }

    TransformAccessArray* MakeArray(const std::vector<Transform*>& transforms, uint32_t capacity = 0,
                                    int32_t jobs = 0)
    {
        TransformAccessArray* array = CreateTransformAccessArray(capacity, jobs);
        m_Arrays.push_back(array);
        SetTransforms(*array, transforms.data(), uint32_t(transforms.size()));
        return array;
    }

    void DestroyArray(TransformAccessArray* array)
    {
        m_Arrays.erase(std::find(m_Arrays.begin(), m_Arrays.end(), array));
        DestroyTransformAccessArray(array);
    }

    // Parents, each a root with `children` children; the children in creation order.
    std::vector<Transform*> MakeFamilies(int parents, int children, std::vector<Transform*>* roots = nullptr)
    {
        std::vector<Transform*> made;
        for (int p = 0; p < parents; ++p)
        {
            Transform* parent = MakeTransform("P");
            if (roots != nullptr)
                roots->push_back(parent);
            for (int c = 0; c < children; ++c)
                made.push_back(MakeTransform("C", parent));
        }
        return made;
    }

    static bool SameHandle(TransformAccess a, TransformAccess b)
    {
        return a.hierarchy == b.hierarchy && a.index == b.index;
    }

    // Every slot holds its transform's current handle (the null handle for none), and the maps
    // are inverse permutations.
    static void ExpectSlotsCurrent(const TransformAccessArray& array)
    {
        std::vector<uint32_t> users(array.sortedToUserIndex, array.sortedToUserIndex + array.length);
        std::sort(users.begin(), users.end());
        std::vector<uint32_t> identity(array.length);
        std::iota(identity.begin(), identity.end(), 0u);
        EXPECT_EQ(users, identity);
        for (uint32_t i = 0; i < array.length; ++i)
        {
            EXPECT_EQ(array.userToSortedIndex[array.sortedToUserIndex[i]], i);
            const Transform* transform = GetTransformAtUserIndex(array, array.sortedToUserIndex[i]);
            const TransformAccess expected = transform != nullptr ? transform->GetTransformAccess() : TransformAccess{};
            EXPECT_TRUE(SameHandle(array.sortedTransformAccess[i], expected)) << "sorted position " << i;
        }
    }

    static bool InArraySystems(const Transform& transform)
    {
        // Any registered array system's bit: the three are set and cleared together.
        for (TransformHierarchyChangeSystemHandle h = 0; h < TransformHierarchyChangeDispatch::kMaxSystems; ++h)
        {
            if (HierarchyDispatch().GetSystemName(h) == "kTransformAccessArrayChangeHandle")
                return HierarchyDispatch().GetSystemInterested(transform.GetTransformAccess(), h);
        }
        return false;
    }

    std::vector<TransformAccessArray*> m_Arrays;
};
} // namespace

TEST_F(TransformAccessArrayTest, SlotsFollowTheirTransformsAndBlocksNeverSplitAHierarchy)
{
    std::vector<Transform*> roots;
    const std::vector<Transform*> children = MakeFamilies(100, 20, &roots);
    TransformAccessArray* array = MakeArray(children);
    PrepareTransformAccessArray(*array);
    ExpectSlotsCurrent(*array);
    EXPECT_EQ(GetDependencyReserveCount(*array), 100u);
    for (size_t b = 1; b < array->jobBlockCount; ++b)
    {
        const BlockRange& range = array->jobBlockRanges[b];
        EXPECT_NE(array->sortedTransformAccess[range.startIndex].hierarchy,
                  array->sortedTransformAccess[range.startIndex - 1].hierarchy);
    }
    EXPECT_LE(array->jobBlockCount, array->maxJobBlockCount);

    for (size_t i = 0; i < children.size(); ++i)
        EXPECT_TRUE(children[i]->SetParent(i % 2 == 0 ? roots[(i / 20 + 1) % 100] : nullptr));
    PrepareTransformAccessArray(*array);
    ExpectSlotsCurrent(*array);
    EXPECT_EQ(GetDependencyReserveCount(*array), 1100u);

    DestroyArray(array);
    EXPECT_EQ(CountAllTransformAccessArrayEntries(), 0u);
    EXPECT_FALSE(InArraySystems(*children[0]));
}

TEST_F(TransformAccessArrayTest, DestroyedTransformsLeaveDeadSlotsThatSortFirst)
{
    const std::vector<Transform*> children = MakeFamilies(1, 300);
    TransformAccessArray* array = MakeArray(children);
    for (size_t i = 0; i < children.size(); i += 3)
        children[i]->RemoveFromParent(kRemoveFromParentDestroying);
    for (size_t i = 0; i < children.size(); i += 3)
        EXPECT_EQ(GetTransformAtUserIndex(*array, uint32_t(i)), nullptr);
    EXPECT_EQ(CountAllTransformAccessArrayEntries(), 200u);

    PrepareTransformAccessArray(*array);
    for (uint32_t i = 0; i < 100; ++i)
        EXPECT_EQ(array->sortedTransformAccess[i].hierarchy, nullptr);
    ASSERT_GE(array->jobBlockCount, 1u);
    EXPECT_EQ(array->jobBlockRanges[0].startIndex, 100u);
    EXPECT_EQ(GetDependencyReserveCount(*array), 1u);
}

TEST_F(TransformAccessArrayTest, ArraysOfNothingHaveNoBlocks)
{
    const std::vector<std::vector<Transform*>> cases{{nullptr, nullptr, nullptr}, {}};
    for (const auto& transforms : cases)
    {
        TransformAccessArray* array = MakeArray(transforms);
        EXPECT_TRUE(array->isDirtyForSorting);
        PrepareTransformAccessArray(*array);
        EXPECT_EQ(GetTransformsLength(*array), transforms.size());
        EXPECT_EQ(array->jobBlockCount, 0u);
        EXPECT_EQ(GetDependencyReserveCount(*array), 0u);
        for (uint32_t i = 0; i < array->length; ++i)
            EXPECT_EQ(GetTransformAtUserIndex(*array, i), nullptr);
    }
    DestroyTransformAccessArray(CreateTransformAccessArray(8, 0));
}

TEST_F(TransformAccessArrayTest, GrowsByDoublingAndRemovesBySwappingTheLastSlotIn)
{
    const std::vector<Transform*> t = MakeFamilies(1, 3);
    TransformAccessArray* array = MakeArray({});
    AddTransform(*array, t[0]);
    EXPECT_EQ(GetTransformsCapacity(*array), 2u);
    AddTransform(*array, t[1]);
    AddTransform(*array, t[2]);
    EXPECT_EQ(GetTransformsCapacity(*array), 6u);
    EXPECT_EQ(CountAllTransformAccessArrayEntries(), 3u);
    PrepareTransformAccessArray(*array);

    // Below the length: ignored.
    SetTransformsCapacity(*array, 2);
    EXPECT_EQ(GetTransformsCapacity(*array), 6u);

    RemoveTransformSwapBack(*array, 1);
    EXPECT_EQ(GetTransformsLength(*array), 2u);
    EXPECT_EQ(GetTransformAtUserIndex(*array, 1), t[2]);
    EXPECT_EQ(CountAllTransformAccessArrayEntries(), 2u);
    ExpectSlotsCurrent(*array);
    RemoveTransformSwapBack(*array, 0);
    EXPECT_EQ(GetTransformAtUserIndex(*array, 0), t[2]);
    ExpectSlotsCurrent(*array);
    RemoveTransformSwapBack(*array, 0);
    EXPECT_EQ(GetTransformsLength(*array), 0u);
    EXPECT_EQ(CountAllTransformAccessArrayEntries(), 0u);
    EXPECT_EQ(GetTransformsCapacity(*array), 6u);
}

TEST_F(TransformAccessArrayTest, LoweringTheCapacityLimitsTheNextBlocks)
{
    const std::vector<Transform*> children = MakeFamilies(64, 2);
    TransformAccessArray* array = MakeArray(children, 4096);
    PrepareTransformAccessArray(*array);
    SetTransformsCapacity(*array, uint32_t(children.size()));
    EXPECT_TRUE(array->isDirtyForSorting);
    PrepareTransformAccessArray(*array);
    EXPECT_LE(array->jobBlockCount, array->maxJobBlockCount);
    EXPECT_GE(array->jobBlockCount, 1u);
    ExpectSlotsCurrent(*array);
}

TEST_F(TransformAccessArrayTest, ATransformInTwoSlotsKeepsItsInterestUntilItLeavesBoth)
{
    Transform* transform = MakeTransform("T");
    TransformAccessArray* array = MakeArray({transform, transform});
    EXPECT_EQ(CountTransformAccessArrayEntries(transform->GetInstanceID()), 2u);
    RemoveTransformSwapBack(*array, 0);
    EXPECT_TRUE(InArraySystems(*transform));
    RemoveTransformSwapBack(*array, 0);
    EXPECT_FALSE(InArraySystems(*transform));
}

TEST_F(TransformAccessArrayTest, AClearedHierarchyIsRepairedIntoTheSlot)
{
    const std::vector<Transform*> children = MakeFamilies(1, 2);
    TransformAccessArray* array = MakeArray(children);
    children[1]->ClearTransformHierarchyAndApplyToSerializedData();
    EXPECT_EQ(GetTransformAtUserIndex(*array, 1), nullptr);
    children[1]->RebuildTransformHierarchy();
    RepairTransformAccessArrayEntriesAfterPrefabMerging();
    EXPECT_EQ(GetTransformAtUserIndex(*array, 1), children[1]);
    EXPECT_TRUE(array->isDirtyForSorting);
    ExpectSlotsCurrent(*array);
}

TEST_F(TransformAccessArrayTest, ASlotWaitingForRepairForgetsItWhenReplaced)
{
    const std::vector<Transform*> children = MakeFamilies(1, 2);
    Transform* other = MakeTransform("Other");
    TransformAccessArray* array = MakeArray(children);
    children[0]->ClearTransformHierarchyAndApplyToSerializedData();
    SetTransformAtUserIndex(*array, 0, other);
    children[0]->RebuildTransformHierarchy();
    RepairTransformAccessArrayEntriesAfterPrefabMerging();
    // The slot keeps its new transform; the old one's repair must not overwrite it.
    EXPECT_EQ(GetTransformAtUserIndex(*array, 0), other);
    DestroyArray(array);
    EXPECT_EQ(CountAllTransformAccessArrayEntries(), 0u);
}

namespace
{
void WriteIndexAsPosition(void*, TransformAccess access)
{
    access.hierarchy->localTransforms[access.index].position = Vector3f(float(access.index), 1, 2);
}
} // namespace

TEST_F(TransformAccessArrayTest, JobsWriteThroughTheArrayAndTheMainThreadWaitsForThem)
{
    std::vector<Transform*> transforms = MakeFamilies(37, 7);
    transforms.insert(transforms.begin() + 5, nullptr);
    TransformAccessArray* array = MakeArray(transforms, 0, 4);
    TransformAccessJobSchedule schedule;
    ScheduleTransformAccessJobs(*array, &WriteIndexAsPosition, nullptr, schedule);
    EXPECT_GT(array->jobBlockCount, 1u);
    for (Transform* transform : transforms)
    {
        if (transform == nullptr)
            continue;
        // Reading waits for the job of the transform's hierarchy.
        EXPECT_EQ(transform->GetLocalPosition(), Vector3f(float(transform->GetTransformAccessNoSync().index), 1, 2));
    }
    // A change of the array waits for the jobs over it first.
    AddTransform(*array, MakeTransform("Late"));
    EXPECT_TRUE(IsFenceDone(schedule.fence));
}
