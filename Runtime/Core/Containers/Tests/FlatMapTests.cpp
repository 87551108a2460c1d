// The sorted map: lookups by key, subscript and insert, the last duplicate winning in bulk fills,
// and keys and values built under the map's label.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Runtime/Core/Containers/FlatMap.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/Tests/ContainersTestSupport.h"
#include "Runtime/Core/Tests/LabelCounting.h"

namespace
{
TEST(FlatMap, PairCompareOrdersByTheKeyOnEitherSide)
{
    const core::PairCompare<std::less<int>, int const, int> compare{};
    const core::pair<int, int> low(1, 99);
    const core::pair<int, int> high(2, 0);
    EXPECT_TRUE(compare(low, high));
    EXPECT_FALSE(compare(high, low));
    EXPECT_FALSE(compare(low, core::pair<int, int>(1, 0)));
    EXPECT_TRUE(compare(low, 2));
    EXPECT_FALSE(compare(low, 1));
    EXPECT_TRUE(compare(0, low));
    EXPECT_FALSE(compare(1, low));
}

TEST(FlatMap, InsertKeepsAnExistingValue)
{
    core::flat_map<int, core::string> map;
    const auto first = map.insert(4, core::string("four"));
    EXPECT_TRUE(first.second);
    const auto again = map.insert(4, core::string("vier"));
    EXPECT_FALSE(again.second);
    EXPECT_EQ(again.first, first.first);
    EXPECT_EQ(again.first->second, "four");

    map.insert(2, core::string("two"));
    map.insert(9, core::string("nine"));
    EXPECT_EQ(map.begin()->first, 2);
    EXPECT_EQ((map.end() - 1)->first, 9);
    EXPECT_EQ(map.find(4)->second, "four");
    EXPECT_EQ(map.find(5), map.end());
    EXPECT_EQ(map.count(9), 1u);
}

TEST(FlatMap, SubscriptFindsOrInsertsADefaultValue)
{
    core::flat_map<int, int, std::greater<int>> map;
    map[1] = 10;
    map[3] = 30;
    EXPECT_EQ(map[2], 0);
    EXPECT_EQ(map.size(), 3u);
    EXPECT_EQ(map[3], 30);
    EXPECT_EQ(map.size(), 3u);
    int keys[3];
    int i = 0;
    for (const auto& element : map)
        keys[i++] = element.first;
    EXPECT_EQ(keys[0], 3);
    EXPECT_EQ(keys[1], 2);
    EXPECT_EQ(keys[2], 1);
}

TEST(FlatMap, BulkFillKeepsTheValueAppendedLast)
{
    core::flat_map<int, int> map;
    map.emplace_back_unsorted(5, 1);
    map.emplace_back_unsorted(2, 1);
    map.emplace_back_unsorted(5, 2);
    map.emplace_back_unsorted(2, 2);
    map.emplace_back_unsorted(5, 3);
    map.sort_and_remove_duplicates();
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map.find(2)->second, 2);
    EXPECT_EQ(map.find(5)->second, 3);
}

TEST(FlatMap, InsertedValueMayComeFromTheMapItself)
{
    core::flat_map<int, core::string> map;
    map.insert(1, core::string(kHeapText));
    for (int key = 2; key < 40; ++key)
    {
        // The argument is an element that the growth moves.
        map.insert(key, map.find(key - 1)->second);
    }
    for (const auto& element : map)
        ASSERT_EQ(element.second, kHeapText) << element.first;
}

class FlatMapLabelTest : public LabelCountingTest
{
};

TEST_F(FlatMapLabelTest, KeysAndValuesLiveUnderTheMapLabel)
{
    const size_t before = Count(kMemFile);
    {
        core::flat_map<core::string, core::string> map(kMemFile);
        map.insert(core::string(kHeapText), core::string(kHeapText));
        core::string& value = map[core::string("missing")];
        EXPECT_TRUE(value.empty());
        EXPECT_EQ(value.get_memory_label().identifier, kMemFileId);
        map.emplace_back_unsorted(core::string("zzz"), core::string(kHeapText));
        map.sort_and_remove_duplicates();
        for (const auto& element : map)
        {
            EXPECT_EQ(element.first.get_memory_label().identifier, kMemFileId);
            EXPECT_EQ(element.second.get_memory_label().identifier, kMemFileId);
        }

        core::flat_map<core::string, core::string> copy(map, kMemString);
        EXPECT_EQ(copy.capacity(), copy.size());
        for (const auto& element : copy)
            EXPECT_EQ(element.second.get_memory_label().identifier, kMemStringId);
        EXPECT_EQ(copy, map);
    }
    EXPECT_EQ(Count(kMemFile), before);
}
} // namespace
