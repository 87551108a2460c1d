#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "External/platkit/Tests/TestDeadline.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/Tests/AllocatorTestSupport.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Threads/ConcurrentCache.h"

namespace
{
using ConcurrentCacheHelpers::kShrinkPolicyAggressive;
using ConcurrentCacheHelpers::kShrinkPolicyHalfSize;
using std::chrono::seconds;

typedef ConcurrentCache<uint32_t, uintptr_t> IntCache;

// Tables under a custom label of their own allocator, so that the test sees every table block.
class ConcurrentCacheTest : public ReadyMemoryManager
{
protected:
    void SetUp() override
    {
        ReadyMemoryManager::SetUp();
        label = manager->AddCustomAllocator(&allocator);
    }
    void TearDown() override
    {
        EXPECT_EQ(manager->GetAllocCount(label), 0u) << "a table was leaked";
        manager->RemoveCustomAllocator(label);
    }
    size_t Blocks() { return manager->GetAllocCount(label); }

    CountingAllocator allocator{"TEST_CONCURRENT_CACHE"};
    MemLabelId label;
};

uintptr_t ValueOf(uint32_t key)
{
    return uintptr_t(key) * 2 + 1;
}

// Growth builds the larger table beside the old one and frees the old one after the swap: the
// cache holds one table object and one node array throughout.
TEST_F(ConcurrentCacheTest, GrowsIntoANewTableAndFreesTheOld)
{
    IntCache cache(label, 2, true);
    EXPECT_EQ(cache.Count(), 4u);
    EXPECT_TRUE(cache.IsEmpty());
    EXPECT_TRUE(cache.Insert(1, ValueOf(1)));
    EXPECT_TRUE(cache.Insert(2, ValueOf(2)));
    EXPECT_EQ(cache.Count(), 4u) << "two entries fit in four buckets";
    EXPECT_EQ(Blocks(), 2u);
    EXPECT_TRUE(cache.Insert(3, ValueOf(3)));
    EXPECT_EQ(cache.Count(), 8u);
    EXPECT_EQ(Blocks(), 2u);
    EXPECT_TRUE(cache.Insert(2, 12345)) << "a present key counts as inserted";
    EXPECT_EQ(cache.Size(), 3u);
    for (uint32_t key = 1; key <= 3; ++key)
        EXPECT_EQ(cache.Find(key), ValueOf(key));
    EXPECT_EQ(cache.Find(4), 0u);
}

// Shrinking never goes below the bucket count the cache was built for.
TEST_F(ConcurrentCacheTest, ErasingShrinksByPolicyDownToTheInitialCapacity)
{
    const struct
    {
        ConcurrentCacheHelpers::ShrinkCachePolicy policy;
        size_t expected;
        uint32_t keep;
        size_t bucketsAfter;
    } cases[] = {
        {kShrinkPolicyHalfSize, 2, 1, 4},     // 3 x 1 -> 4, the floor of a cache built for 2
        {kShrinkPolicyHalfSize, 2, 20, 64},   // 3 x 20 -> 64
        {kShrinkPolicyAggressive, 2, 20, 64}, // 20 x 5 / 4 = 25; (3 x 25 + 1) / 2 = 38 -> 64
        {kShrinkPolicyAggressive, 2, 9, 32},  // 9 x 5 / 4 = 11; (3 x 11 + 1) / 2 = 17 -> 32
        {kShrinkPolicyHalfSize, 2, 0, 4},     // no entries: the floor
        {kShrinkPolicyHalfSize, 42, 1, 64},   // the graphics caches' floor
        {ConcurrentCacheHelpers::kShrinkPolicyNever, 2, 1, 256},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "policy " << c.policy << ", keep " << c.keep);
        IntCache cache(label, c.expected, true);
        for (uint32_t key = 0; key < 100; ++key)
            ASSERT_TRUE(cache.Insert(key, ValueOf(key)));
        EXPECT_EQ(cache.Count(), 256u);
        for (uint32_t key = c.keep; key < 100; ++key)
            ASSERT_TRUE(cache.Erase(key, c.policy));
        EXPECT_FALSE(cache.Erase(100, c.policy));
        EXPECT_EQ(cache.Count(), c.bucketsAfter);
        EXPECT_EQ(cache.Size(), c.keep);
        for (uint32_t key = 0; key < c.keep; ++key)
            EXPECT_EQ(cache.Find(key), ValueOf(key));
    }
}

TEST_F(ConcurrentCacheTest, EraseIfDestroysTheRemovedValuesFirst)
{
    IntCache cache(label, 2, true);
    for (uint32_t key = 0; key < 50; ++key)
        cache.Insert(key, ValueOf(key));
    std::vector<uintptr_t> destroyed;
    const size_t removed = cache.EraseIf([](uint32_t key) { return key % 5 != 0; },
                                         [&](uintptr_t& value) { destroyed.push_back(value); }, kShrinkPolicyHalfSize);
    EXPECT_EQ(removed, 40u);
    ASSERT_EQ(destroyed.size(), 40u);
    std::sort(destroyed.begin(), destroyed.end());
    EXPECT_EQ(destroyed.front(), ValueOf(1));
    EXPECT_EQ(destroyed.back(), ValueOf(49));
    EXPECT_EQ(cache.Size(), 10u);
    EXPECT_EQ(cache.Count(), 32u);
    EXPECT_EQ(cache.Find(10), ValueOf(10));
    EXPECT_EQ(cache.Find(11), 0u);
    EXPECT_EQ(cache.EraseIf([](uint32_t) { return false; }), 0u);
    EXPECT_EQ(cache.Count(), 32u);
}

TEST_F(ConcurrentCacheTest, ClearKeepsOrReleasesTheTable)
{
    IntCache cache(label, 2, true);
    for (uint32_t key = 0; key < 30; ++key)
        cache.Insert(key, ValueOf(key));
    EXPECT_EQ(cache.Count(), 64u);
    cache.Clear(false, false);
    EXPECT_EQ(cache.Count(), 64u);
    EXPECT_TRUE(cache.IsEmpty());
    EXPECT_EQ(cache.Find(3), 0u);

    cache.Insert(3, ValueOf(3));
    cache.Clear(false, true);
    EXPECT_EQ(cache.Count(), 4u) << "shrunk to the floor";

    int destroyed = 0;
    cache.Insert(5, ValueOf(5));
    cache.Clear(true, false, [&](uintptr_t&) { ++destroyed; });
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(Blocks(), 0u);
    EXPECT_EQ(cache.Count(), 0u);
    EXPECT_EQ(cache.Find(5), 0u);
    EXPECT_FALSE(cache.Insert(5, ValueOf(5))) << "no table, no insertion";

    cache.Init(label, 8);
    EXPECT_EQ(cache.Count(), 16u);
    EXPECT_TRUE(cache.Insert(5, ValueOf(5)));
    EXPECT_EQ(cache.Find(5), ValueOf(5));
}

TEST_F(ConcurrentCacheTest, CacheWithoutInitFindsNothingAndReportsWhatItCannotKeep)
{
    IntCache cache(label, 2, false);
    EXPECT_EQ(cache.Find(1), 0u);
    EXPECT_EQ(cache.Count(), 0u);
    EXPECT_EQ(Blocks(), 0u);
    LogCapture log;
    log.Expect(LogType_Error, "The value has been generated using the callback but couldn't be inserted in the cache."
                              "                     This value cannot be retrieved from the cache and so cannot be "
                              "destroyed if requested.\n");
    EXPECT_EQ(cache.FindOrInsert(1, [](uint32_t key) { return ValueOf(key); }), ValueOf(1));
    EXPECT_EQ(cache.Find(1), 0u);
    EXPECT_EQ(log.Count(LogType_Error), 1u);
}

// Hashing and comparison see every byte of the key, padding included.
TEST_F(ConcurrentCacheTest, KeysDifferingInAnyByteAreDifferentKeys)
{
    struct Key
    {
        uint8_t small;
        // three padding bytes
        uint32_t large;
    };
    static_assert(sizeof(Key) == 8);
    ConcurrentCache<Key, uintptr_t> cache(label, 2, true);
    Key keys[9];
    memset(keys, 0, sizeof(keys));
    for (int i = 1; i < 9; ++i)
        reinterpret_cast<uint8_t*>(&keys[i])[i - 1] = 1;
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(cache.Insert(keys[i], uintptr_t(i + 1)));
    EXPECT_EQ(cache.Size(), 9u);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(cache.Find(keys[i]), uintptr_t(i + 1));
}

// Threads asking together for absent keys: every key is created once, and all of them see the
// created value. Readers meanwhile find every key whose creation has finished, although tables are
// swapped under them again and again.
TEST_F(ConcurrentCacheTest, ThreadsCreateEachValueOnceAndFindWhatOthersMade)
{
    RunWithDeadline(seconds(60),
                    [&]
                    {
                        constexpr uint32_t kKeys = 3000;
                        constexpr int kCreators = 4;
                        constexpr int kReaders = 2;
                        IntCache cache(label, 0, true);
                        std::vector<std::atomic<int>> creations(kKeys);
                        std::atomic<uint32_t> published{0};
                        std::atomic<int> wrong{0};
                        std::atomic<bool> creatorsDone{false};
                        std::vector<std::thread> threads;
                        for (int t = 0; t < kCreators; ++t)
                        {
                            threads.emplace_back(
                                [&, t]
                                {
                                    std::vector<uint32_t> order(kKeys);
                                    for (uint32_t i = 0; i < kKeys; ++i)
                                        order[i] = i;
                                    // All creators walk the keys in nearly the same order, so they collide.
                                    std::mt19937 random(t);
                                    for (uint32_t i = 0; i + 1 < kKeys; i += 2)
                                    {
                                        if (random() % 2)
                                            std::swap(order[i], order[i + 1]);
                                    }
                                    for (uint32_t key : order)
                                    {
                                        const uintptr_t value = cache.FindOrInsert(key,
                                                                                   [&](uint32_t k)
                                                                                   {
                                                                                       creations[k].fetch_add(1);
                                                                                       return ValueOf(k);
                                                                                   });
                                        if (value != ValueOf(key))
                                            wrong.fetch_add(1);
                                        uint32_t seen = published.load();
                                        while (seen < key + 1 && !published.compare_exchange_weak(seen, key + 1))
                                        {
                                        }
                                    }
                                });
                        }
                        for (int r = 0; r < kReaders; ++r)
                        {
                            threads.emplace_back(
                                [&, r]
                                {
                                    std::mt19937 random(100 + r);
                                    while (!creatorsDone.load())
                                    {
                                        const uint32_t limit = published.load();
                                        if (limit == 0)
                                            continue;
                                        // Keys below the highest finished one are not all done yet; its own is.
                                        const uint32_t key = limit - 1;
                                        if (cache.Find(key) != ValueOf(key))
                                            wrong.fetch_add(1);
                                        const uint32_t any = random() % limit;
                                        const uintptr_t found = cache.Find(any);
                                        if (found != 0 && found != ValueOf(any))
                                            wrong.fetch_add(1);
                                    }
                                });
                        }
                        for (int t = 0; t < kCreators; ++t)
                            threads[t].join();
                        creatorsDone = true;
                        for (size_t t = kCreators; t < threads.size(); ++t)
                            threads[t].join();

                        EXPECT_EQ(wrong.load(), 0);
                        EXPECT_EQ(cache.Size(), kKeys);
                        int createdTwice = 0;
                        for (uint32_t key = 0; key < kKeys; ++key)
                            createdTwice += creations[key].load() != 1;
                        EXPECT_EQ(createdTwice, 0);
                    });
}

// The creating thread is held inside `create` until the second thread has asked for the same key:
// the second waits for the first and returns its value.
TEST_F(ConcurrentCacheTest, TwoThreadsAskingForOneAbsentKeyCreateItOnce)
{
    RunWithDeadline(seconds(30),
                    [&]
                    {
                        for (int round = 0; round < 20; ++round)
                        {
                            IntCache cache(label, 2, true);
                            std::atomic<int> creations{0};
                            std::atomic<bool> secondAsking{false};
                            auto create = [&](uint32_t key)
                            {
                                if (creations.fetch_add(1) == 0)
                                {
                                    while (!secondAsking.load())
                                        std::this_thread::yield();
                                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                                }
                                return ValueOf(key) + uintptr_t(creations.load()) * 1000;
                            };
                            uintptr_t first = 0;
                            std::thread creator([&] { first = cache.FindOrInsert(7, create); });
                            while (creations.load() == 0)
                                std::this_thread::yield();
                            secondAsking = true;
                            const uintptr_t second = cache.FindOrInsert(7, create);
                            creator.join();
                            EXPECT_EQ(creations.load(), 1);
                            EXPECT_EQ(first, second);
                            EXPECT_EQ(cache.Find(7), first);
                        }
                    });
}
} // namespace
