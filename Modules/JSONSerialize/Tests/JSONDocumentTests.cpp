// The stack under the visitors' parses, documents and printers: pushes from no block at all,
// growth that keeps what was pushed, pops back to empty and the block given back.
#include <cstdint>
#include <utility>

#include <gtest/gtest.h>

#include "Modules/JSONSerialize/JSONDocument.h"

namespace
{
typedef oxlen_rapidjson::internal::Stack<JSONAllocator> JSONStack;

TEST(JSONDocument, AStackStartsWithoutABlockAndAllocatesAtItsFirstPush)
{
    JSONStack stack(nullptr, 16);
    EXPECT_TRUE(stack.Empty());
    EXPECT_EQ(stack.GetCapacity(), 0u);
    EXPECT_EQ(stack.Bottom<char>(), nullptr);
    EXPECT_EQ(stack.End<char>(), nullptr);
    EXPECT_FALSE(stack.HasAllocator());

    *stack.Push<uint32_t>() = 7;
    EXPECT_EQ(stack.GetSize(), sizeof(uint32_t));
    EXPECT_EQ(stack.GetCapacity(), 16u);
    EXPECT_EQ(*stack.Top<uint32_t>(), 7u);
}

TEST(JSONDocument, AStackGrowsKeepingWhatWasPushedAndGivesItsBlockBackWhenEmpty)
{
    JSONAllocator allocator;
    JSONStack stack(&allocator, 8);
    EXPECT_TRUE(stack.HasAllocator());
    EXPECT_EQ(&stack.GetAllocator(), &allocator);
    for (uint32_t i = 0; i < 1000; ++i)
        *stack.Push<uint32_t>() = i;
    EXPECT_EQ(stack.GetSize(), 1000 * sizeof(uint32_t));
    EXPECT_GE(stack.GetCapacity(), stack.GetSize());
    for (uint32_t i = 0; i < 1000; ++i)
        EXPECT_EQ(stack.Bottom<uint32_t>()[i], i);

    uint32_t* run = stack.Pop<uint32_t>(500);
    EXPECT_EQ(run[0], 500u);
    EXPECT_EQ(stack.End<uint32_t>(), run);
    stack.ShrinkToFit();
    EXPECT_EQ(stack.GetCapacity(), 500 * sizeof(uint32_t));
    EXPECT_EQ(stack.Bottom<uint32_t>()[499], 499u);

    stack.Pop<uint32_t>(500);
    EXPECT_TRUE(stack.Empty());
    stack.ShrinkToFit();
    EXPECT_EQ(stack.GetCapacity(), 0u);
    EXPECT_EQ(stack.Bottom<char>(), nullptr);
    // Pushing again starts a new block.
    *stack.Push<uint64_t>(2) = 5;
    EXPECT_EQ(stack.GetSize(), 2 * sizeof(uint64_t));
    EXPECT_EQ(*stack.Bottom<uint64_t>(), 5u);
}

TEST(JSONDocument, AStackMovesAndSwapsItsBlock)
{
    JSONStack first(nullptr, 8);
    *first.Push<int32_t>() = 3;
    JSONStack second(std::move(first));
    EXPECT_TRUE(first.Empty());
    EXPECT_EQ(first.GetCapacity(), 0u);
    EXPECT_EQ(*second.Top<int32_t>(), 3);

    JSONStack third(nullptr, 8);
    *third.Push<int32_t>() = 4;
    *third.Push<int32_t>() = 5;
    third = std::move(second);
    EXPECT_EQ(third.GetSize(), sizeof(int32_t));
    EXPECT_EQ(*third.Top<int32_t>(), 3);
    EXPECT_TRUE(second.Empty());

    third.Swap(second);
    EXPECT_TRUE(third.Empty());
    EXPECT_EQ(*second.Top<int32_t>(), 3);
}
} // namespace
