#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "Runtime/Allocator/BatchAllocator.h"
#include "Runtime/Jobs/Tests/UjobTestSupport.h"
#include "Runtime/Jobs/WorkStealingRange.h"

namespace
{
// Counts every call per index, and the prepare and completion calls.
struct IndexCounts
{
    explicit IndexCounts(uint32_t count) : hits(new std::atomic<uint32_t>[count]()) {}

    std::unique_ptr<std::atomic<uint32_t>[]> hits;
    std::atomic<uint32_t> calls{0};
    std::atomic<int> prepared{0};
    std::atomic<int> completed{0};
    std::atomic<uint32_t> participantsSeen{0};
    WorkStealingRange* range = nullptr;
};

void CountIndex(void* userData, uint32_t index)
{
    IndexCounts* counts = static_cast<IndexCounts*>(userData);
    counts->hits[index].fetch_add(1, std::memory_order_relaxed);
    counts->calls.fetch_add(1, std::memory_order_relaxed);
}

// For a caller-supplied range the function is called once per participant and walks the range.
void WalkRange(void* userData, uint32_t participant)
{
    IndexCounts* counts = static_cast<IndexCounts*>(userData);
    counts->participantsSeen.fetch_or(1u << participant);
    uint32_t begin = 0, end = 0;
    while (GetWorkStealingRange(*counts->range, participant, begin, end))
    {
        for (uint32_t index = begin; index < end; ++index)
            counts->hits[index].fetch_add(1, std::memory_order_relaxed);
    }
}

void Prepare(void* userData)
{
    static_cast<IndexCounts*>(userData)->prepared.fetch_add(1);
}

void Complete(void* userData)
{
    static_cast<IndexCounts*>(userData)->completed.fetch_add(1);
}

struct ForCase
{
    uint32_t count;
    uint32_t batchSize;
    int workers;
};

void PrintTo(const ForCase& c, std::ostream* os)
{
    *os << c.count << " indices, batch " << c.batchSize << ", " << c.workers << " workers";
}

class UjobParallelFor : public testing::TestWithParam<ForCase>
{
};

TEST_P(UjobParallelFor, RunsEveryIndexExactlyOnce)
{
    const ForCase param = GetParam();
    WithDeadline(
        [param]
        {
            ScopedUjob core(param.workers);
            for (int round = 0; round < 3; ++round)
            {
                IndexCounts counts(std::max(param.count, 1u));
                const JobsCallbackFunctions functions{&CountIndex, &Prepare, &Complete};
                const ujob_handle_t job = ujob_schedule_parallel_for(core, &functions, &counts, nullptr, param.count,
                                                                     param.batchSize, nullptr, 0);
                ujob_wait_for(core, job, 1);
                ASSERT_TRUE(ujob_is_complete(core, job));
                EXPECT_EQ(counts.calls.load(), param.count);
                for (uint32_t i = 0; i < param.count; ++i)
                    ASSERT_EQ(counts.hits[i].load(), 1u) << "index " << i;
                EXPECT_EQ(counts.prepared.load(), 1);
                EXPECT_EQ(counts.completed.load(), 1);
            }
        });
}

std::vector<ForCase> ForCases()
{
    const uint32_t shapes[][2] = {{0, 1}, {1, 1}, {2, 1}, {10, 4}, {1000, 0}, {1000, 7}, {100000, 64}, {100000, 1}};
    std::vector<ForCase> cases;
    for (int workers : {0, 1, 3, 8})
    {
        for (const auto& shape : shapes)
            cases.push_back({shape[0], shape[1], workers});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Shapes, UjobParallelFor, testing::ValuesIn(ForCases()));

class UjobCallerRange : public testing::TestWithParam<int>
{
};

// The caller's range: one call per claimed participant, each walking and stealing blocks.
TEST_P(UjobCallerRange, ParticipantsWalkTheRangeTogether)
{
    const int workers = GetParam();
    WithDeadline(
        [workers]
        {
            ScopedUjob core(workers);
            constexpr uint32_t kCount = 50000;
            IndexCounts counts(kCount);
            BatchAllocator batch;
            WorkStealingAllocationData data;
            WorkStealingRange range;
            AllocateWorkStealingRange(batch, kCount, 16, data, workers + 1);
            void* block = batch.Commit(kMemTempJobAlloc, BatchAllocator::kCommitUninitialized);
            InitializeWorkStealingRange(data, range);
            counts.range = &range;

            const JobsCallbackFunctions functions{&WalkRange, nullptr, &Complete};
            const ujob_handle_t job =
                ujob_schedule_parallel_for(core, &functions, &counts, &range, kCount, 16, nullptr, 0);
            ujob_wait_for(core, job, 1);
            for (uint32_t i = 0; i < kCount; ++i)
                ASSERT_EQ(counts.hits[i].load(), 1u) << "index " << i;
            EXPECT_EQ(counts.completed.load(), 1);
            EXPECT_NE(counts.participantsSeen.load(), 0u);
            EXPECT_EQ(counts.participantsSeen.load() >> (workers + 1), 0u);
            free_alloc_internal(block, kMemTempJobAlloc, __FILE__, __LINE__);
        });
}

INSTANTIATE_TEST_SUITE_P(Workers, UjobCallerRange, testing::Values(0, 3));

// A prepared indexed job keeps its range until it runs; it is freed with the record.
TEST(UjobParallelForPrepared, RunsWhenScheduledAfterItsDependency)
{
    WithDeadline(
        []
        {
            ScopedUjob core(3);
            IndexCounts counts(5000);
            const JobsCallbackFunctions functions{&CountIndex, nullptr, nullptr};
            const ujob_handle_t fence = ujob_allocate_sync_job(core);
            const ujob_handle_t job =
                ujob_allocate_job_parallel_for(core, &functions, &counts, nullptr, 5000, 8, &fence, 1, 0);
            EXPECT_EQ(ujob_schedule_job(core, job), 0);
            EXPECT_EQ(counts.calls.load(), 0u);
            EXPECT_EQ(ujob_schedule_job(core, fence), 1);
            ujob_wait_for(core, job, 1);
            EXPECT_EQ(counts.calls.load(), 5000u);
        });
}
} // namespace
