#include <algorithm>
#include <atomic>
#include <mutex>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Transform/GetAndClearChangedBatchGroup.h"
#include "Runtime/Transform/Tests/TransformTestSupport.h"

using namespace transformtest;

namespace
{
using TransformChangeQueryTest = TransformTest;
using TransformChangeQueryFenceTest = TransformSingleWorkerTest;
using Dispatch = TransformChangeDispatch;

uint64_t SystemBit(TransformChangeSystemHandle handle)
{
    return uint64_t(1) << handle;
}

// One changed transform as the tests compare them: hierarchy, slot, systems.
typedef std::tuple<const TransformHierarchy*, uint32_t, uint64_t> Record;

std::vector<Record> Sorted(std::vector<Record> records)
{
    std::sort(records.begin(), records.end());
    return records;
}

std::vector<Record> ToRecords(const dynamic_array<TransformChange>& changes)
{
    std::vector<Record> records;
    for (const TransformChange& change : changes)
        records.emplace_back(change.transform.hierarchy, change.transform.index, change.changedSystems);
    return Sorted(records);
}

std::set<uint32_t> ToSlots(const dynamic_array<TransformAccessReadOnly>& accesses)
{
    std::set<uint32_t> slots;
    for (const TransformAccessReadOnly& access : accesses)
        slots.insert(access.index);
    return slots;
}

// Collects what batched queries hand over, from any job.
struct Collector
{
    std::mutex mutex;
    std::vector<Record> records;
    std::vector<uint32_t> batchSizes;
    std::set<uint32_t> jobIndices;
    std::atomic<int> finalized{0};
    size_t recordsAtFinalize = 0;

    void Add(const TransformChange* changes, uint32_t count)
    {
        std::lock_guard<std::mutex> lock(mutex);
        batchSizes.push_back(count);
        for (uint32_t i = 0; i < count; ++i)
            records.emplace_back(changes[i].transform.hierarchy, changes[i].transform.index, changes[i].changedSystems);
    }
    static void Changes(void* self, const TransformChange* changes, uint32_t count)
    {
        static_cast<Collector*>(self)->Add(changes, count);
    }
    static void IndexedChanges(void* self, uint32_t job, const TransformChange* changes, uint32_t count)
    {
        Collector& collector = *static_cast<Collector*>(self);
        {
            std::lock_guard<std::mutex> lock(collector.mutex);
            collector.jobIndices.insert(job);
        }
        collector.Add(changes, count);
    }
    static void Finalize(void* self)
    {
        Collector& collector = *static_cast<Collector*>(self);
        {
            std::lock_guard<std::mutex> lock(collector.mutex);
            collector.recordsAtFinalize = collector.records.size();
        }
        collector.finalized.fetch_add(1);
    }
};

// Every transform of the tree interested in the systems and changed for them.
void ChangeEverything(const TestHierarchy& tree, uint64_t systems)
{
    for (uint32_t slot : tree.slots)
        tree.hierarchy->systemInterested[slot] |= systems;
    tree.hierarchy->combinedSystemInterest |= systems;
    MarkSubtreeChanged(tree.Access(0), systems);
    ChangeDispatch().QueueTransformChangeIfHasChanged(*tree.hierarchy);
}

void WaitForHierarchy(TransformHierarchy& hierarchy)
{
    if (hierarchy.fence.handle != 0)
        CompleteFenceInternal(hierarchy.fence);
}
} // namespace

TEST_F(TransformChangeQueryTest, OneQueryFindsAThousandMovedTransforms)
{
    const TransformChangeSystemHandle all = ChangeDispatch().RegisterSystem("all", Dispatch::kInterestGlobalT);
    const TransformChangeSystemHandle odd = ChangeDispatch().RegisterSystem("odd", Dispatch::kInterestGlobalT);
    const TransformChangeSystemHandle turns = ChangeDispatch().RegisterSystem("turns", Dispatch::kInterestGlobalR);
    std::vector<TestHierarchy> trees{MakeFlat(500), MakeFlat(500)};
    std::set<std::pair<const TransformHierarchy*, uint32_t>> children, oddChildren;
    for (const TestHierarchy& tree : trees)
    {
        for (size_t i = 1; i < tree.slots.size(); ++i)
        {
            ChangeDispatch().SetSystemInterested(tree.Access(i), all, true);
            ChangeDispatch().SetSystemInterested(tree.Access(i), turns, true);
            children.emplace(tree.hierarchy, tree.slots[i]);
            if (i % 2 == 1)
            {
                ChangeDispatch().SetSystemInterested(tree.Access(i), odd, true);
                oddChildren.emplace(tree.hierarchy, tree.slots[i]);
            }
        }
        // The root moved: its subtree changes for the systems interested in world positions.
        MarkSubtreeChanged(tree.Access(0), ChangeDispatch().GetChangeMaskForInterest(Dispatch::kInterestGlobalT));
        ChangeDispatch().QueueTransformChangeIfHasChanged(*tree.hierarchy);
    }

    dynamic_array<TransformAccessReadOnly> changed(kMemTempAlloc);
    EXPECT_EQ(ChangeDispatch().GetAndClearChangedTransforms(all, changed), 1000u);
    std::set<std::pair<const TransformHierarchy*, uint32_t>> found;
    for (const TransformAccessReadOnly& access : changed)
        found.emplace(access.hierarchy, access.index);
    EXPECT_EQ(found, children);
    EXPECT_EQ(ChangeDispatch().GetAndClearChangedTransforms(all, changed), 0u);
    EXPECT_TRUE(changed.empty());

    EXPECT_EQ(ChangeDispatch().GetAndClearChangedTransforms(odd, changed), 500u);
    found.clear();
    for (const TransformAccessReadOnly& access : changed)
        found.emplace(access.hierarchy, access.index);
    EXPECT_EQ(found, oddChildren);
    EXPECT_EQ(ChangeDispatch().GetAndClearChangedTransforms(turns, changed), 0u);
    EXPECT_FALSE(ChangeDispatch().MightChangesExist(SystemBit(all) | SystemBit(odd)));
}

TEST_F(TransformChangeQueryTest, QueriesWithoutTransformsFindNothing)
{
    const TransformChangeSystemHandle system = ChangeDispatch().RegisterSystem("idle", Dispatch::kInterestGlobalT);
    dynamic_array<TransformAccessReadOnly> changed(kMemTempAlloc);
    EXPECT_EQ(ChangeDispatch().GetAndClearChangedTransforms(system, changed), 0u);
    EXPECT_TRUE(changed.empty());
    EXPECT_FALSE(ChangeDispatch().MightChangesExist(SystemBit(system)));
}

TEST_F(TransformChangeQueryTest, HierarchiesOfManyBlocksReportEveryChange)
{
    const TransformChangeSystemHandle asked = ChangeDispatch().RegisterSystem("asked", Dispatch::kInterestGlobalT);
    const TransformChangeSystemHandle other = ChangeDispatch().RegisterSystem("other", Dispatch::kInterestGlobalT);
    TestHierarchy large = MakeFlat(20000); // 20001 transforms: three blocks, the last one partial
    ChangeEverything(large, SystemBit(asked) | SystemBit(other));

    dynamic_array<TransformAccessReadOnly> changed(kMemTempAlloc);
    EXPECT_EQ(ChangeDispatch().GetAndClearChangedTransforms(asked, changed), 20001u);
    EXPECT_EQ(ToSlots(changed).size(), 20001u);
    EXPECT_EQ(large.hierarchy->combinedSystemChanged, SystemBit(other)) << "cleared once every block was scanned";
    EXPECT_EQ(ChangeDispatch().GetAndClearChangedTransforms(other, changed), 20001u);
    EXPECT_EQ(large.hierarchy->combinedSystemChanged, 0u);
}

TEST_F(TransformChangeQueryTest, RandomQueriesMatchThePlainReference)
{
    std::mt19937 random(7180);
    constexpr int kSystems = 5;
    TransformChangeSystemHandle systems[kSystems];
    for (TransformChangeSystemHandle& system : systems)
        system = ChangeDispatch().RegisterSystem("random", Dispatch::kInterestGlobalT);
    std::vector<TestHierarchy> trees;
    for (uint32_t children : {0u, 6u, 500u, 8190u, 8192u, 16385u})
        trees.push_back(MakeFlat(children));
    for (const TestHierarchy& tree : trees)
    {
        for (uint32_t slot : tree.slots)
        {
            tree.hierarchy->systemInterested[slot] = random() & 0x1F;
            tree.hierarchy->combinedSystemInterest |= tree.hierarchy->systemInterested[slot];
        }
    }

    for (int round = 0; round < 12; ++round)
    {
        SCOPED_TRACE(testing::Message() << "round " << round);
        for (const TestHierarchy& tree : trees)
        {
            for (size_t i = 0; i < tree.slots.size(); ++i)
            {
                if (random() % 3 == 0)
                    MarkChanged(tree.Access(i), random() & 0x1F);
            }
            ChangeDispatch().QueueTransformChangeIfHasChanged(*tree.hierarchy);
        }
        uint64_t asked = 0;
        while (asked == 0)
            asked = random() & 0x1F;

        std::vector<Record> expected;
        std::vector<std::vector<uint64_t>> remaining;
        for (const TestHierarchy& tree : trees)
        {
            remaining.emplace_back();
            for (uint32_t slot : tree.slots)
            {
                const uint64_t changed = tree.hierarchy->systemChanged[slot];
                if ((changed & asked) != 0)
                    expected.emplace_back(tree.hierarchy, slot, changed & asked);
                remaining.back().push_back(changed & ~asked);
            }
        }
        expected = Sorted(expected);

        Collector collector;
        dynamic_array<TransformChange> changes(kMemTempAlloc);
        switch (round % 4)
        {
            case 0:
                EXPECT_EQ(ChangeDispatch().GetAndClearChangedTransformsForMultipleSystems(asked, changes),
                          expected.size());
                EXPECT_EQ(ToRecords(changes), expected);
                break;
            case 1:
                ChangeDispatch().GetAndClearChangedAsBatchedJobs_Internal(asked, &Collector::Changes, &collector,
                                                                          nullptr, "RandomBatches");
                EXPECT_EQ(Sorted(collector.records), expected);
                break;
            case 2:
                ChangeDispatch().GetAndClearChangedAsIndexedBatchedJobs_Internal(asked, &Collector::IndexedChanges, 2,
                                                                                 &collector, nullptr, nullptr);
                EXPECT_EQ(Sorted(collector.records), expected);
                break;
            case 3:
                ChangeDispatch().ClearChangedForMultipleSystems(asked);
                for (const TestHierarchy& tree : trees)
                    WaitForHierarchy(*tree.hierarchy);
                break;
        }
        for (size_t t = 0; t < trees.size(); ++t)
        {
            const TransformHierarchy& hierarchy = *trees[t].hierarchy;
            for (size_t i = 0; i < trees[t].slots.size(); ++i)
                ASSERT_EQ(hierarchy.systemChanged[trees[t].slots[i]], remaining[t][i]) << "tree " << t << " slot " << i;
            EXPECT_EQ(hierarchy.combinedSystemChanged & asked, 0u) << "tree " << t;
        }
    }
}

TEST_F(TransformChangeQueryTest, RecordsOfSeveralSystemsCarryTheRequestedOnes)
{
    const TransformChangeSystemHandle a = ChangeDispatch().RegisterSystem("a", Dispatch::kInterestGlobalT);
    const TransformChangeSystemHandle b = ChangeDispatch().RegisterSystem("b", Dispatch::kInterestGlobalT);
    const TransformChangeSystemHandle c = ChangeDispatch().RegisterSystem("c", Dispatch::kInterestGlobalT);
    TestHierarchy tree = MakeFlat(2);
    const uint64_t abc = SystemBit(a) | SystemBit(b) | SystemBit(c);
    ChangeEverything(tree, abc);
    tree.hierarchy->systemChanged[tree.slots[1]] = SystemBit(b);

    dynamic_array<TransformChange> changes(kMemTempAlloc);
    ChangeDispatch().GetAndClearChangedTransformsForMultipleSystems(SystemBit(a) | SystemBit(b), changes);

    const uint64_t ab = SystemBit(a) | SystemBit(b);
    EXPECT_EQ(ToRecords(changes),
              Sorted({Record{tree.hierarchy, tree.slots[0], ab}, Record{tree.hierarchy, tree.slots[1], SystemBit(b)},
                      Record{tree.hierarchy, tree.slots[2], ab}}));
    EXPECT_EQ(tree.hierarchy->systemChanged[tree.slots[0]], SystemBit(c));
    EXPECT_TRUE(ChangeDispatch().MightChangesExist(SystemBit(c)));
}

TEST_F(TransformChangeQueryTest, ClearedSystemsReportNoChanges)
{
    const TransformChangeSystemHandle cleared = ChangeDispatch().RegisterSystem("cleared", Dispatch::kInterestGlobalT);
    const TransformChangeSystemHandle kept = ChangeDispatch().RegisterSystem("kept", Dispatch::kInterestGlobalT);
    TestHierarchy tree = MakeFlat(9);
    ChangeEverything(tree, SystemBit(cleared) | SystemBit(kept));

    ChangeDispatch().ClearChangedForMultipleSystems(SystemBit(cleared));
    WaitForHierarchy(*tree.hierarchy);

    dynamic_array<TransformAccessReadOnly> changed(kMemTempAlloc);
    EXPECT_EQ(ChangeDispatch().GetAndClearChangedTransforms(cleared, changed), 0u);
    EXPECT_EQ(ChangeDispatch().GetAndClearChangedTransforms(kept, changed), 10u);
}

TEST_F(TransformChangeQueryTest, BatchedQueryWithoutChangesOnlyFinalizes)
{
    const TransformChangeSystemHandle system = ChangeDispatch().RegisterSystem("idle", Dispatch::kInterestGlobalT);
    TestHierarchy tree = MakeFlat(3);
    for (size_t i = 0; i < tree.slots.size(); ++i)
        ChangeDispatch().SetSystemInterested(tree.Access(i), system, true);
    Collector collector;
    JobFence fence;
    ScheduleJobInternal(
        fence, [](void*) {}, nullptr);

    ChangeDispatch().ScheduleGetAndClearChangedAsBatchedJobs_Internal(
        fence, SystemBit(system), &Collector::Changes, &Collector::Finalize, &collector, nullptr, "Idle");

    EXPECT_EQ(fence.handle, 0u);
    EXPECT_EQ(collector.finalized.load(), 1);
    EXPECT_TRUE(collector.batchSizes.empty());
}

TEST_F(TransformChangeQueryTest, BatchedQueryHandsOverAtMost1024AtATimeThenFinalizes)
{
    const TransformChangeSystemHandle system = ChangeDispatch().RegisterSystem("batched", Dispatch::kInterestGlobalT);
    TestHierarchy tree = MakeFlat(2998); // 2999 transforms in one block
    ChangeEverything(tree, SystemBit(system));
    Collector collector;
    JobFence fence;

    ChangeDispatch().ScheduleGetAndClearChangedAsBatchedJobs_Internal(
        fence, SystemBit(system), &Collector::Changes, &Collector::Finalize, &collector, nullptr, "Batches");
    EXPECT_EQ(tree.hierarchy->fence.handle, fence.handle) << "the query's fence guards the hierarchy";
    CompleteFenceInternal(fence);

    std::sort(collector.batchSizes.begin(), collector.batchSizes.end());
    EXPECT_EQ(collector.batchSizes, (std::vector<uint32_t>{951, 1024, 1024}));
    EXPECT_EQ(collector.finalized.load(), 1);
    EXPECT_EQ(collector.recordsAtFinalize, 2999u);
}

TEST_F(TransformChangeQueryTest, IndexedQueryKeepsToItsJobLimit)
{
    const TransformChangeSystemHandle system = ChangeDispatch().RegisterSystem("indexed", Dispatch::kInterestGlobalT);
    TestHierarchy tree = MakeFlat(5 * 8192); // six blocks
    struct Case
    {
        uint32_t limit;
        std::set<uint32_t> jobs;
    };
    // A limit of 0 still leaves one job to do the work.
    const Case cases[] = {{2, {0, 1}}, {1, {0}}, {0, {0}}};
    for (const Case& c : cases)
    {
        ChangeEverything(tree, SystemBit(system));
        Collector collector;
        ChangeDispatch().GetAndClearChangedAsIndexedBatchedJobs_Internal(SystemBit(system), &Collector::IndexedChanges,
                                                                         c.limit, &collector, nullptr, nullptr);
        EXPECT_EQ(collector.jobIndices, c.jobs) << "limit " << c.limit;
        EXPECT_EQ(collector.records.size(), tree.slots.size());
    }
}

TEST_F(TransformChangeQueryTest, EveryBatchOfAGroupSeesTheSameChanges)
{
    const TransformChangeSystemHandle a = ChangeDispatch().RegisterSystem("a", Dispatch::kInterestGlobalT);
    const TransformChangeSystemHandle b = ChangeDispatch().RegisterSystem("b", Dispatch::kInterestGlobalT);
    const TransformChangeSystemHandle unrelated = ChangeDispatch().RegisterSystem("c", Dispatch::kInterestGlobalT);
    TestHierarchy large = MakeFlat(20000);
    TestHierarchy small = MakeFlat(10);
    for (const TestHierarchy* tree : {&large, &small})
        ChangeEverything(*tree, SystemBit(a) | SystemBit(b));

    Collector first, second, idle;
    GetAndClearChangedBatchGroup group;
    group.PushBackBatch_Internal(SystemBit(a), &Collector::Changes, &Collector::Finalize, &first, nullptr, "First");
    group.PushBackBatch_Internal(SystemBit(a) | SystemBit(b), &Collector::Changes, &Collector::Finalize, &second,
                                 nullptr, "Second");
    group.PushBackBatch_Internal(SystemBit(unrelated), &Collector::Changes, &Collector::Finalize, &idle, nullptr,
                                 "Idle");
    ChangeDispatch().ScheduleGetAndClearChangedBatchGroup(group);
    EXPECT_EQ(idle.finalized.load(), 1) << "a batch without possible changes finalizes at once";
    JobFence idleFence;
    group.GetBatchFence(2, idleFence);
    EXPECT_EQ(idleFence.handle, 0u);
    group.SyncGroup();

    EXPECT_EQ(first.records.size(), 20012u);
    EXPECT_EQ(second.records.size(), 20012u);
    EXPECT_EQ(first.finalized.load(), 1);
    EXPECT_EQ(second.finalized.load(), 1);
    for (const Record& record : second.records)
        EXPECT_EQ(std::get<2>(record), SystemBit(a) | SystemBit(b));
    for (const TestHierarchy* tree : {&large, &small})
    {
        WaitForHierarchy(*tree->hierarchy);
        EXPECT_EQ(tree->hierarchy->combinedSystemChanged, 0u);
        for (uint32_t slot : tree->slots)
            ASSERT_EQ(tree->hierarchy->systemChanged[slot], 0u) << "cleared once after all batches";
    }
}

TEST_F(TransformChangeQueryTest, GroupWithoutChangesFinalizesEveryBatch)
{
    const TransformChangeSystemHandle a = ChangeDispatch().RegisterSystem("a", Dispatch::kInterestGlobalT);
    Collector first, second;
    GetAndClearChangedBatchGroup group;
    group.PushBackBatch_Internal(SystemBit(a), &Collector::Changes, &Collector::Finalize, &first, nullptr, nullptr);
    group.PushBackBatch_Internal(SystemBit(a), &Collector::Changes, nullptr, &second, nullptr, nullptr);

    ChangeDispatch().ScheduleGetAndClearChangedBatchGroup(group);
    group.SyncGroup();

    EXPECT_EQ(first.finalized.load(), 1);
    EXPECT_TRUE(first.batchSizes.empty());
    JobFence fence;
    group.GetBatchFence(0, fence);
    EXPECT_EQ(fence.handle, 0u);
}

TEST_F(TransformChangeQueryFenceTest, QueriesWaitForTheTransformJobsTheyDependOn)
{
    const TransformChangeSystemHandle system = ChangeDispatch().RegisterSystem("jobs", Dispatch::kInterestGlobalT);
    TestHierarchy tree = MakeFlat(99);
    for (size_t i = 0; i < tree.slots.size(); ++i)
        ChangeDispatch().SetSystemInterested(tree.Access(i), system, true);

    WorkerBlocker blocker(1);
    // A job that writes every transform of the hierarchy, as transform access arrays do.
    JobFence writer;
    ScheduleJobInternal(
        writer, [](void* tree) { MarkSubtreeChanged(static_cast<TestHierarchy*>(tree)->Access(0), ~uint64_t(0)); },
        &tree);
    ChangeDispatch().DidScheduleTransformJob(writer, *tree.hierarchy);
    Collector collector;
    JobFence query;
    ChangeDispatch().ScheduleGetAndClearChangedAsBatchedJobs_Internal(
        query, SystemBit(system), &Collector::Changes, &Collector::Finalize, &collector, nullptr, "AfterWriter");
    EXPECT_EQ(collector.finalized.load(), 0) << "nothing ran yet: the worker is blocked";

    CompleteFenceInternal(query);

    EXPECT_EQ(collector.records.size(), 100u) << "the scan ran after the writer";
    EXPECT_TRUE(IsFenceDone(writer));
}

TEST_F(TransformChangeQueryFenceTest, ClearingDoesNotWaitButLeavesItsFence)
{
    const TransformChangeSystemHandle system = ChangeDispatch().RegisterSystem("clear", Dispatch::kInterestGlobalT);
    TestHierarchy tree = MakeFlat(4);
    ChangeEverything(tree, SystemBit(system));
    WorkerBlocker blocker(1);

    ChangeDispatch().ClearChangedForMultipleSystems(SystemBit(system));

    EXPECT_NE(tree.hierarchy->fence.handle, 0u);
    EXPECT_EQ(tree.hierarchy->systemChanged[tree.slots[1]], SystemBit(system)) << "the clear job has not run";
    WaitForHierarchy(*tree.hierarchy);
    EXPECT_EQ(tree.hierarchy->systemChanged[tree.slots[1]], 0u);
    EXPECT_EQ(tree.hierarchy->combinedSystemChanged, 0u);
}

TEST_F(TransformChangeQueryFenceTest, RegistrationWaitsForTheQueuedHierarchiesJobs)
{
    TestHierarchy tree = MakeFlat(2);
    WorkerBlocker blocker(1);
    RecordedTransformJob job;
    job.Schedule(*tree.hierarchy);

    ChangeDispatch().RegisterSystem("late", Dispatch::kInterestGlobalT);

    EXPECT_TRUE(job.ran.load()) << "the setters' mask cache changes only when no job writes transforms";
    EXPECT_EQ(tree.hierarchy->fence.handle, 0u);
}
