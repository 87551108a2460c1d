#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "External/boost/dynamic_bitset.h"

namespace
{
std::vector<bool> Bits(const dynamic_bitset& set)
{
    std::vector<bool> bits;
    for (uint64_t i = 0; i < set.size(); ++i)
        bits.push_back(set.test(i));
    return bits;
}

// Whole words stay comparable: nothing above the bit count is ever set.
void ExpectClearTail(const dynamic_bitset& set)
{
    const uint64_t used = set.size() % dynamic_bitset::bits_per_block;
    if (set.num_blocks() != 0 && used != 0)
    {
        EXPECT_EQ(set.data()[set.num_blocks() - 1] >> used, 0u) << set.size();
    }
}

TEST(DynamicBitset, StartsZeroed)
{
    dynamic_bitset none(0, kMemDefault);
    EXPECT_EQ(none.num_blocks(), 0u);
    EXPECT_EQ(none.data(), nullptr);

    dynamic_bitset set(65, kMemDefault);
    EXPECT_EQ(set.size(), 65u);
    EXPECT_EQ(set.num_blocks(), 3u);
    EXPECT_EQ(Bits(set), std::vector<bool>(65, false));
    set.set(64);
    EXPECT_EQ(set.data()[2], 1u);
    set.reset(64);
    EXPECT_FALSE(set.test(64));
}

TEST(DynamicBitset, GrowingFillsTheNewBitsAndShrinkingClearsTheTail)
{
    dynamic_bitset set(kMemDefault);
    set.resize(40, true);
    ASSERT_EQ(set.num_blocks(), 2u);
    EXPECT_EQ(set.data()[0], 0xFFFFFFFFu);
    EXPECT_EQ(set.data()[1], 0x000000FFu);

    set.resize(33);
    EXPECT_EQ(set.num_blocks(), 2u);
    EXPECT_EQ(set.data()[0], 0xFFFFFFFFu);
    EXPECT_EQ(set.data()[1], 0x00000001u);

    set.resize(0);
    EXPECT_EQ(set.num_blocks(), 0u);
    EXPECT_EQ(set.size(), 0u);
}

// Random resizes against a vector<bool> model: kept bits survive, new bits take the value and
// the last word's tail stays clear.
TEST(DynamicBitset, ResizeMatchesAModel)
{
    std::mt19937 random(7);
    dynamic_bitset set(kMemDefault);
    std::vector<bool> model;
    for (int step = 0; step < 300; ++step)
    {
        const uint64_t size = random() % 203;
        const bool value = random() % 2 != 0;
        set.resize(size, value);
        model.resize(size, value);
        for (int flips = 0; flips < 5 && size != 0; ++flips)
        {
            const uint64_t at = random() % size;
            set.set(at, !model[at]);
            model[at] = !model[at];
        }
        ASSERT_EQ(Bits(set), model) << step;
        ExpectClearTail(set);
    }
}
} // namespace
