// The sorted set: ordered insertion under any strict order, bulk appends sorted once with the last
// duplicate kept, erasure, the sorted flag through every operation, and capacities.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>
#include <vector>

#include "Runtime/Core/Containers/FlatSet.h"

namespace
{
template <typename Set>
std::vector<int> Contents(const Set& set)
{
    return std::vector<int>(set.begin(), set.end());
}

// Orders by the key alone, so that elements with equal keys but other tags are equivalent.
struct Tagged
{
    int key;
    int tag;
    bool operator==(const Tagged& other) const { return key == other.key && tag == other.tag; }
};
struct TaggedLess
{
    bool operator()(const Tagged& a, const Tagged& b) const { return a.key < b.key; }
};

TEST(FlatSet, InsertKeepsTheOrderOfTheComparison)
{
    std::mt19937 random(5);
    core::flat_set<int> ascending;
    core::flat_set<int, std::greater<int>> descending;
    std::set<int> reference;
    for (int i = 0; i < 301; ++i)
    {
        const int value = static_cast<int>(random() % 200);
        const bool isNew = reference.insert(value).second;
        const auto up = ascending.insert(value);
        const auto down = descending.insert(value);
        ASSERT_EQ(up.second, isNew);
        ASSERT_EQ(down.second, isNew);
        ASSERT_EQ(*up.first, value);
        ASSERT_EQ(*down.first, value);
    }
    EXPECT_EQ(Contents(ascending), std::vector<int>(reference.begin(), reference.end()));
    EXPECT_EQ(Contents(descending), std::vector<int>(reference.rbegin(), reference.rend()));
    EXPECT_TRUE(ascending.sorted());
}

TEST(FlatSet, InsertingAnEquivalentElementReturnsTheExistingOne)
{
    core::flat_set<Tagged, TaggedLess> set;
    set.insert(Tagged{3, 1});
    set.insert(Tagged{1, 1});
    const auto again = set.insert(Tagged{3, 2});
    EXPECT_FALSE(again.second);
    EXPECT_EQ(again.first, set.begin() + 1);
    EXPECT_EQ(again.first->tag, 1);
    EXPECT_EQ(set.size(), 2u);
}

TEST(FlatSet, FindAndCountNeedAnEquivalentElement)
{
    core::flat_set<int> set;
    for (int value : {10, 20, 30})
        set.insert(value);
    EXPECT_EQ(set.find(20), set.begin() + 1);
    EXPECT_EQ(set.find(25), set.end());
    EXPECT_EQ(set.find(5), set.end());
    EXPECT_EQ(set.find(35), set.end());
    EXPECT_EQ(set.count(30), 1u);
    EXPECT_EQ(set.count(31), 0u);
}

// Of every run of equivalent elements appended unsorted, the last one appended stays.
TEST(FlatSet, BulkSortKeepsTheLastAppendedDuplicate)
{
    struct Case
    {
        const char* name;
        std::vector<Tagged> appended;
        std::vector<Tagged> expected;
    };
    const Case cases[] = {
        {"run after the first element", {{1, 0}, {5, 1}, {5, 2}, {5, 3}, {9, 4}}, {{1, 0}, {5, 3}, {9, 4}}},
        {"run before the last element", {{9, 0}, {2, 1}, {2, 2}, {7, 3}}, {{2, 2}, {7, 3}, {9, 0}}},
        {"several runs, scattered", {{4, 0}, {1, 1}, {4, 2}, {1, 3}, {8, 4}, {4, 5}}, {{1, 3}, {4, 5}, {8, 4}}},
        {"everything equivalent", {{6, 0}, {6, 1}, {6, 2}}, {{6, 2}}},
        {"no duplicates", {{3, 0}, {2, 1}, {1, 2}}, {{1, 2}, {2, 1}, {3, 0}}},
    };
    for (const Case& c : cases)
    {
        core::flat_set<Tagged, TaggedLess> set;
        for (const Tagged& element : c.appended)
            set.emplace_back_unsorted(element);
        EXPECT_FALSE(set.sorted()) << c.name;
        set.sort_and_remove_duplicates();
        EXPECT_TRUE(set.sorted()) << c.name;
        EXPECT_EQ(std::vector<Tagged>(set.begin(), set.end()), c.expected) << c.name;

        core::flat_set<Tagged, TaggedLess> bulk;
        bulk.insert(c.appended.begin(), c.appended.end());
        EXPECT_EQ(std::vector<Tagged>(bulk.begin(), bulk.end()), c.expected) << c.name << " (range insert)";
    }
}

TEST(FlatSet, RangeInsertAndAssignOverrideEquivalentElements)
{
    core::flat_set<Tagged, TaggedLess> set;
    set.insert(Tagged{1, 0});
    set.insert(Tagged{2, 0});
    const Tagged more[] = {{2, 1}, {3, 1}};
    set.insert(more, more + 2);
    EXPECT_EQ(std::vector<Tagged>(set.begin(), set.end()), (std::vector<Tagged>{{1, 0}, {2, 1}, {3, 1}}));

    set.emplace_back_unsorted(Tagged{0, 0});
    const Tagged replacement[] = {{8, 2}, {4, 2}, {8, 3}};
    set.assign(replacement, replacement + 3);
    EXPECT_TRUE(set.sorted());
    EXPECT_EQ(std::vector<Tagged>(set.begin(), set.end()), (std::vector<Tagged>{{4, 2}, {8, 3}}));

    set.assign_range(std::vector<Tagged>{{5, 4}});
    EXPECT_EQ(std::vector<Tagged>(set.begin(), set.end()), (std::vector<Tagged>{{5, 4}}));
}

TEST(FlatSet, EraseKeepsTheOrderAndReturnsTheNextPosition)
{
    core::flat_set<int> set;
    for (int value : {5, 1, 4, 2, 3})
        set.insert(value);

    auto next = set.erase(3);
    EXPECT_EQ(*next, 4);
    EXPECT_EQ(Contents(set), (std::vector<int>{1, 2, 4, 5}));
    EXPECT_EQ(set.erase(42), set.end());
    EXPECT_EQ(set.size(), 4u);

    next = set.erase(set.end() - 1);
    EXPECT_EQ(next, set.end());
    EXPECT_EQ(Contents(set), (std::vector<int>{1, 2, 4}));

    next = set.erase(set.begin(), set.end());
    EXPECT_EQ(next, set.end());
    EXPECT_TRUE(set.empty());
}

TEST(FlatSet, EqualityNeedsTheSameSortedState)
{
    core::flat_set<int> sortedSet;
    sortedSet.insert(1);
    sortedSet.insert(2);
    core::flat_set<int> unsortedSet;
    unsortedSet.emplace_back_unsorted(1);
    unsortedSet.emplace_back_unsorted(2);
    EXPECT_TRUE(unsortedSet.begin()[1] == 2);
    EXPECT_NE(sortedSet, unsortedSet);

    unsortedSet.sort_and_remove_duplicates();
    EXPECT_EQ(sortedSet, unsortedSet);
    unsortedSet.insert(3);
    EXPECT_NE(sortedSet, unsortedSet);
}

TEST(FlatSet, ClearingLeavesTheSetSorted)
{
    core::flat_set<int> set;
    set.emplace_back_unsorted(2);
    set.emplace_back_unsorted(1);
    set.clear();
    EXPECT_TRUE(set.sorted());
    EXPECT_TRUE(set.empty());
    EXPECT_EQ(set.capacity(), 2u);

    set.emplace_back_unsorted(2);
    set.clear_dealloc();
    EXPECT_TRUE(set.sorted());
    EXPECT_EQ(set.capacity(), 0u);
}

TEST(FlatSet, CapacityDoublesOnInsertAndIsExactOnRequest)
{
    core::flat_set<int> set;
    set.insert(10);
    EXPECT_EQ(set.capacity(), 1u);
    for (int value : {20, 30, 40})
        set.insert(value);
    EXPECT_EQ(set.capacity(), 4u);
    set.insert(25); // into the middle of a full set
    EXPECT_EQ(set.capacity(), 8u);
    EXPECT_EQ(Contents(set), (std::vector<int>{10, 20, 25, 30, 40}));

    set.shrink_to_fit();
    EXPECT_EQ(set.capacity(), 5u);
    set.reserve(11);
    EXPECT_EQ(set.capacity(), 11u);
    set.reserve(3);
    EXPECT_EQ(set.capacity(), 11u);

    core::flat_set<int> reserved(6, kMemDynamicArray);
    EXPECT_EQ(reserved.capacity(), 6u);
    EXPECT_TRUE(reserved.empty());
}

TEST(FlatSet, CopiesAndMovesCarryTheSortedState)
{
    core::flat_set<int> set;
    set.reserve(16);
    set.emplace_back_unsorted(3);
    set.emplace_back_unsorted(1);

    core::flat_set<int> copy(set);
    EXPECT_FALSE(copy.sorted());
    EXPECT_EQ(copy.capacity(), 2u);
    EXPECT_EQ(Contents(copy), (std::vector<int>{3, 1}));

    core::flat_set<int> moved(std::move(set));
    EXPECT_FALSE(moved.sorted());
    EXPECT_EQ(Contents(moved), (std::vector<int>{3, 1}));

    core::flat_set<int> other;
    other.insert(7);
    other.swap(moved);
    EXPECT_TRUE(moved.sorted());
    EXPECT_FALSE(other.sorted());
    EXPECT_EQ(Contents(moved), (std::vector<int>{7}));

    moved = std::move(other);
    EXPECT_FALSE(moved.sorted());
    EXPECT_EQ(Contents(moved), (std::vector<int>{3, 1}));
}
} // namespace
