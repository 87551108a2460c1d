// The block-chained string builder.
#include <climits>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Core/Format/StringBuilder.h"
#include "Runtime/Core/Tests/LabelCounting.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
std::string Built(const core::StringBuilder& builder)
{
    const core::string s = builder.ToString();
    EXPECT_EQ(s.size(), builder.size());
    return std::string(s.c_str());
}

TEST(StringBuilder, DefaultIsEmpty)
{
    core::StringBuilder builder;
    EXPECT_EQ(Built(builder), "");
    EXPECT_EQ(builder.ToString().get_memory_label().identifier, kMemTempAllocId);
}

TEST(StringBuilder, ClearEmptiesAndAllowsReuse)
{
    core::StringBuilder builder("alamakota", kMemString, 4);
    EXPECT_EQ(Built(builder), "alamakota");
    EXPECT_EQ(builder.ToString().get_memory_label().identifier, kMemStringId);
    builder.clear();
    EXPECT_EQ(Built(builder), "");
    builder.append("ok");
    EXPECT_EQ(Built(builder), "ok");
}

TEST(StringBuilder, SpreadsOverFullBlocksWithoutSpareOnes)
{
    core::StringBuilder builder("", kMemString, 2);
    builder.append("0123456789");
    EXPECT_EQ(Built(builder), "0123456789");
    // An append that exactly fills a block leaves no empty block behind: the next byte opens one.
    char* end = nullptr;
    char* position = builder.UpdateWritePtr(end, false);
    EXPECT_EQ(position, end);
    builder.append("ab", 2);
    builder.append(core::string("cde").c_str());
    EXPECT_EQ(Built(builder), "0123456789abcde");
}

TEST(StringBuilder, LongTextAcrossManyBlocks)
{
    std::string expected;
    core::StringBuilder builder(core::string("start", kMemTempAlloc), kMemString, 7);
    expected = "start";
    for (int i = 0; i < 200; ++i)
    {
        const std::string piece(size_t(i % 13), char('a' + i % 26));
        builder.append(piece.data(), piece.size());
        expected += piece;
    }
    EXPECT_EQ(Built(builder), expected);
}

TEST(StringBuilder, Integers)
{
    core::StringBuilder small;
    small.append((signed char)0).append((signed char)127).append((signed char)-25).append((signed char)-128);
    EXPECT_EQ(Built(small), "0127-25-128");

    core::StringBuilder smallUnsigned;
    smallUnsigned.append((unsigned char)0).append((unsigned char)255).append((unsigned char)255);
    EXPECT_EQ(Built(smallUnsigned), "0255255");

    core::StringBuilder ints;
    ints.append(0).append(INT_MAX).append(INT_MIN).append(-1);
    EXPECT_EQ(Built(ints), "02147483647-2147483648-1");

    core::StringBuilder unsignedInts;
    unsignedInts.append(0u).append(UINT_MAX).append(0u).append(UINT_MAX);
    EXPECT_EQ(Built(unsignedInts), "0429496729504294967295");

    core::StringBuilder wide;
    wide.append(0LL).append(LLONG_MAX).append(LLONG_MIN).append(-1LL);
    EXPECT_EQ(Built(wide), "09223372036854775807-9223372036854775808-1");

    core::StringBuilder shorts;
    shorts.append((short)-32768).append((unsigned short)65535).append(ULLONG_MAX);
    EXPECT_EQ(Built(shorts), "-327686553518446744073709551615");
}

TEST(StringBuilder, Reals)
{
    core::StringBuilder floats;
    floats.append(0.0f).append(" ").append(3.141592f).append(" ").append(-3.141592f);
    EXPECT_EQ(Built(floats), "0.000000 3.141592 -3.141592");

    core::StringBuilder doubles;
    doubles.append(0.0).append(" ").append(314159265.358979).append(" ").append(-314159265.358979);
    EXPECT_EQ(Built(doubles), "0.000000 314159265.358979 -314159265.358979");
}

class StringBuilderAllocations : public LabelCountingTest
{
};

TEST_F(StringBuilderAllocations, BlocksAreAllocatedLazily)
{
    core::StringBuilder builder("", kMemString, 4);
    const size_t before = Count(kMemString);
    builder.append("");
    builder.append("abc", 0);
    EXPECT_EQ(Count(kMemString), before);

    // One block and the block list; exactly filling the block does not open the next one.
    builder.append("abcd");
    EXPECT_EQ(Count(kMemString), before + 2);
    // The next byte opens a second block; growing the list is a reallocation, not a new allocation.
    builder.append("e", 1);
    EXPECT_EQ(Count(kMemString), before + 3);
    // Clearing frees the blocks; the emptied list keeps its storage.
    builder.clear();
    EXPECT_EQ(Count(kMemString), before + 1);
}

TEST_F(StringBuilderAllocations, ToStringAllocatesOnceOrNotAtAll)
{
    core::StringBuilder builder("", kMemString, 16);
    builder.append("twenty-four bytes long..");
    size_t before = Count(kMemString);
    {
        const core::string embedded = builder.ToString();
        EXPECT_EQ(Count(kMemString), before);
        EXPECT_EQ(std::string(embedded.c_str()), "twenty-four bytes long..");
    }
    builder.append("!");
    before = Count(kMemString);
    const core::string text = builder.ToString();
    EXPECT_EQ(Count(kMemString), before + 1);
    EXPECT_EQ(std::string(text.c_str()), "twenty-four bytes long..!");
    EXPECT_GE(text.capacity(), 25u);
}

TEST(StringBuilder, BlockSizeZeroIsRaisedToOne)
{
    LogCapture log;
    log.Expect(LogType_Error, "StringBuilder block size must be at least 1");
    core::StringBuilder builder("abc", kMemString, 0);
    EXPECT_EQ(Built(builder), "abc");
}
} // namespace
