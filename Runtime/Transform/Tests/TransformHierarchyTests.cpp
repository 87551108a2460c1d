#include <algorithm>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Transform/Tests/TransformTestSupport.h"
#include "Runtime/Transform/TransformInternal.h"

using namespace transformtest;

namespace
{
using TransformHierarchyTest = TransformTest;
using TransformHierarchyFenceTest = TransformSingleWorkerTest;

std::vector<int32_t> Sequence(uint32_t count)
{
    std::vector<int32_t> values(count);
    for (uint32_t i = 0; i < count; ++i)
        values[i] = static_cast<int32_t>(i);
    return values;
}

// A tree kept as child lists, the reference the slot operations must mirror.
struct ReferenceTree
{
    std::vector<int32_t> parent;
    std::vector<std::vector<int32_t>> children;
    std::vector<bool> alive;

    int32_t Add(int32_t parentNode)
    {
        parent.push_back(parentNode);
        children.emplace_back();
        alive.push_back(true);
        const int32_t node = static_cast<int32_t>(parent.size()) - 1;
        if (parentNode != -1)
            children[parentNode].push_back(node);
        return node;
    }
    void Detach(int32_t node) { std::erase(children[parent[node]], node); }
    void Kill(int32_t node)
    {
        alive[node] = false;
        for (int32_t child : children[node])
            Kill(child);
    }
    bool IsInSubtree(int32_t node, int32_t root) const
    {
        for (int32_t n = node; n != -1; n = parent[n])
        {
            if (n == root)
                return true;
        }
        return false;
    }
    void PreOrder(int32_t node, std::vector<int32_t>& out) const
    {
        out.push_back(node);
        for (int32_t child : children[node])
            PreOrder(child, out);
    }
    uint32_t Size(int32_t node) const
    {
        uint32_t size = 1;
        for (int32_t child : children[node])
            size += Size(child);
        return size;
    }
};
} // namespace

TEST_F(TransformHierarchyTest, NewHierarchyChainsEverySlotFreeInOrder)
{
    for (uint32_t capacity : {1u, 3u, 8u})
    {
        TransformHierarchy* hierarchy = Adopt(TransformInternal::CreateTransformHierarchy(capacity, kMemTransform));
        EXPECT_EQ(FreeChain(*hierarchy), Sequence(capacity)) << capacity;
        for (uint32_t i = 0; i < capacity; ++i)
        {
            EXPECT_EQ(hierarchy->systemChanged[i], 0u);
            EXPECT_EQ(hierarchy->prevIndices[i], static_cast<int32_t>(i) - 1);
        }
        EXPECT_EQ(hierarchy->nextIndices[capacity - 1], -1);
        EXPECT_EQ(hierarchy->capacity, capacity);
        EXPECT_EQ(hierarchy->changeDispatchIndex, -1);
        EXPECT_EQ(hierarchy->combinedSystemChanged, 0u);
        EXPECT_EQ(hierarchy->combinedSystemInterest, 0u);
        EXPECT_EQ(hierarchy->fence.handle, 0u);
        EXPECT_EQ(hierarchy->memLabel.identifier, kMemTransformId);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(hierarchy->localTransforms) % 16, 0u);
    }
}

TEST_F(TransformHierarchyTest, HierarchyWithoutSlotsHasAnEmptyFreeChain)
{
    TransformHierarchy* hierarchy = Adopt(TransformInternal::CreateTransformHierarchy(0, kMemTransform));
    EXPECT_EQ(hierarchy->firstFreeIndex, -1);
    EXPECT_TRUE(FreeChain(*hierarchy).empty());
}

TEST_F(TransformHierarchyTest, CopyIntoFreshHierarchyTakesTheLeadingSlots)
{
    // root 0 -> a 1 -> (b 2, c 3); the subtree of a has three slots.
    TestHierarchy source = Make({-1, 0, 1, 1});
    source.hierarchy->localTransforms[source.slots[2]].position = Vector3f(2, 0, 0);
    source.hierarchy->transformTypes[source.slots[3]] = kTransformTypeUniformScale;

    TransformHierarchy* copy = Adopt(TransformInternal::CreateTransformHierarchy(5, kMemTransform));
    TransformInternal::CopyTransformSubhierarchy(*source.hierarchy, source.slots[1], *copy, 0, 0, 0, false);

    EXPECT_EQ(ChainInUse(*copy), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(copy->firstFreeIndex, 3);
    EXPECT_EQ(copy->prevIndices[3], -1);
    EXPECT_EQ(FreeChain(*copy), (std::vector<int32_t>{3, 4}));
    EXPECT_EQ(copy->deepChildCount[0], 3u);
    EXPECT_EQ(copy->deepChildCount[1], 1u);
    EXPECT_EQ(copy->localTransforms[1].position, Vector3f(2, 0, 0));
    EXPECT_EQ(copy->transformTypes[2], kTransformTypeUniformScale);
}

TEST_F(TransformHierarchyTest, AddTakesFreeSlotsInFreeChainOrder)
{
    TransformHierarchy* destination = Adopt(TransformInternal::CreateTransformHierarchy(10, kMemTransform));
    // Free chain 7 -> 3 -> 9; the other slots count as in use.
    destination->firstFreeIndex = 7;
    destination->prevIndices[7] = -1;
    destination->nextIndices[7] = 3;
    destination->prevIndices[3] = 7;
    destination->nextIndices[3] = 9;
    destination->prevIndices[9] = 3;
    destination->nextIndices[9] = -1;
    TestHierarchy source = Make({-1, 0});

    uint32_t first, last;
    TransformInternal::AddTransformSubhierarchy(*source.hierarchy, 0, *destination, first, last, 0, 0, 0, false);

    EXPECT_EQ(first, 7u);
    EXPECT_EQ(last, 3u);
    EXPECT_EQ(destination->nextIndices[7], 3);
    EXPECT_EQ(destination->nextIndices[3], -1);
    EXPECT_EQ(destination->firstFreeIndex, 9);
    EXPECT_EQ(destination->prevIndices[9], -1);
    EXPECT_EQ(destination->deepChildCount[7], 2u);
}

TEST_F(TransformHierarchyTest, CopiesWriteOnlyTheSlotsTheyHave)
{
    TestHierarchy source = Make({-1, 0, 1});
    TransformHierarchy* small = Adopt(TransformInternal::CreateTransformHierarchy(2, kMemTransform));
    TestHierarchy crowded = MakeFlat(1, 4);
    m_Log.Expect(LogType_Assert, "the hierarchy has fewer slots than the subtree needs");
    m_Log.Expect(LogType_Assert, "the hierarchy has fewer free slots than the subtree needs");

    TransformInternal::CopyTransformSubhierarchy(*source.hierarchy, 0, *small, 0, 0, 0, false);
    uint32_t first, last;
    TransformInternal::AddTransformSubhierarchy(*source.hierarchy, 0, *crowded.hierarchy, first, last, 0, 0, 0, false);

    EXPECT_EQ(ChainInUse(*small), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(small->firstFreeIndex, -1);
    EXPECT_EQ(first, 2u);
    EXPECT_EQ(last, 3u);
    EXPECT_EQ(crowded.hierarchy->firstFreeIndex, -1);
    EXPECT_EQ(crowded.hierarchy->nextIndices[3], -1);
}

TEST_F(TransformHierarchyTest, CopiesApplyTheMaskRule)
{
    struct Case
    {
        bool applyMasks;
        uint64_t interestMask, changedMask;
        uint32_t hierarchyInterestMask;
        uint64_t interest, changed;
        uint32_t hierarchyInterest;
    };
    // The source slot is interested in 0b1110 with changes 0b0110 and hierarchy interest 0b101.
    const Case cases[] = {
        {false, 0, 0, 0, 0b1110, 0b0110, 0b101},              // copied unchanged
        {false, 0, 0b1000, 0, 0b1110, 0b1110, 0b101},         // changedMask marks under the interest
        {true, 0b0011, 0, 0b001, 0b0010, 0b0010, 0b001},      // interests limited, changes follow
        {true, 0b1100, 0b0001, 0b100, 0b1100, 0b0100, 0b100}, // bit 0 is no longer an interest
    };
    for (const Case& c : cases)
    {
        TestHierarchy source = Make({-1});
        source.hierarchy->systemInterested[0] = 0b1110;
        source.hierarchy->systemChanged[0] = 0b0110;
        source.hierarchy->hierarchySystemInterested[0] = 0b101;
        TransformHierarchy* fresh = Adopt(TransformInternal::CreateTransformHierarchy(1, kMemTransform));
        TransformHierarchy* existing = Adopt(TransformInternal::CreateTransformHierarchy(2, kMemTransform));
        uint32_t first, last;

        TransformInternal::CopyTransformSubhierarchy(*source.hierarchy, 0, *fresh, c.interestMask, c.changedMask,
                                                     c.hierarchyInterestMask, c.applyMasks);
        TransformInternal::AddTransformSubhierarchy(*source.hierarchy, 0, *existing, first, last, c.interestMask,
                                                    c.changedMask, c.hierarchyInterestMask, c.applyMasks);

        for (const TransformAccess copied : {TransformAccess{fresh, 0}, TransformAccess{existing, first}})
        {
            const TransformHierarchy& h = *copied.hierarchy;
            EXPECT_EQ(h.systemInterested[copied.index], c.interest);
            EXPECT_EQ(h.systemChanged[copied.index], c.changed);
            EXPECT_EQ(h.hierarchySystemInterested[copied.index], c.hierarchyInterest);
            EXPECT_EQ(h.combinedSystemInterest, c.interest);
            EXPECT_EQ(h.combinedSystemChanged, c.changed);
        }
    }
}

TEST_F(TransformHierarchyTest, FreedSubtreeGoesInFrontOfTheFreeChainAndIsReusedFirst)
{
    // root 0 -> (a 1 -> (b 2, c 3), d 4), two free slots 5 and 6.
    TestHierarchy tree = Make({-1, 0, 1, 1, 0}, 7);
    TransformHierarchy& h = *tree.hierarchy;
    h.systemInterested[tree.slots[2]] = 1;
    MarkChanged(tree.Access(2), 1);

    TransformInternal::FreeTransformSubhierarchy(h, tree.slots[1], tree.slots[3]);

    EXPECT_EQ(ChainInUse(h), (std::vector<int32_t>{0, 4}));
    EXPECT_EQ(FreeChain(h), (std::vector<int32_t>{1, 2, 3, 5, 6}));
    EXPECT_EQ(h.deepChildCount[0], 2u);
    EXPECT_EQ(h.systemChanged[tree.slots[2]], 0u);

    const uint32_t reused = AppendTransform(h, 0);
    EXPECT_EQ(reused, 1u);
    EXPECT_EQ(ChainInUse(h), (std::vector<int32_t>{0, 4, 1}));
    EXPECT_EQ(FreeChain(h), (std::vector<int32_t>{2, 3, 5, 6}));
}

TEST_F(TransformHierarchyTest, RandomEditsKeepTheChainsInDepthFirstOrder)
{
    std::mt19937 random(160);
    constexpr uint32_t kCapacity = 61;
    TestHierarchy tree = Make({-1}, kCapacity);
    TransformHierarchy& h = *tree.hierarchy;
    ReferenceTree reference;
    reference.Add(-1);
    std::vector<uint32_t> slotOf{tree.slots[0]};

    for (int step = 0; step < 400; ++step)
    {
        std::vector<int32_t> live;
        reference.PreOrder(0, live);
        const int32_t node = live[random() % live.size()];
        const int action = static_cast<int>(random() % 3);
        if (action == 0 && live.size() < kCapacity)
        {
            reference.Add(node);
            slotOf.push_back(AppendTransform(h, static_cast<int32_t>(slotOf[node])));
        }
        else if (action == 1 && node != 0)
        {
            TransformInternal::FreeTransformSubhierarchy(h, slotOf[node], LastSlotOfSubtree(h, slotOf[node]));
            reference.Detach(node);
            reference.Kill(node);
        }
        else if (action == 2 && node != 0)
        {
            const int32_t target = live[random() % live.size()];
            if (reference.IsInSubtree(target, node))
                continue;
            MoveSubtree(h, slotOf[node], slotOf[target]);
            reference.Detach(node);
            reference.parent[node] = target;
            reference.children[target].push_back(node);
        }

        std::vector<int32_t> expected;
        reference.PreOrder(0, expected);
        std::vector<int32_t> expectedSlots;
        for (int32_t n : expected)
        {
            expectedSlots.push_back(static_cast<int32_t>(slotOf[n]));
            ASSERT_EQ(h.deepChildCount[slotOf[n]], reference.Size(n)) << "step " << step;
            ASSERT_EQ(h.parentIndices[slotOf[n]], n == 0 ? -1 : static_cast<int32_t>(slotOf[reference.parent[n]]));
        }
        ASSERT_EQ(ChainInUse(h), expectedSlots) << "step " << step;
        std::vector<int32_t> slots = ChainInUse(h);
        const std::vector<int32_t> freeSlots = FreeChain(h);
        for (int32_t slot : freeSlots)
            ASSERT_EQ(h.systemChanged[slot], 0u);
        slots.insert(slots.end(), freeSlots.begin(), freeSlots.end());
        std::sort(slots.begin(), slots.end());
        ASSERT_EQ(slots, Sequence(kCapacity)) << "every slot is in exactly one chain";
    }
}

TEST_F(TransformHierarchyTest, CountUpdatesReachTheQueueEntry)
{
    TestHierarchy tree = MakeFlat(3, 10);
    const TransformChangeSystemHandle system =
        ChangeDispatch().RegisterSystem("counted", TransformChangeDispatch::kInterestGlobalT);
    ChangeDispatch().SetSystemInterested(tree.Access(1), system, true);
    MarkChanged(tree.Access(1), uint64_t(1) << system);
    ChangeDispatch().QueueTransformChangeIfHasChanged(*tree.hierarchy);
    EXPECT_EQ(ChangeDispatch().CalcReserveCount(uint64_t(1) << system), 4u);

    AppendTransform(*tree.hierarchy, 0);
    AppendTransform(*tree.hierarchy, static_cast<int32_t>(tree.slots[2]));

    EXPECT_EQ(ChangeDispatch().CalcReserveCount(uint64_t(1) << system), 6u);
}

TEST_F(TransformHierarchyTest, ClonesKeepOnlyPermanentInterestsAndStartChanged)
{
    const TransformChangeSystemHandle plain =
        ChangeDispatch().RegisterSystem("plain", TransformChangeDispatch::kInterestGlobalT);
    const TransformChangeSystemHandle permanent = ChangeDispatch().RegisterPermanentInterestSystem(
        "permanent", TypeOf<TransformTestLight>(), TransformChangeDispatch::kInterestGlobalT);
    const TransformChangeSystemHandle hasChanged = ChangeDispatch().RegisterPermanentInterestSystem(
        "has changed", TypeOf<TransformTestLight>(), TransformChangeDispatch::kInterestGlobalTRS);
    ChangeDispatch().SetHasChangedSystemMask(uint64_t(1) << hasChanged);
    const TransformHierarchyChangeSystemHandle hierarchyPermanent = HierarchyDispatch().RegisterPermanentInterestSystem(
        "hierarchy permanent", TypeOf<TransformTestLight>(),
        TransformHierarchyChangeDispatch::kHierarchyInterestDestruction, [](const TransformAccess*, uint32_t) {});
    HierarchyDispatch().RegisterSystem("hierarchy plain",
                                       TransformHierarchyChangeDispatch::kHierarchyInterestDestruction,
                                       [](const TransformAccess*, uint32_t) {});

    EXPECT_EQ(TransformInternal::GetCloneChangeSystemInterestsMask(),
              (uint64_t(1) << permanent) | (uint64_t(1) << hasChanged));
    EXPECT_EQ(TransformInternal::GetCloneHierarchyChangeSystemInterestsMask(), 1u << hierarchyPermanent);
    EXPECT_EQ(TransformInternal::GetCloneChangeSystemChangesMask(), uint64_t(1) << hasChanged);

    TestHierarchy source = Make({-1});
    source.hierarchy->systemInterested[0] =
        (uint64_t(1) << plain) | (uint64_t(1) << permanent) | (uint64_t(1) << hasChanged);
    TransformHierarchy* clone = Adopt(TransformInternal::CreateTransformHierarchy(1, kMemTransform));
    TransformInternal::CopyTransformSubhierarchy(*source.hierarchy, 0, *clone,
                                                 TransformInternal::GetCloneChangeSystemInterestsMask(),
                                                 TransformInternal::GetCloneChangeSystemChangesMask(),
                                                 TransformInternal::GetCloneHierarchyChangeSystemInterestsMask(), true);
    EXPECT_EQ(clone->systemInterested[0], (uint64_t(1) << permanent) | (uint64_t(1) << hasChanged));
    EXPECT_EQ(clone->systemChanged[0], uint64_t(1) << hasChanged);
}

TEST_F(TransformHierarchyFenceTest, DestroyWaitsForTheLastJobAndLeavesTheQueue)
{
    TestHierarchy doomed = MakeFlat(2);
    TestHierarchy kept = MakeFlat(2);
    const TransformChangeSystemHandle system =
        ChangeDispatch().RegisterSystem("moves", TransformChangeDispatch::kInterestGlobalT);
    for (const TestHierarchy* tree : {&doomed, &kept})
    {
        ChangeDispatch().SetSystemInterested(tree->Access(1), system, true);
        MarkChanged(tree->Access(1), uint64_t(1) << system);
        ChangeDispatch().QueueTransformChangeIfHasChanged(*tree->hierarchy);
    }
    EXPECT_EQ(doomed.hierarchy->changeDispatchIndex, 0);
    EXPECT_EQ(kept.hierarchy->changeDispatchIndex, 1);

    // With the only worker blocked the job runs only when the main thread waits for it.
    WorkerBlocker blocker(1);
    RecordedTransformJob job;
    job.Schedule(*doomed.hierarchy);
    EXPECT_FALSE(job.ran.load());

    Destroy(doomed.hierarchy);

    EXPECT_TRUE(job.ran.load());
    EXPECT_TRUE(IsFenceDone(job.fence));
    EXPECT_EQ(kept.hierarchy->changeDispatchIndex, 0);
    EXPECT_EQ(ChangeDispatch().CalcReserveCount(uint64_t(1) << system), 3u);
}
