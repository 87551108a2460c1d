#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "Runtime/Jobs/BlockRange.h"

namespace
{
struct Range
{
    uint64_t start, size;
    bool operator==(const Range&) const = default;
};

std::vector<Range> Ranges(const BlockRange* ranges, size_t count)
{
    std::vector<Range> result;
    for (size_t i = 0; i < count; ++i)
        result.push_back({ranges[i].startIndex, ranges[i].rangeSize});
    return result;
}

void PrintTo(const Range& range, std::ostream* os)
{
    *os << "{" << range.start << "," << range.size << "}";
}
} // namespace

TEST(BlockRange, ConfigureSplitsIntoEqualRangesWithTheRemainderLast)
{
    struct Case
    {
        size_t count;
        int jobs;
        std::vector<Range> expected;
    };
    const Case cases[] = {
        {10, 4, {{0, 3}, {3, 3}, {6, 3}, {9, 1}}},
        {10, 3, {{0, 4}, {4, 4}, {8, 2}}},
        {10, 1, {{0, 10}}},
        {3, 16, {{0, 1}, {1, 1}, {2, 1}}},
        // Jobs below one would divide by zero: they count as one.
        {5, 0, {{0, 5}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.count << " over " << c.jobs);
        BlockRange ranges[16];
        const int n = ConfigureBlockRanges(ranges, c.count, c.jobs);
        ASSERT_EQ(n, static_cast<int>(c.expected.size()));
        EXPECT_EQ(Ranges(ranges, n), c.expected);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(ranges[i].rangesTotal, static_cast<uint64_t>(n));
    }
}

TEST(BlockRange, ConfigureWritesNothingForNoIndices)
{
    BlockRange ranges[1] = {{7, 7, 7}};
    EXPECT_EQ(ConfigureBlockRanges(ranges, 0, 4), 0);
    EXPECT_EQ(ConfigureBlockRangesWithMinIndicesPerJob(ranges, 0, 1), 0);
    EXPECT_EQ(ranges[0].startIndex, 7u);
}

TEST(BlockRange, JobCountsFromAnExplicitWorkerCount)
{
    struct Case
    {
        size_t count, minimum;
        int workers, jobs;
    };
    const Case cases[] = {
        {1000, 1, 7, 16},                 // the cap of 16
        {1000, 1, 0, 1},                  // no workers: everything in one job
        {5, 2, 7, 3},                     // ceil(5 / 2) blocks
        {1000, 1, 2, 6},                  // 2 x workers + 2
        {0, 1, 4, 0},     {10, 0, 4, 10}, // a minimum of 0 counts as 1
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalculateJobCountWithMinIndicesPerJob(c.count, c.minimum, c.workers), c.jobs)
            << c.count << " indices, minimum " << c.minimum << ", " << c.workers << " workers";
}

TEST(BlockRange, JobCountsWithoutAMainQueueUseOneJob)
{
    EXPECT_EQ(CalculateJobCountWithMinIndicesPerJob(1000, 1), 1);
    EXPECT_EQ(CalculateJobCountWithMinIndicesPerJobMaxWorkerThreads(1000, 1), 1);
    EXPECT_EQ(CalculateJobCountWithMinIndicesPerJobMaxWorkerThreadsPlusOne(1000, 1), 1);
    EXPECT_EQ(CalculateJobCountWithMinIndicesPerJobMaxWorkerThreadsPlusOne(0, 1), 1);
}

TEST(BlockRange, BalancedWorkloadFillsJobsAcrossGroups)
{
    BlockRangeBalancedWorkload workload(4);
    dynamic_array<BlockRange> ranges(kMemTempAlloc);
    dynamic_array<int> groups(kMemTempAlloc);

    const BlockRange first = AddGroupToWorkload(workload, 3, ranges, groups);
    EXPECT_EQ(first.startIndex, 0u);
    EXPECT_EQ(first.rangeSize, 1u);
    // A group larger than the room left spreads over three jobs.
    const BlockRange second = AddGroupToWorkload(workload, 6, ranges, groups);
    EXPECT_EQ(second.startIndex, 1u);
    EXPECT_EQ(second.rangeSize, 3u);
    const BlockRange empty = AddGroupToWorkload(workload, 0, ranges, groups);
    EXPECT_EQ(empty.rangeSize, 0u);
    const BlockRange last = AddGroupToWorkload(workload, 1, ranges, groups);
    EXPECT_EQ(last.startIndex, 4u);

    EXPECT_EQ(Ranges(ranges.data(), ranges.size()), (std::vector<Range>{{0, 3}, {0, 1}, {1, 4}, {5, 1}, {0, 1}}));
    EXPECT_EQ(std::vector<int>(groups.begin(), groups.end()), (std::vector<int>{0, 1, 1, 1, 3}));
    EXPECT_EQ(Ranges(workload.jobs.data(), workload.jobs.size()), (std::vector<Range>{{0, 2}, {2, 1}, {3, 2}}));
    EXPECT_EQ(workload.currentJobIndex, 2u);
    EXPECT_EQ(workload.currentJobIndicesCount, 2u);
    EXPECT_EQ(workload.currentGroupIndex, 4u);
}

TEST(BlockRange, BalancedWorkloadOfNoIndicesPerJobStillEnds)
{
    BlockRangeBalancedWorkload workload(0);
    dynamic_array<BlockRange> ranges(kMemTempAlloc);
    dynamic_array<int> groups(kMemTempAlloc);
    EXPECT_EQ(AddGroupToWorkload(workload, 3, ranges, groups).rangeSize, 3u);
    EXPECT_EQ(workload.jobs.size(), 3u);
}

TEST(BlockRange, CombineMovesEachRangesResultsBehindTheLast)
{
    std::vector<int> buffer(12);
    std::iota(buffer.begin(), buffer.end(), 100);
    const BlockRange ranges[] = {{0, 4, 3}, {4, 4, 3}, {8, 4, 3}};
    const size_t counts[] = {2, 0, 3};
    EXPECT_EQ(CombineBlockRangesOrdered(buffer.data(), sizeof(int), ranges, counts, 3), 5u);
    EXPECT_EQ(std::vector<int>(buffer.begin(), buffer.begin() + 5), (std::vector<int>{100, 101, 108, 109, 110}));
}

TEST(BlockRange, SizeFromTheLastNonEmptyRange)
{
    const BlockRange ranges[] = {{0, 3, 3}, {3, 2, 3}, {5, 0, 3}};
    EXPECT_EQ(BlockRangeInternal::GetSizeFromLastBlockRange(ranges, 3), 5u);
    const BlockRange empty[] = {{0, 0, 2}, {4, 0, 2}};
    EXPECT_EQ(BlockRangeInternal::GetSizeFromLastBlockRange(empty, 2), 0u);
}

TEST(BlockRange, PopTakesTheLastIndexOfTheLastNonEmptyRangeAboveTheStop)
{
    BlockRange ranges[] = {{0, 2, 3}, {2, 1, 3}, {3, 0, 3}};
    EXPECT_EQ(BlockRangeInternal::PopLastNodeIndex(ranges, 3, 0), 2);
    EXPECT_EQ(ranges[1].rangeSize, 0u);
    // Range 0 lies at the stop and is not touched.
    EXPECT_EQ(BlockRangeInternal::PopLastNodeIndex(ranges, 3, 0), -1);
    EXPECT_EQ(BlockRangeInternal::PopLastNodeIndex(ranges, 3, -1), 1);
    EXPECT_EQ(BlockRangeInternal::PopLastNodeIndex(ranges, 3, -1), 0);
    EXPECT_EQ(BlockRangeInternal::PopLastNodeIndex(ranges, 3, -1), -1);
}
