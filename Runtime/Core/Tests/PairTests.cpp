// The pair passes a label to its label-taking members and orders lexicographically.
#include <gtest/gtest.h>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Pair.h"

namespace
{
const char kLong[] = "a string long enough for a heap block of its own";

typedef core::pair<int, core::string> IntString;

TEST(Pair, LabelReachesTheMembersThatTakeOne)
{
    const IntString labelled(3, kLong, kMemFile);
    EXPECT_EQ(labelled.first, 3);
    EXPECT_EQ(labelled.second, kLong);
    EXPECT_EQ(labelled.second.get_memory_label().identifier, kMemFileId);

    EXPECT_EQ(IntString().second.get_memory_label().identifier, kMemStringId);
    EXPECT_EQ(IntString(kMemManager).second.get_memory_label().identifier, kMemManagerId);
    EXPECT_EQ(IntString(kMemManager).first, 0);
}

TEST(Pair, CopiesKeepOrReplaceTheLabel)
{
    const IntString source(1, kLong, kMemFile);
    const IntString plainCopy(source);
    EXPECT_EQ(plainCopy.second.get_memory_label().identifier, kMemFileId);
    const IntString labelledCopy(source, kMemManager);
    EXPECT_EQ(labelledCopy.second.get_memory_label().identifier, kMemManagerId);
    EXPECT_EQ(labelledCopy, source);
}

TEST(Pair, KeyWithDefaultValueInitialisesTheSecond)
{
    const core::pair<int, int> numbers(core::key_and_default_value_t(), 9);
    EXPECT_EQ(numbers.first, 9);
    EXPECT_EQ(numbers.second, 0);
    const core::pair<const int, core::string> node(core::key_and_default_value_t(), 4, kMemFile);
    EXPECT_TRUE(node.second.empty());
    EXPECT_EQ(node.second.get_memory_label().identifier, kMemFileId);
}

TEST(Pair, OrdersByFirstThenBySecond)
{
    struct Case
    {
        int a1, a2, b1, b2;
        bool less, equal;
    };
    const Case cases[] = {
        {1, 9, 2, 0, true, false},  // different firsts decide alone
        {2, 0, 1, 9, false, false}, //
        {1, 1, 1, 2, true, false},  // equal firsts: the seconds decide
        {1, 2, 1, 1, false, false}, //
        {1, 1, 1, 1, false, true},  //
    };
    for (const Case& c : cases)
    {
        const core::pair<int, int> a(c.a1, c.a2);
        const core::pair<int, int> b(c.b1, c.b2);
        SCOPED_TRACE(testing::Message() << "(" << c.a1 << "," << c.a2 << ") vs (" << c.b1 << "," << c.b2 << ")");
        EXPECT_EQ(a < b, c.less);
        EXPECT_EQ(a == b, c.equal);
        EXPECT_EQ(a != b, !c.equal);
        EXPECT_EQ(a <= b, c.less || c.equal);
        EXPECT_EQ(a > b, !c.less && !c.equal);
        EXPECT_EQ(a >= b, !c.less);
    }
}

TEST(Pair, SwapExchangesMembersByTheirOwnRules)
{
    IntString a(1, kLong, kMemFile);
    IntString b(2, "short", kMemManager);
    swap(a, b);
    EXPECT_EQ(a.first, 2);
    EXPECT_EQ(a.second, "short");
    EXPECT_EQ(b.second, kLong);
    EXPECT_EQ(a.second.get_memory_label().identifier, kMemFileId);
    EXPECT_EQ(b.second.get_memory_label().identifier, kMemManagerId);
}

// Only pairs with a label-taking member take a label themselves; the others stay plain bytes.
static_assert(kConstructsWithLabel<IntString>);
static_assert(kConstructsWithLabel<core::pair<const core::string, int>, const core::pair<const core::string, int>&>);
static_assert(!kConstructsWithLabel<core::pair<int, int>>);
static_assert(!kConstructsWithLabel<core::pair<int, int>, const core::pair<int, int>&>);
static_assert(std::is_trivially_copyable_v<core::pair<int, float>>);
} // namespace
