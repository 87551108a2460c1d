// Sizing: the first allocation, growth at two thirds of live elements plus tombstones, the three
// rebuild sizes, reserve, shrinking, copies, and sizes the 32-bit mask cannot express.
#include <unistd.h>

#include <cstdint>

#include <gtest/gtest.h>

#include "Runtime/Core/Containers/HashMap.h"
#include "Runtime/Core/Containers/Tests/HashSetInspector.h"

namespace
{
// Fills a table with `buckets` buckets up to its threshold, then erases until `live` are left, so
// that the next insertion of a new key must rebuild.
void FillToThreshold(IntSet& set, size_t buckets, size_t live)
{
    set.reserve(buckets * 2 / 3);
    ASSERT_EQ(set.bucket_count(), buckets);
    const int threshold = int(buckets * 2 / 3);
    for (int i = 0; i < threshold; ++i)
        set.insert(i);
    ASSERT_EQ(set.bucket_count(), buckets);
    ASSERT_EQ(set.FreeCount(), 0u);
    for (int i = int(live); i < threshold; ++i)
        set.erase(i);
    ASSERT_EQ(set.size(), live);
}

TEST(HashSetGrowth, FirstTableTakesFortyTwoElementsThenDoubles)
{
    IntSet set;
    set.insert(0);
    EXPECT_EQ(set.bucket_count(), 64u);
    for (int i = 1; i < 42; ++i)
        set.insert(i);
    EXPECT_EQ(set.bucket_count(), 64u);
    EXPECT_EQ(set.FreeCount(), 0u);
    set.insert(42);
    EXPECT_EQ(set.bucket_count(), 128u);
    EXPECT_EQ(set.FreeCount(), 85u - 43u);
}

TEST(HashSetGrowth, ReserveSizesByItsOwnFormula)
{
    struct Case
    {
        size_t n;
        size_t buckets;
    };
    // Smallest power of two not below (3n + 1) / 2, with no minimum of 64.
    const Case cases[] = {{0, 0}, {1, 2}, {2, 4}, {3, 8}, {5, 8}, {42, 64}, {43, 128}, {100, 256}, {1000, 2048}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.n);
        IntSet set;
        set.reserve(c.n);
        EXPECT_EQ(set.bucket_count(), c.buckets);
        for (size_t i = 0; i < c.n; ++i)
            set.insert(int(i));
        EXPECT_EQ(set.bucket_count(), c.buckets) << "the reserved elements fit without a rebuild";
        IntSet sized(c.n, kMemHashMap);
        EXPECT_EQ(sized.bucket_count(), c.buckets);
    }
}

TEST(HashSetGrowth, SmallReservedTableDoublesWithoutTheMinimum)
{
    IntSet set;
    set.reserve(1);
    set.insert(1);
    EXPECT_EQ(set.bucket_count(), 2u);
    set.insert(2);
    EXPECT_EQ(set.bucket_count(), 4u);
}

TEST(HashSetGrowth, ReserveNeverShrinksAndPurgesTombstonesWhenItGrows)
{
    IntSet set;
    set.reserve(100);
    set.reserve(10);
    EXPECT_EQ(set.bucket_count(), 256u);
    for (int i = 0; i < 100; ++i)
        set.insert(i);
    for (int i = 0; i < 50; ++i)
        set.erase(i);
    set.reserve(200);
    EXPECT_EQ(set.bucket_count(), 512u);
    EXPECT_EQ(set.CountHashWords(kDeleted), 0u);
    EXPECT_EQ(set.FreeCount(), 341u - 50u);
    for (int i = 50; i < 100; ++i)
        EXPECT_EQ(set.count(i), 1u);
}

TEST(HashSetGrowth, RebuildSizeFollowsTheShareOfTombstones)
{
    struct Case
    {
        size_t buckets;
        size_t live; // the rest of the threshold are tombstones
        size_t rebuiltBuckets;
    };
    const Case cases[] = {
        {256, 170, 512}, // no tombstones: double
        {256, 85, 512},  // at most half tombstones: double
        {256, 84, 256},  // more than half tombstones: same size
        {256, 43, 256},  //
        {256, 42, 128},  // few live elements: halve
        {256, 0, 128},   //
        {128, 10, 64},   //
        {64, 21, 128},   // 2 x 21 = 42 reaches the threshold: double
        {64, 20, 64},    // same size
        {64, 2, 64},     // halving stops at 64 buckets
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.buckets << " buckets, " << c.live << " live");
        IntSet set;
        FillToThreshold(set, c.buckets, c.live);
        ASSERT_TRUE(set.insert(1000000).second);
        EXPECT_EQ(set.bucket_count(), c.rebuiltBuckets);
        EXPECT_EQ(set.CountHashWords(kDeleted), 0u);
        EXPECT_EQ(set.FreeCount(), uint32_t(c.rebuiltBuckets * 2 / 3 - set.size()));
        EXPECT_EQ(set.size(), c.live + 1);
        for (size_t i = 0; i < c.live; ++i)
            ASSERT_EQ(set.count(int(i)), 1u);
    }
}

TEST(HashSetGrowth, InsertRebuildsFirstEvenForAPresentKey)
{
    IntSet set;
    FillToThreshold(set, 64, 42);
    EXPECT_FALSE(set.insert(3).second);
    EXPECT_EQ(set.bucket_count(), 128u);
}

TEST(HashSetGrowth, SubscriptRebuildsOnlyForAMissingKey)
{
    Inspectable<core::hash_map<int, int>> map;
    for (int i = 0; i < 42; ++i)
        map[i] = i;
    ASSERT_EQ(map.FreeCount(), 0u);
    map[5] += 1;
    EXPECT_EQ(map.bucket_count(), 64u);
    EXPECT_EQ(map[5], 6);
    EXPECT_EQ(map[100], 0);
    EXPECT_EQ(map.bucket_count(), 128u);
    EXPECT_EQ(map.size(), 43u);
}

TEST(HashSetGrowth, ShrinkToFitKeepsRoomForOneMoreAndAtLeastSixtyFourBuckets)
{
    struct Case
    {
        size_t buckets;
        size_t size;
        size_t shrunk;
    };
    const Case cases[] = {
        {1024, 0, 64},   // an emptied table goes back to 64 buckets
        {64, 0, 64},     //
        {128, 42, 128},  // 42 is the threshold of 64 buckets: one more must not grow
        {128, 41, 64},   //
        {1024, 100, 256} // (3 x 101 + 1) / 2 = 152
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.buckets << " buckets, " << c.size << " elements");
        IntSet set;
        set.reserve(c.buckets * 2 / 3);
        for (size_t i = 0; i < c.size; ++i)
            set.insert(int(i));
        ASSERT_EQ(set.bucket_count(), c.buckets);
        set.shrink_to_fit();
        EXPECT_EQ(set.bucket_count(), c.shrunk);
        EXPECT_EQ(set.size(), c.size);
        set.insert(-1);
        EXPECT_EQ(set.bucket_count(), c.shrunk);
    }
}

TEST(HashSetGrowth, PlainEraseNeverShrinks)
{
    IntSet set;
    for (int i = 0; i < 170; ++i)
        set.insert(i);
    ASSERT_EQ(set.bucket_count(), 256u);
    for (int i = 0; i < 170; ++i)
        set.erase(i);
    EXPECT_EQ(set.bucket_count(), 256u);
}

TEST(HashSetGrowth, ShrinkingEraseRebuildsBelowItsThreshold)
{
    struct Case
    {
        bool aggressive;
        size_t sizeAfter;
        size_t buckets;
    };
    const Case cases[] = {
        {false, 43, 256}, {false, 42, 128}, {false, 0, 64}, // half size: 3s buckets
        {true, 69, 256},  {true, 68, 128},  {true, 10, 64}, // aggressive: (3 x 5s/4 + 1) / 2
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.aggressive ? "aggressive, " : "half size, ") << c.sizeAfter);
        IntSet set;
        set.reserve(170);
        for (int i = 0; i <= int(c.sizeAfter); ++i)
            set.insert(i);
        ASSERT_EQ(set.bucket_count(), 256u);
        if (c.aggressive)
            set.erase(set.find(0), core::shrink_aggressive_t());
        else
            EXPECT_EQ(set.erase(0, core::shrink_half_size_t()), 1u);
        EXPECT_EQ(set.bucket_count(), c.buckets);
        EXPECT_EQ(set.size(), c.sizeAfter);
        EXPECT_EQ(set.CountHashWords(kDeleted), c.buckets == 256 ? 1u : 0u);
    }
}

TEST(HashSetGrowth, CopiesAreSizedByTheSourceCountWithoutMinimum)
{
    struct Case
    {
        size_t size;
        size_t buckets;
    };
    const Case cases[] = {{0, 0}, {1, 2}, {3, 8}, {42, 64}, {43, 128}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        IntSet source;
        source.reserve(500);
        for (size_t i = 0; i < c.size; ++i)
            source.insert(int(i));
        const IntSet copy(source);
        EXPECT_EQ(copy.bucket_count(), c.buckets);
        IntSet assigned;
        for (int i = 0; i < 100; ++i)
            assigned.insert(-i);
        assigned = source;
        EXPECT_EQ(assigned.bucket_count(), c.buckets);
        EXPECT_EQ(assigned.FreeCount(), uint32_t(c.buckets * 2 / 3 - c.size));
        EXPECT_TRUE(assigned == source);
    }
}

// The out-of-memory tests ask for more than the 32-bit mask can express.
class HashSetGrowthDeathTest : public testing::TestWithParam<size_t>
{
};

TEST_P(HashSetGrowthDeathTest, SizeBeyondTheMaskFailsInTheAllocator)
{
    EXPECT_DEATH(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO); // the report goes to the console
            IntSet set;
            set.reserve(GetParam());
        },
        "Overflow in memory allocator.");
}

// 2^29 buckets of 8-byte nodes is the largest table; 2^30 and every larger count must be refused.
INSTANTIATE_TEST_SUITE_P(Counts, HashSetGrowthDeathTest,
                         testing::Values(size_t(1) << 29, size_t(UINT32_MAX), size_t(UINT32_MAX) + 1, SIZE_MAX / 3,
                                         SIZE_MAX));
} // namespace
