#include <algorithm>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Serialize/RefIdGenerator.h"

namespace
{
TEST(RefIdGeneratorTest, SequentialIdsCountUpFromTheStart)
{
    RefIdGenerator generator;
    generator.Reset(kRefIdSequential, 1000);
    EXPECT_EQ(generator.NewId(), 1000);
    EXPECT_EQ(generator.NewId(), 1001);
    generator.Reset(kRefIdSequential, 7);
    EXPECT_EQ(generator.NewId(), 7);
}

TEST(RefIdGeneratorTest, TheThreadSwitchForcesSequentialIdsOnItsThreadOnly)
{
    RefIdGenerator::SetThreadForcesSequentialIds(true);
    RefIdGenerator forced;
    forced.Reset(kRefIdTimeBased, 1000);
    EXPECT_EQ(forced.GetMode(), kRefIdSequential);
    EXPECT_EQ(forced.NewId(), 1000);
    uint32_t otherThreadMode = kRefIdSequential;
    std::thread other(
        [&otherThreadMode]
        {
            RefIdGenerator generator;
            generator.Reset(kRefIdTimeBased, 1000);
            otherThreadMode = generator.GetMode();
        });
    other.join();
    EXPECT_EQ(otherThreadMode, kRefIdTimeBased);
    RefIdGenerator::SetThreadForcesSequentialIds(false);
    forced.Reset(kRefIdTimeBased, 1000);
    EXPECT_EQ(forced.GetMode(), kRefIdTimeBased);
}

// Across several refreshes of the shared key and from several generators at once.
TEST(RefIdGeneratorTest, TimeBasedIdsArePositiveIncreasingAndUniqueAcrossGenerators)
{
    constexpr int kThreads = 4;
    constexpr int kIdsPerThread = 3000;
    std::vector<std::vector<int64_t>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&ids, t]
            {
                RefIdGenerator generator;
                generator.Reset(kRefIdTimeBased, 1000);
                for (int i = 0; i < kIdsPerThread; ++i)
                    ids[t].push_back(generator.NewId());
            });
    for (std::thread& thread : threads)
        thread.join();
    std::vector<int64_t> all;
    for (const std::vector<int64_t>& perThread : ids)
    {
        for (size_t i = 0; i < perThread.size(); ++i)
        {
            EXPECT_GT(perThread[i], 1000);
            if (i > 0)
            {
                EXPECT_GT(perThread[i], perThread[i - 1]);
            }
        }
        all.insert(all.end(), perThread.begin(), perThread.end());
    }
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
}
} // namespace
