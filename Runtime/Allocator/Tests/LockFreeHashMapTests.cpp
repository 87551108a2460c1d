// The lock-free record table, checked against a plain set of keys.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <random>
#include <thread>
#include <vector>

#include "Runtime/Allocator/LockFreeHashMap.h"

namespace
{
struct Value
{
    long long key;
    uint64_t payload;
};

using Map = LockFreeHashMap<Value>;

// Adds a key and stores its record; the slot or -1.
int64_t Add(Map& map, long long key, uint64_t payload = 0)
{
    const int64_t slot = map.TryAddKeyGetIndex(key);
    if (slot >= 0)
        map.ValueAtIndex(static_cast<uint64_t>(slot)) = {key, payload};
    return slot;
}

TEST(LockFreeHashMap, KeysAreFoundUntilRemoved)
{
    Map map(4, 8);
    EXPECT_EQ(map.Size(), 16u);
    const int64_t slot = Add(map, 0x1234567890, 5);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(map.TryGetIndexFromKey(0x1234567890), slot);
    EXPECT_EQ(map.KeyAtIndex(static_cast<uint64_t>(slot)), 0x1234567890);
    EXPECT_EQ(map.Occupancy(), 1);
    EXPECT_EQ(map.TryGetIndexFromKey(42), -1);

    map.RemoveKey(0x1234567890);
    EXPECT_EQ(map.TryGetIndexFromKey(0x1234567890), -1);
    EXPECT_EQ(map.Occupancy(), 0);
    // Key 0 marks an empty slot and cannot be added.
    EXPECT_EQ(map.TryAddKeyGetIndex(0), -1);
}

TEST(LockFreeHashMap, CollidingKeysProbeToFreeSlotsAndSurviveARemovalBeforeThem)
{
    Map map(4, 8);
    // Equal low bits of the folded hash: all start probing at the same slot.
    const long long keys[] = {16, 32, 48, 64};
    int64_t slots[4];
    for (int i = 0; i < 4; ++i)
        slots[i] = Add(map, keys[i]);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(slots[i], (slots[0] + i) % 16);
    map.RemoveKey(32);
    EXPECT_EQ(map.TryGetIndexFromKey(48), slots[2]);
    EXPECT_EQ(map.TryGetIndexFromKey(64), slots[3]);
    map.RemoveAtIndex(static_cast<uint64_t>(slots[3]));
    map.RemoveAtIndex(static_cast<uint64_t>(slots[3])); // already empty: counted once
    EXPECT_EQ(map.Occupancy(), 2);
}

TEST(LockFreeHashMap, GrowsAtTwoThirdsAndKeepsEveryRecord)
{
    Map map(4, 8);
    for (long long key = 1; key <= 9; ++key)
        Add(map, key * 1000003, static_cast<uint64_t>(key));
    map.GrowIfNecessary();
    EXPECT_EQ(map.Size(), 16u); // 9 < 2 * 16 / 3
    Add(map, 10 * 1000003, 10);
    map.GrowIfNecessary();
    ASSERT_EQ(map.Size(), 32u);
    EXPECT_EQ(map.Occupancy(), 10);
    for (long long key = 1; key <= 10; ++key)
    {
        const int64_t slot = map.TryGetIndexFromKey(key * 1000003);
        ASSERT_GE(slot, 0);
        EXPECT_EQ(map.ValueAtIndex(static_cast<uint64_t>(slot)).payload, static_cast<uint64_t>(key));
        EXPECT_EQ(map.ValueAtIndex(static_cast<uint64_t>(slot)).key, key * 1000003);
    }
}

TEST(LockFreeHashMap, StopsGrowingAtTheMaximumAndThenRefusesKeys)
{
    Map map(2, 3);
    for (long long key = 1; key <= 3; ++key)
        ASSERT_GE(Add(map, key), 0);
    map.GrowIfNecessary();
    ASSERT_EQ(map.Size(), 8u);
    for (long long key = 4; key <= 8; ++key)
        ASSERT_GE(Add(map, key), 0);
    map.Grow();
    EXPECT_EQ(map.Size(), 8u);
    EXPECT_EQ(map.TryAddKeyGetIndex(9), -1);
    EXPECT_EQ(map.Occupancy(), 8);
}

TEST(LockFreeHashMap, ResetEmptiesEverySlot)
{
    Map map(4, 8);
    for (long long key = 1; key <= 5; ++key)
        Add(map, key, 1);
    map.Reset();
    EXPECT_EQ(map.Occupancy(), 0);
    for (uint64_t slot = 0; slot < map.Size(); ++slot)
    {
        EXPECT_EQ(map.KeyAtIndex(slot), 0);
        EXPECT_EQ(map.ValueAtIndex(slot).payload, 0u);
    }
}

TEST(LockFreeHashMap, RandomAddsAndRemovesMatchAPlainMap)
{
    Map map(6, 12);
    std::map<long long, uint64_t> reference;
    std::mt19937_64 random(20240611);
    for (int step = 0; step < 20000; ++step)
    {
        const long long key = static_cast<long long>(random() % 3000 + 1) << (random() % 3 * 12);
        if (reference.count(key) == 0 && random() % 3 != 0)
        {
            const uint64_t payload = random();
            ASSERT_GE(Add(map, key, payload), 0);
            reference[key] = payload;
        }
        else if (reference.count(key) != 0)
        {
            map.RemoveKey(key);
            reference.erase(key);
        }
        if (step % 97 == 0)
            map.GrowIfNecessary();
    }
    ASSERT_EQ(map.Occupancy(), static_cast<int64_t>(reference.size()));
    for (const auto& [key, payload] : reference)
    {
        const int64_t slot = map.TryGetIndexFromKey(key);
        ASSERT_GE(slot, 0) << key;
        EXPECT_EQ(map.ValueAtIndex(static_cast<uint64_t>(slot)).payload, payload);
    }
    size_t used = 0;
    for (uint64_t slot = 0; slot < map.Size(); ++slot)
        used += map.KeyAtIndex(slot) != 0 ? 1 : 0;
    EXPECT_EQ(used, reference.size());
}

// Threads add and remove keys of their own; a slot is never handed to two keys at once.
TEST(LockFreeHashMap, ConcurrentAddsAndRemovesNeverShareASlot)
{
    constexpr int kThreads = 8;
    constexpr int kKeysPerThread = 64;
    constexpr int kRounds = 300;
    Map map(10, 10);
    std::atomic<int> failures{0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                std::mt19937 random(static_cast<uint32_t>(t) + 1);
                int64_t slots[kKeysPerThread];
                for (int round = 0; round < kRounds && std::chrono::steady_clock::now() < deadline; ++round)
                {
                    for (int i = 0; i < kKeysPerThread; ++i)
                    {
                        const long long key = (static_cast<long long>(t + 1) << 40) | (random() % 100000 + 1) << 8 | i;
                        slots[i] = Add(map, key, static_cast<uint64_t>(key));
                        if (slots[i] < 0)
                            failures.fetch_add(1);
                    }
                    for (int i = 0; i < kKeysPerThread; ++i)
                    {
                        if (slots[i] < 0)
                            continue;
                        const Value value = map.ValueAtIndex(static_cast<uint64_t>(slots[i]));
                        const long long key = map.KeyAtIndex(static_cast<uint64_t>(slots[i]));
                        if (key != value.key || value.payload != static_cast<uint64_t>(key) || key >> 40 != t + 1)
                            failures.fetch_add(1);
                        map.RemoveKey(key);
                    }
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(map.Occupancy(), 0);
    for (uint64_t slot = 0; slot < map.Size(); ++slot)
        ASSERT_EQ(map.KeyAtIndex(slot), 0) << slot;
}
} // namespace
