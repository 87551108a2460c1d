// The map's own operations: subscript, insert, insert_or_assign, equality, insertions whose
// argument refers into the map while it rebuilds, and the keys the engine uses most.
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Core/Containers/HashMap.h"
#include "Runtime/Core/Containers/Tests/ContainersTestSupport.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/HashFunctions.h"

namespace
{
TEST(HashMap, SubscriptInsertsAValueInitialisedValueOnce)
{
    core::hash_map<int, int> map;
    EXPECT_EQ(map[4], 0);
    map[4] = 9;
    int& value = map[4];
    EXPECT_EQ(value, 9);
    EXPECT_EQ(&value, &map[4]);
    EXPECT_EQ(map.size(), 1u);

    core::hash_map<int, core::string> strings;
    EXPECT_TRUE(strings[1].empty());
}

TEST(HashMap, InsertKeepsAndInsertOrAssignReplacesAnExistingValue)
{
    core::hash_map<int, core::string> map;
    auto first = map.insert(1, core::string("one"));
    EXPECT_TRUE(first.second);
    EXPECT_EQ(first.first->second, "one");

    auto again = map.insert(1, core::string("uno"));
    EXPECT_FALSE(again.second);
    EXPECT_EQ(again.first->second, "one");

    auto assigned = map.insert_or_assign(1, core::string("eins"));
    EXPECT_FALSE(assigned.second);
    EXPECT_EQ(map[1], "eins");

    auto fresh = map.insert_or_assign(2, core::string("zwei"));
    EXPECT_TRUE(fresh.second);
    EXPECT_EQ(fresh.first->first, 2);
    EXPECT_EQ(map.size(), 2u);
}

TEST(HashMap, EqualityNeedsTheSameKeysWithEqualValues)
{
    struct Case
    {
        const char* name;
        std::initializer_list<std::pair<int, int>> a, b;
        bool equal;
    };
    const Case cases[] = {
        {"same content, other order", {{1, 10}, {2, 20}, {3, 30}}, {{3, 30}, {1, 10}, {2, 20}}, true},
        {"same keys, one value differs", {{1, 10}, {2, 20}}, {{1, 10}, {2, 21}}, false},
        {"different sizes", {{1, 10}, {2, 20}}, {{1, 10}}, false},
        {"same size, other keys", {{1, 10}, {2, 20}}, {{1, 10}, {3, 20}}, false},
        {"both empty", {}, {}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        core::hash_map<int, int> a;
        core::hash_map<int, int> b;
        b.reserve(300);
        for (const auto& element : c.a)
            a[element.first] = element.second;
        for (const auto& element : c.b)
            b[element.first] = element.second;
        EXPECT_EQ(a == b, c.equal);
        EXPECT_EQ(b == a, c.equal);
        EXPECT_EQ(a != b, !c.equal);
    }
}

TEST(HashMap, ArgumentsReferringIntoTheMapSurviveTheRebuildTheyCause)
{
    core::hash_map<int, core::string> map;
    for (int i = 0; i < 42; ++i)
        map[i] = core::string(kHeapText) + char('a' + i % 26);
    ASSERT_EQ(map.bucket_count(), 64u);

    // The next insertion rebuilds before it copies the value it was given.
    map.insert(100, map[7]);
    ASSERT_EQ(map.bucket_count(), 128u);
    EXPECT_EQ(map[100], map[7]);

    core::hash_map<int, int> numbers;
    for (int i = 0; i < 42; ++i)
        numbers[i] = i + 1000;
    numbers[numbers[3]] = 5; // the key is a value of the map
    EXPECT_EQ(numbers[1003], 5);
    EXPECT_EQ(numbers.size(), 43u);
    numbers.insert_or_assign(2000, numbers[4]);
    EXPECT_EQ(numbers[2000], 1004);
}

TEST(HashMap, StringKeysAreFoundByContent)
{
    core::hash_map<core::string, int> map;
    map[core::string("alpha")] = 1;
    map[core::string(kHeapText)] = 2;
    EXPECT_EQ(map.count(core::string("alpha")), 1u);
    EXPECT_EQ(map.find(core::string(kHeapText))->second, 2);
    EXPECT_TRUE(map.find(core::string("alph")) == map.end());
    EXPECT_EQ(map.erase(core::string("alpha")), 1u);
    EXPECT_EQ(map.size(), 1u);
}
// Content hashes as keys (asset and shader-variant caches): the map hashes each by its first word.
TEST(HashMap, Hash128KeysAreFoundErasedAndKeptApart)
{
    const auto key = [](int i)
    {
        const std::string text = "asset " + std::to_string(i);
        return ComputeHash128(text.data(), text.size());
    };
    core::hash_map<Hash128, int> map;
    const int count = 3000;
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(map.insert(key(i), i).second);
    for (int i = 0; i < count; i += 2)
        EXPECT_EQ(map.erase(key(i)), 1u);
    EXPECT_EQ(map.size(), size_t(count / 2));
    for (int i = 0; i < count; ++i)
    {
        const auto found = map.find(key(i));
        if (i % 2 == 0)
            EXPECT_TRUE(found == map.end()) << i;
        else if (found == map.end())
            ADD_FAILURE() << "missing key " << i;
        else
            EXPECT_EQ(found->second, i);
    }
}
} // namespace
