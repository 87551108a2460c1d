#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Utilities/BitSetUtility.h"

namespace
{
using namespace BitSetUtility;

std::vector<uint32_t> RandomWords(std::mt19937& random, size_t count)
{
    std::vector<uint32_t> words(count);
    for (uint32_t& word : words)
        word = random();
    return words;
}

TEST(BitSetUtility, LaysBitsOutLeastSignificantFirst)
{
    EXPECT_EQ(GetNumberOfBlocks(0), 0u);
    EXPECT_EQ(GetNumberOfBlocks(1), 1u);
    EXPECT_EQ(GetNumberOfBlocks(32), 1u);
    EXPECT_EQ(GetNumberOfBlocks(33), 2u);

    uint32_t* bits = CreateBitSet(70, kMemDefault);
    ASSERT_NE(bits, nullptr);
    for (size_t i = 0; i < GetNumberOfBlocks(70); ++i)
        EXPECT_EQ(bits[i], 0u);
    SetBit(bits, 0, true);
    SetBit(bits, 33, true);
    SetBit(bits, 69, true);
    EXPECT_EQ(bits[0], 0x1u);
    EXPECT_EQ(bits[1], 0x2u);
    EXPECT_EQ(bits[2], 0x20u);
    EXPECT_TRUE(IsBitSet(bits, 33));
    SetBit(bits, 33, false);
    EXPECT_FALSE(IsBitSet(bits, 33));

    InitBitSet(bits, 70);
    EXPECT_EQ(bits[0] | bits[1] | bits[2], 0u);
    DestroyBitSet(bits, kMemDefault);
    EXPECT_EQ(bits, nullptr);
}

// The word path (same position within a word, 64 bits or more) and the bit path must both equal a
// plain bit-by-bit copy and leave every bit outside the destination range alone.
TEST(BitSetUtility, CopyBitsMatchesBitByBitCopy)
{
    struct Case
    {
        size_t srcStart, count, dstStart;
    };
    const Case cases[] = {
        {5, 100, 37},  // word path, unaligned head and tail
        {0, 64, 0},    // word path, aligned
        {31, 65, 63},  // word path, one-bit head
        {3, 99, 40},   // bit path: different positions within a word
        {7, 63, 39},   // bit path: too short for words
        {10, 0, 10},   // nothing
        {0, 200, 32},  // word path, many words
        {17, 131, 81}, // word path, odd count
    };
    std::mt19937 random(1234);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.srcStart << " " << c.count << " " << c.dstStart);
        const std::vector<uint32_t> src = RandomWords(random, 9);
        const std::vector<uint32_t> original = RandomWords(random, 9);
        std::vector<uint32_t> dst = original;
        std::vector<uint32_t> expected = original;
        for (size_t i = 0; i < c.count; ++i)
            SetBit(expected.data(), c.dstStart + i, IsBitSet(src.data(), c.srcStart + i));

        CopyBits(src.data(), c.srcStart, c.count, dst.data(), c.dstStart);
        EXPECT_EQ(dst, expected);
    }
}
} // namespace
