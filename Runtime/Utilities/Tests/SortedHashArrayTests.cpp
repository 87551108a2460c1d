#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Utilities/SortedHashArray.h"
#include "Runtime/Utilities/SpookyV2.h"

namespace
{
Hash128 MakeHash(uint64_t high, uint64_t low = 0)
{
    Hash128 hash;
    hash.u64[0] = high;
    hash.u64[1] = low;
    return hash;
}

std::vector<uint64_t> Firsts(const SortedHashArray<Hash128>& array)
{
    std::vector<uint64_t> firsts;
    for (const Hash128& hash : array)
        firsts.push_back(hash.u64[0]);
    return firsts;
}

SortedHashArray<Hash128> Filled(std::initializer_list<uint64_t> values)
{
    SortedHashArray<Hash128> array;
    for (uint64_t value : values)
        array.push_back(MakeHash(value));
    return array;
}

TEST(SortedHashArray, SortOrdersAndDropsDuplicates)
{
    SortedHashArray<Hash128> array = Filled({3, 1, 4, 1, 0, 3, 2});
    array.sort();
    EXPECT_EQ(Firsts(array), (std::vector<uint64_t>{0, 1, 2, 3, 4}));

    array.remove(MakeHash(2));
    array.sort();
    EXPECT_EQ(Firsts(array), (std::vector<uint64_t>{0, 1, 3, 4}));

    // Absent hashes change nothing.
    array.remove(MakeHash(7));
    EXPECT_EQ(Firsts(array), (std::vector<uint64_t>{0, 1, 3, 4}));
}

// Ordered by the first 64-bit word, then the second, both unsigned.
TEST(SortedHashArray, OrdersByBothWordsUnsigned)
{
    SortedHashArray<Hash128> array;
    array.push_back(MakeHash(~0ull, 0));
    array.push_back(MakeHash(1, ~0ull));
    array.push_back(MakeHash(1, 2));
    array.sort();
    ASSERT_EQ(array.size(), 3u);
    EXPECT_EQ(array[0], MakeHash(1, 2));
    EXPECT_EQ(array[1], MakeHash(1, ~0ull));
    EXPECT_EQ(array[2], MakeHash(~0ull, 0));
}

TEST(SortedHashArray, BatchRemovalKeepsTheRestSorted)
{
    SortedHashArray<Hash128> array = Filled({9, 5, 1, 7, 3, 5});
    const Hash128 removed[] = {MakeHash(7), MakeHash(2), MakeHash(1), MakeHash(7)};
    array.remove(removed, 4);
    EXPECT_EQ(Firsts(array), (std::vector<uint64_t>{3, 5, 9}));
}

TEST(SortedHashArray, CombinedHashFoldsTheSortedElements)
{
    SortedHashArray<Hash128> empty;
    EXPECT_EQ(empty.GetCombinedHash(), Hash128());

    SortedHashArray<Hash128> array = Filled({2, 1, 2});
    uint64_t h1 = 0;
    uint64_t h2 = 0;
    const Hash128 first = MakeHash(1);
    const Hash128 second = MakeHash(2);
    SpookyHash::Hash128(&first, 16, &h1, &h2);
    SpookyHash::Hash128(&second, 16, &h1, &h2);
    EXPECT_EQ(array.GetCombinedHash(), MakeHash(h1, h2));

    // The order of insertion does not matter; any change does.
    SortedHashArray<Hash128> other = Filled({1, 2});
    EXPECT_EQ(other.GetCombinedHash(), array.GetCombinedHash());
    other.push_back(MakeHash(3));
    EXPECT_NE(other.GetCombinedHash(), array.GetCombinedHash());
    other.remove(MakeHash(3));
    EXPECT_EQ(other.GetCombinedHash(), array.GetCombinedHash());
    other.remove(MakeHash(1));
    EXPECT_NE(other.GetCombinedHash(), array.GetCombinedHash());
}
} // namespace
