// Node markers, the probe sequence, lookups across tombstones, erasure and iteration.
#include <algorithm>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Core/Containers/Tests/HashSetInspector.h"

namespace
{
// 12-byte nodes count the mask in units of 4 bytes: bucket = (hash AND mask) / 4.
constexpr uint32_t HashForBucket(uint32_t bucket)
{
    return bucket * 4;
}

TEST(HashSet, NeverAllocatedTableAnswersWithoutAnArray)
{
    IntSet set;
    EXPECT_EQ(set.bucket_count(), 0u);
    EXPECT_TRUE(set.empty());
    EXPECT_TRUE(set.begin() == set.end());
    EXPECT_TRUE(set.find(3) == set.end());
    EXPECT_EQ(set.count(3), 0u);
    EXPECT_EQ(set.erase(3), 0u);
    EXPECT_EQ(set.erase(3, core::shrink_half_size_t()), 0u);
    set.clear();
    set.shrink_to_fit();
    EXPECT_EQ(set.bucket_count(), 0u);

    const IntSet other;
    EXPECT_EQ(set.NodeArray(), other.NodeArray()); // both on the shared empty node
}

TEST(HashSet, FreshNodesAreMarkedEmpty)
{
    IntSet set;
    set.reserve(42);
    ASSERT_EQ(set.bucket_count(), 64u);
    EXPECT_EQ(set.CountHashWords(kEmpty), 64u);
    EXPECT_EQ(set.FreeCount(), 42u);
}

TEST(HashSet, HashWordIsTheHashWithItsTwoLowBitsCleared)
{
    struct Case
    {
        uint32_t hash;
        uint32_t word;
    };
    // Hashes equal to the markers are stored as ordinary words and stay findable.
    const Case cases[] = {
        {0xFFFFFFFFu, 0xFFFFFFFCu},
        {0xFFFFFFFEu, 0xFFFFFFFCu},
        {0xFFFFFFFDu, 0xFFFFFFFCu},
        {0x12345677u, 0x12345674u},
        {0u, 0u},
    };
    KeyedSet set;
    int id = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.hash);
        const Keyed key{c.hash, id++};
        ASSERT_TRUE(set.insert(key).second);
        const auto found = set.find(key);
        ASSERT_TRUE(found != set.end());
        EXPECT_EQ(set.HashWord(set.BucketOf(found)), c.word);
    }
    EXPECT_EQ(set.size(), 5u);
}

TEST(HashSet, CollidingElementsFollowTheTriangularProbeSequence)
{
    struct Case
    {
        uint32_t startBucket;
        std::vector<size_t> buckets;
    };
    const Case cases[] = {
        {5, {5, 6, 8, 11, 15, 20, 26, 33, 41, 50}}, {60, {60, 61, 63, 2, 6, 11, 17}}, // wraps modulo the 64 buckets
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.startBucket);
        KeyedSet set;
        set.reserve(42);
        for (size_t i = 0; i < c.buckets.size(); ++i)
        {
            // The low bits below the unit do not move the bucket.
            const Keyed key{HashForBucket(c.startBucket) + uint32_t(i % 4), int(i)};
            const auto result = set.insert(key);
            ASSERT_TRUE(result.second);
            EXPECT_EQ(set.BucketOf(result.first), c.buckets[i]) << "element " << i;
        }
    }
}

TEST(HashSet, ErasureLeavesATombstoneThatLookupsPassAndInsertionsReuse)
{
    KeyedSet set;
    set.reserve(42);
    const uint32_t hash = HashForBucket(9);
    const Keyed a{hash, 1}, b{hash, 2}, c{hash, 3}, d{hash, 4};
    set.insert(a);
    set.insert(b);
    set.insert(c);
    const size_t bucketOfB = set.BucketOf(set.find(b));
    const uint32_t freeBefore = set.FreeCount();

    EXPECT_EQ(set.erase(b), 1u);
    EXPECT_EQ(set.HashWord(bucketOfB), kDeleted);
    EXPECT_EQ(set.FreeCount(), freeBefore); // tombstones keep counting against the threshold
    EXPECT_TRUE(set.find(b) == set.end());
    EXPECT_TRUE(set.find(c) != set.end()); // found past the tombstone

    // A new element takes the first tombstone on its path, which uses up no free slot.
    const auto result = set.insert(d);
    EXPECT_TRUE(result.second);
    EXPECT_EQ(set.BucketOf(result.first), bucketOfB);
    EXPECT_EQ(set.FreeCount(), freeBefore);
    EXPECT_EQ(set.size(), 3u);

    // A present key is found, not inserted again beside a tombstone.
    set.erase(a);
    EXPECT_FALSE(set.insert(c).second);
    EXPECT_EQ(set.size(), 2u);
}

TEST(HashSet, ErasingAMissingKeyChangesNothing)
{
    KeyedSet set;
    for (int i = 0; i < 30; ++i)
        set.insert(Keyed{HashForBucket(uint32_t(i % 5)), i});
    ASSERT_EQ(set.erase(Keyed{HashForBucket(3), 3}), 1u);
    const std::vector<uint32_t> words = set.HashWords();
    const uint32_t freeBefore = set.FreeCount();

    const Keyed missing[] = {{HashForBucket(2), 1000}, {HashForBucket(40), 1001}, {HashForBucket(3), 3}};
    for (const Keyed& key : missing)
    {
        EXPECT_EQ(set.erase(key), 0u);
        EXPECT_EQ(set.erase(key, core::shrink_half_size_t()), 0u);
    }
    EXPECT_EQ(set.HashWords(), words);
    EXPECT_EQ(set.FreeCount(), freeBefore);
    EXPECT_EQ(set.size(), 29u);
}

TEST(HashSet, IterationVisitsLiveElementsOnly)
{
    IntSet set;
    for (int i = 0; i < 101; ++i)
        set.insert(i);
    for (int i = 0; i < 101; i += 2)
        set.erase(i);
    ASSERT_GT(set.CountHashWords(kDeleted), 0u);

    std::multiset<int> seen;
    for (int value : set)
        seen.insert(value);
    std::multiset<int> odd;
    for (int i = 1; i < 101; i += 2)
        odd.insert(i);
    EXPECT_EQ(seen, odd);

    const IntSet& constSet = set;
    EXPECT_EQ(size_t(std::distance(constSet.begin(), constSet.end())), set.size());
}

TEST(HashSet, ErasingWhileIteratingVisitsEveryElementOnce)
{
    IntSet set;
    for (int i = 0; i < 77; ++i)
        set.insert(i * 13);
    std::multiset<int> visited;
    for (auto it = set.begin(); it != set.end();)
    {
        visited.insert(*it);
        if (*it % 3 == 0)
            it = set.erase(it);
        else
            ++it;
    }
    EXPECT_EQ(visited.size(), 77u);
    EXPECT_EQ(std::set<int>(visited.begin(), visited.end()).size(), 77u);
    for (int value : set)
        EXPECT_NE(value % 3, 0);
    EXPECT_EQ(set.size(), 77u - 26u);
}

TEST(HashSet, ErasingTheOnlyElementThroughItsIteratorReturnsEnd)
{
    IntSet set;
    set.insert(5);
    EXPECT_TRUE(set.erase(set.find(5)) == set.end());
    EXPECT_TRUE(set.empty());
}

TEST(HashSet, ClearKeepsTheArrayAndClearDeallocReleasesIt)
{
    IntSet set;
    for (int i = 0; i < 100; ++i)
        set.insert(i);
    set.erase(7);
    const size_t buckets = set.bucket_count();
    set.clear();
    EXPECT_TRUE(set.empty());
    EXPECT_EQ(set.bucket_count(), buckets);
    EXPECT_EQ(set.CountHashWords(kEmpty), buckets);
    EXPECT_EQ(set.FreeCount(), uint32_t(2 * buckets / 3));
    EXPECT_TRUE(set.begin() == set.end());

    set.insert(1);
    set.clear_dealloc();
    EXPECT_EQ(set.bucket_count(), 0u);
    EXPECT_EQ(set.FreeCount(), 0u);
    EXPECT_EQ(set.NodeArray(), IntSet().NodeArray());
    EXPECT_TRUE(set.insert(2).second);
    EXPECT_EQ(set.bucket_count(), 64u);
}

TEST(HashSet, EqualityComparesContentNotLayout)
{
    IntSet a;
    IntSet b;
    b.reserve(500);
    for (int i = 0; i < 50; ++i)
    {
        a.insert(i);
        b.insert(49 - i);
    }
    EXPECT_TRUE(a == b);
    b.erase(10);
    EXPECT_TRUE(a != b);
    b.insert(100);
    EXPECT_TRUE(a != b);
}
} // namespace
