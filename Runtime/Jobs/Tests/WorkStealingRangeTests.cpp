#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/Allocator/BatchAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/WorkStealingRange.h"

namespace
{
// A committed range and its block, freed with the fixture.
struct RangeFixture
{
    RangeFixture(uint32_t count, uint32_t batchSize, int participants)
    {
        BatchAllocator batch;
        AllocateWorkStealingRange(batch, count, batchSize, data, participants);
        block = batch.Commit(kMemTempJobAlloc, BatchAllocator::kCommitClear);
        InitializeWorkStealingRange(data, range);
    }
    ~RangeFixture() { free_alloc_internal(block, kMemTempJobAlloc, __FILE__, __LINE__); }

    uint64_t Slot(int i) const { return range.slots[i].word.load(); }
    static uint64_t Make(uint32_t next, uint32_t end) { return (uint64_t(end) << 32) | next; }

    WorkStealingAllocationData data{};
    WorkStealingRange range{};
    void* block = nullptr;
};
} // namespace

TEST(WorkStealingRange, ParticipantsShareTheBlocksAndTheLastTakesTheRemainder)
{
    RangeFixture f(100, 10, 3);
    EXPECT_EQ(f.range.batchSize, 10u);
    EXPECT_EQ(f.Slot(0), RangeFixture::Make(0, 3));
    EXPECT_EQ(f.Slot(1), RangeFixture::Make(3, 6));
    EXPECT_EQ(f.Slot(2), RangeFixture::Make(6, 10));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(f.range.slots) % 64, 0u);
}

TEST(WorkStealingRange, BatchSizeIsLimitedToTheCountAndAtLeastOne)
{
    RangeFixture big(5, 100, 1);
    EXPECT_EQ(big.range.batchSize, 5u);
    RangeFixture zero(5, 0, 1);
    EXPECT_EQ(zero.range.batchSize, 1u);
}

TEST(WorkStealingRange, ThiefTakesTheMidpointAndLeavesTheVictimTheLowerHalf)
{
    RangeFixture f(100, 10, 3);
    uint32_t begin = 0, end = 0;
    for (uint32_t block = 0; block < 3; ++block)
    {
        ASSERT_TRUE(GetWorkStealingRange(f.range, 0, begin, end));
        EXPECT_EQ(begin, block * 10);
    }
    ASSERT_TRUE(GetWorkStealingRange(f.range, 1, begin, end));
    EXPECT_EQ(begin, 30u);
    ASSERT_EQ(f.Slot(1), RangeFixture::Make(4, 6));

    ASSERT_TRUE(GetWorkStealingRange(f.range, 0, begin, end));
    EXPECT_EQ(begin, 50u);
    EXPECT_EQ(end, 60u);
    EXPECT_EQ(f.Slot(1), RangeFixture::Make(4, 5));
    EXPECT_EQ(f.Slot(0), RangeFixture::Make(6, 6));
}

TEST(WorkStealingRange, LastBlockEndsAtTheCountAndAnEmptyRangeYieldsNothing)
{
    RangeFixture f(25, 10, 1);
    uint32_t begin = 0, end = 0;
    ASSERT_TRUE(GetWorkStealingRange(f.range, 0, begin, end));
    ASSERT_TRUE(GetWorkStealingRange(f.range, 0, begin, end));
    ASSERT_TRUE(GetWorkStealingRange(f.range, 0, begin, end));
    EXPECT_EQ(begin, 20u);
    EXPECT_EQ(end, 25u);
    EXPECT_FALSE(GetWorkStealingRange(f.range, 0, begin, end));
    EXPECT_EQ(begin, 0u);
    EXPECT_EQ(end, 0u);
}

TEST(WorkStealingRange, ConcurrentParticipantsRunEveryIndexExactlyOnce)
{
    struct Case
    {
        uint32_t count, batchSize;
        int participants;
    };
    const Case cases[] = {{1, 1, 4}, {10, 4, 4}, {1000, 1, 8}, {9999, 7, 3}, {100000, 64, 8}, {3, 1, 8}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "count " << c.count << " batch " << c.batchSize);
        RangeFixture f(c.count, c.batchSize, c.participants);
        std::vector<std::atomic<int>> runs(c.count);
        std::vector<std::thread> threads;
        for (int p = 0; p < c.participants; ++p)
            threads.emplace_back(
                [&, p]
                {
                    uint32_t begin = 0, end = 0;
                    while (GetWorkStealingRange(f.range, uint32_t(p), begin, end))
                        for (uint32_t i = begin; i < end; ++i)
                            runs[i].fetch_add(1, std::memory_order_relaxed);
                });
        for (std::thread& t : threads)
            t.join();
        for (uint32_t i = 0; i < c.count; ++i)
            ASSERT_EQ(runs[i].load(), 1) << "index " << i;
    }
}

TEST(WorkStealingRange, AutomaticParticipantsWithoutAMainQueueAreOne)
{
    RangeFixture f(100, 10, -1);
    EXPECT_EQ(f.range.participantCount, 1u);
    EXPECT_EQ(f.Slot(0), RangeFixture::Make(0, 10));
}
