#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "Runtime/Utilities/Tests/ContainerTestSupport.h"
#include "Runtime/Utilities/VectorMap.h"
#include "Runtime/Utilities/VectorSet.h"

namespace
{
template <typename Set>
std::vector<int> Contents(const Set& set)
{
    return std::vector<int>(set.begin(), set.end());
}
} // namespace

class SortedVector : public ContainerTest
{
};

TEST_F(SortedVector, InsertOneKeepsTheOrderAndRefusesEquivalents)
{
    vector_set<int, std::greater<int>> set;
    for (int value : {4, 9, 1, 9, 6})
        set.insert_one(value);
    EXPECT_EQ(Contents(set), (std::vector<int>{9, 6, 4, 1}));

    const auto again = set.insert_one(6);
    EXPECT_FALSE(again.second);
    EXPECT_EQ(again.first, set.begin() + 1);
    const auto fresh = set.insert_one(5);
    EXPECT_TRUE(fresh.second);
    EXPECT_EQ(*fresh.first, 5);
    EXPECT_EQ(set.count_one(5), 1u);
    EXPECT_EQ(set.count_one(7), 0u);
    EXPECT_EQ(set.find(7), set.end());
}

TEST_F(SortedVector, EraseOneRemovesOnlyAnExistingKey)
{
    vector_set<int> set;
    for (int value : {1, 2, 3, 4})
        set.insert_one(value);
    EXPECT_EQ(set.erase_one(2), 1u);
    EXPECT_EQ(set.erase_one(2), 0u);
    EXPECT_EQ(set.erase_one(4), 1u);
    EXPECT_EQ(Contents(set), (std::vector<int>{1, 3}));
}

// The opposite of core::flat_map: of equal keys appended unsorted, the first one appended stays.
TEST_F(SortedVector, BulkSortKeepsTheFirstAppendedDuplicate)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, int>> appended;
        std::vector<std::pair<int, int>> expected;
    };
    const Case cases[] = {
        {"run after the first element", {{1, 0}, {5, 1}, {5, 2}, {5, 3}, {9, 4}}, {{1, 0}, {5, 1}, {9, 4}}},
        {"run before the last element", {{9, 0}, {2, 1}, {2, 2}, {7, 3}}, {{2, 1}, {7, 3}, {9, 0}}},
        {"several runs, scattered", {{4, 0}, {1, 1}, {4, 2}, {1, 3}, {8, 4}, {4, 5}}, {{1, 1}, {4, 0}, {8, 4}}},
    };
    for (const Case& c : cases)
    {
        vector_map<int, int> map;
        for (const auto& element : c.appended)
            map.push_unsorted(element.first, element.second);
        map.sort_clear_duplicates();
        EXPECT_EQ((std::vector<std::pair<int, int>>(map.begin(), map.end())), c.expected) << c.name;
    }
}

TEST_F(SortedVector, MapSubscriptFindsOrInsertsADefaultValue)
{
    vector_map<int, int> map;
    map[7] = 70;
    map[3] = 30;
    EXPECT_EQ(map[5], 0);
    EXPECT_EQ(map[7], 70);
    EXPECT_EQ(map.size(), 3u);
    EXPECT_EQ(map.begin()->first, 3);
    EXPECT_EQ(map.find(5)->second, 0);
    EXPECT_EQ(map.count_one(4), 0u);

    int* value = nullptr;
    map.find_or_insert(value, 3);
    EXPECT_EQ(*value, 30);
    EXPECT_EQ(map.size(), 3u);
}

TEST_F(SortedVector, StorageComesFromTheAllocatorLabel)
{
    typedef stl_allocator<int, kMemFileId> FileAllocator;
    const size_t before = manager->GetAllocCount(kMemFile);
    {
        vector_set<int, std::less<int>, FileAllocator> set;
        set.reserve(8);
        EXPECT_EQ(manager->GetAllocCount(kMemFile), before + 1);
        EXPECT_EQ(set.get_allocator().label().identifier, kMemFileId);
        for (int i = 0; i < 100; ++i)
            set.push_unsorted(i % 10);
        set.sort_clear_duplicates();
        EXPECT_EQ(set.size(), 10u);
        EXPECT_EQ(manager->GetAllocCount(kMemFile), before + 1);
    }
    EXPECT_EQ(manager->GetAllocCount(kMemFile), before);
}
