#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "Runtime/Jobs/Internal/UjobJobAllocator.h"
#include "Runtime/Jobs/Tests/UjobTestSupport.h"

namespace
{
class UjobJobAllocator : public testing::Test
{
protected:
    void SetUp() override { job_allocator_init(*allocator); }

    std::unique_ptr<job_allocator_t> allocator = std::make_unique<job_allocator_t>();
};

TEST_F(UjobJobAllocator, HandsOutEveryIndexOnceInOrderThenNone)
{
    for (uint32_t i = 0; i < kUjobMaxJobs; ++i)
        ASSERT_EQ(take_job(*allocator), i);
    EXPECT_EQ(take_job(*allocator), kUjobNoJob);

    free_job(*allocator, 17);
    EXPECT_EQ(take_job(*allocator), 17u);
    EXPECT_EQ(take_job(*allocator), kUjobNoJob);
}

// One thread: the allocator is a first-in first-out queue of free indices, over many laps.
TEST_F(UjobJobAllocator, MatchesAQueueOverManyLaps)
{
    std::deque<uint32_t> freeIndices;
    for (uint32_t i = 0; i < kUjobMaxJobs; ++i)
        freeIndices.push_back(i);
    std::vector<uint32_t> held;
    std::mt19937 random(1234);
    for (int step = 0; step < 200000; ++step)
    {
        const bool take = held.empty() || random() % 100 < 55;
        if (take)
        {
            const uint32_t index = take_job(*allocator);
            if (freeIndices.empty())
            {
                ASSERT_EQ(index, kUjobNoJob);
                continue;
            }
            ASSERT_EQ(index, freeIndices.front()) << "step " << step;
            freeIndices.pop_front();
            held.push_back(index);
        }
        else
        {
            const size_t pick = random() % held.size();
            const uint32_t index = held[pick];
            held[pick] = held.back();
            held.pop_back();
            free_job(*allocator, index);
            freeIndices.push_back(index);
        }
    }
}

TEST_F(UjobJobAllocator, ConcurrentTakersNeverShareAnIndex)
{
    WithDeadline(
        [&]
        {
            std::vector<std::atomic<int>> owners(kUjobMaxJobs);
            std::atomic<int> duplicates{0};
            std::vector<std::thread> threads;
            for (int t = 0; t < 8; ++t)
            {
                threads.emplace_back(
                    [&, t]
                    {
                        std::mt19937 random(100 + t);
                        std::vector<uint32_t> held;
                        for (int step = 0; step < 50000; ++step)
                        {
                            if (held.size() < 64 && (held.empty() || random() % 2 == 0))
                            {
                                const uint32_t index = take_job(*allocator);
                                if (index == kUjobNoJob)
                                    continue;
                                if (owners[index].exchange(t + 1) != 0)
                                    duplicates.fetch_add(1);
                                held.push_back(index);
                            }
                            else
                            {
                                const uint32_t index = held.back();
                                held.pop_back();
                                owners[index].store(0);
                                free_job(*allocator, index);
                            }
                        }
                        for (uint32_t index : held)
                        {
                            owners[index].store(0);
                            free_job(*allocator, index);
                        }
                    });
            }
            for (std::thread& thread : threads)
                thread.join();
            EXPECT_EQ(duplicates.load(), 0);

            // Every index is free again, each exactly once.
            std::vector<bool> seen(kUjobMaxJobs, false);
            for (uint32_t i = 0; i < kUjobMaxJobs; ++i)
            {
                const uint32_t index = take_job(*allocator);
                ASSERT_NE(index, kUjobNoJob);
                ASSERT_FALSE(seen[index]);
                seen[index] = true;
            }
            EXPECT_EQ(take_job(*allocator), kUjobNoJob);
        });
}
} // namespace
