#include <algorithm>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Serialize/RefIdGenerator.h"

namespace
{
TEST(RefIdGeneratorTest, SequentialIdsCountUpFromTheStartIn32Bits)
{
    RefIdGenerator generator;
    generator.Reset(RefIdGenerator::kRefIdSequential, 1000);
    EXPECT_EQ(generator.NewId(), 1000);
    EXPECT_EQ(generator.NewId(), 1001);
    EXPECT_EQ(generator.NewId(), 1002);
    generator.Reset(RefIdGenerator::kRefIdSequential, 0xFFFFFFFFu);
    EXPECT_EQ(generator.NewId(), 0xFFFFFFFFll);
    EXPECT_EQ(generator.NewId(), 0);
}

TEST(RefIdGeneratorTest, TheThreadSwitchForcesSequentialIdsOnItsThreadOnly)
{
    RefIdGenerator::SetThreadForcesSequentialIds(true);
    RefIdGenerator forced;
    forced.Reset(RefIdGenerator::kRefIdTimeBased, 1000);
    EXPECT_EQ(forced.GetMode(), RefIdGenerator::kRefIdSequential);
    EXPECT_EQ(forced.NewId(), 1000);
    RefIdGenerator::GenerationMode otherThreadMode = RefIdGenerator::kRefIdSequential;
    std::thread other(
        [&otherThreadMode]
        {
            RefIdGenerator generator;
            generator.Reset(RefIdGenerator::kRefIdTimeBased, 1000);
            otherThreadMode = generator.GetMode();
        });
    other.join();
    EXPECT_EQ(otherThreadMode, RefIdGenerator::kRefIdTimeBased);
    RefIdGenerator::SetThreadForcesSequentialIds(false);
    forced.Reset(RefIdGenerator::kRefIdTimeBased, 1000);
    EXPECT_EQ(forced.GetMode(), RefIdGenerator::kRefIdTimeBased);
}

TEST(RefIdGeneratorTest, TimeBasedIdsIncreaseStrictlyOverMillionsOfCalls)
{
    RefIdGenerator generator;
    generator.Reset(RefIdGenerator::kRefIdTimeBased, 1000);
    int64_t previous = generator.NewId();
    // The smallest fixed part is 9 << 40.
    EXPECT_GE(previous, int64_t(9) << 40);
    for (int i = 0; i < 3000000; ++i)
    {
        const int64_t id = generator.NewId();
        if (id <= previous)
            FAIL() << "id " << id << " after " << previous << " at call " << i;
        previous = id;
    }
}

// The loading thread and the main thread make ids at once: none is handed out twice.
TEST(RefIdGeneratorTest, TimeBasedIdsAreUniqueAcrossThreads)
{
    constexpr int kThreads = 4;
    constexpr int kIdsPerThread = 250000;
    std::vector<std::vector<int64_t>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&ids, t]
            {
                RefIdGenerator generator;
                generator.Reset(RefIdGenerator::kRefIdTimeBased, 1000);
                ids[t].reserve(kIdsPerThread);
                for (int i = 0; i < kIdsPerThread; ++i)
                    ids[t].push_back(generator.NewId());
            });
    for (std::thread& thread : threads)
        thread.join();
    std::vector<int64_t> all;
    for (const std::vector<int64_t>& perThread : ids)
    {
        EXPECT_TRUE(std::adjacent_find(perThread.begin(), perThread.end(), std::greater_equal<int64_t>()) ==
                    perThread.end())
            << "ids of one thread must increase";
        all.insert(all.end(), perThread.begin(), perThread.end());
    }
    std::sort(all.begin(), all.end());
    EXPECT_TRUE(std::adjacent_find(all.begin(), all.end()) == all.end()) << "an id was handed out twice";
}
} // namespace
