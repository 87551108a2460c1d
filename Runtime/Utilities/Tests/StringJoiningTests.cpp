#include <string>

#include <gtest/gtest.h>

#include "Runtime/Testing/EngineText.h"
#include "Runtime/Utilities/StringCopy.h"
#include "Runtime/Utilities/StringJoining.h"

namespace
{
TEST(JoinArray, PutsSeparatorBetweenNeighbours)
{
    dynamic_array<core::string> strings;
    EXPECT_EQ(Text(core::JoinArray(strings, ", ")), "");
    strings.emplace_back("one");
    EXPECT_EQ(Text(core::JoinArray(strings, ", ")), "one");
    strings.emplace_back("");
    strings.emplace_back("three");
    EXPECT_EQ(Text(core::JoinArray(strings, ", ")), "one, , three");

    dynamic_array<core::string_ref> views;
    views.push_back("a");
    views.push_back("b");
    const core::string joined = core::JoinArray(views, "");
    EXPECT_EQ(Text(joined), "ab");
    EXPECT_EQ(joined.get_memory_label().identifier, kMemTempAlloc.identifier);
}

TEST(Join, ConcatenatesMixedParts)
{
    const char array[] = "array";
    const core::string text("string");
    const core::string joined = core::Join(core::string_ref("view-"), "c-", array, "-", text);
    EXPECT_EQ(Text(joined), "view-c-array-string");
    EXPECT_EQ(joined.get_memory_label().identifier, kMemTempAlloc.identifier);

    const core::string labelled = core::Join(kMemString, "a", "b");
    EXPECT_EQ(Text(labelled), "ab");
    EXPECT_EQ(labelled.get_memory_label().identifier, kMemString.identifier);
}

TEST(ConcatWithSeparator, SeparatesOnlyTwoNonEmptyParts)
{
    core::string out("old");
    ConcatWithSeparatorImpl("a", "/", "b", out);
    EXPECT_EQ(Text(out), "a/b");
    ConcatWithSeparatorImpl("", "/", "b", out);
    EXPECT_EQ(Text(out), "b");
    ConcatWithSeparatorImpl("a", "/", "", out);
    EXPECT_EQ(Text(out), "a");
}

TEST(StringCopy, TruncatesAndTerminates)
{
    char buffer[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(strcpy_truncate(buffer, "abcdef", sizeof(buffer), 6), 3u);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(strcpy_truncate(buffer, "abcdef", sizeof(buffer), 1), 1u);
    EXPECT_STREQ(buffer, "a");
    // No room for the terminator: nothing is written.
    EXPECT_EQ(strcpy_truncate(buffer, "abcdef", 0, 6), 0u);
    EXPECT_STREQ(buffer, "a");

    const char terminated[8] = "abc";
    const char full[3] = {'a', 'b', 'c'};
    EXPECT_EQ(string_traits<char[8]>::get_size(terminated), 3u);
    EXPECT_EQ(string_traits<char[3]>::get_size(full), 3u);
}
} // namespace
