#include <cstring>

#include <gtest/gtest.h>

#include "Runtime/Utilities/UTF16String.h"

namespace
{
TEST(UTF16String, EmptyTextHasNoBuffer)
{
    UTF16String text("", kMemString);
    EXPECT_EQ(text.text, nullptr);
    EXPECT_EQ(text.length, 0);
    EXPECT_FALSE(text.owns);
}

TEST(UTF16String, ConvertsCopiesAndReassigns)
{
    UTF16String text("a\xF0\x9F\x98\x80", kMemString);
    ASSERT_EQ(text.length, 3);
    EXPECT_TRUE(text.owns);
    EXPECT_EQ(text.text[0], 'a');
    EXPECT_EQ(text.text[1], 0xD83D);
    EXPECT_EQ(text.text[2], 0xDE00);

    UTF16String copy(text, kMemTempAlloc);
    ASSERT_EQ(copy.length, 3);
    EXPECT_NE(copy.text, text.text);
    EXPECT_EQ(std::memcmp(copy.text, text.text, 6), 0);

    copy.assign("xyz", 2);
    ASSERT_EQ(copy.length, 2);
    EXPECT_EQ(copy.text[1], 'y');

    copy = text;
    EXPECT_EQ(copy.length, 3);
    EXPECT_EQ(copy.label.identifier, kMemTempAlloc.identifier);

    copy.assign("", 0);
    EXPECT_EQ(copy.text, nullptr);
    EXPECT_FALSE(copy.owns);
}
} // namespace
