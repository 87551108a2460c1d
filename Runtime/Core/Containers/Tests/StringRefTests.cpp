// The non-owning string view.
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Core/Containers/String.h"

namespace
{
TEST(StringRef, ViewsWithoutTerminator)
{
    const char text[] = {'a', 'b', 'c', 'd'}; // no terminator
    const core::string_ref view(text, 4);
    EXPECT_EQ(view.size(), 4u);
    EXPECT_EQ(view.front(), 'a');
    EXPECT_EQ(view.back(), 'd');
    EXPECT_EQ(view[2], 'c');
    EXPECT_EQ(view.find("cd"), 2u);
    EXPECT_EQ(view.find("de"), core::string_ref::npos);
    EXPECT_EQ(std::string(view.begin(), view.end()), "abcd");
}

TEST(StringRef, SubstrIsAViewClippedToTheEnd)
{
    const char* text = "hello world";
    const core::string_ref view(text);
    const core::string_ref part = view.substr(6, 100);
    EXPECT_EQ(part.data(), text + 6);
    EXPECT_EQ(part.size(), 5u);
    EXPECT_TRUE(view.substr(11).empty());
    EXPECT_EQ(view.substr(), view);
}

TEST(StringRef, CopyIntoCallerBuffer)
{
    const core::string_ref view("abcdef");
    char buffer[8] = {};
    EXPECT_EQ(view.copy(buffer, 3, 2), 3u);
    EXPECT_STREQ(buffer, "cde");
    EXPECT_EQ(view.copy(buffer, 8, 4), 2u);
    EXPECT_EQ(std::string(buffer, 2), "ef");
}

TEST(StringRef, EqualityAndOrder)
{
    EXPECT_EQ(core::string_ref("abc"), core::string_ref("abcdef", 3));
    EXPECT_NE(core::string_ref("abc"), core::string_ref("abd"));
    EXPECT_LT(core::string_ref("ab"), core::string_ref("abc"));
    EXPECT_TRUE(core::string_ref("abc") == "abc");
    EXPECT_TRUE(core::string_ref("abc") == core::string("abc"));
    EXPECT_TRUE(core::string("abd") > core::string_ref("abc"));
}

TEST(StringRef, ConversionFromTheStringAndBack)
{
    const core::string s("a string long enough for a heap block", kMemFile);
    const core::string_ref view = s;
    EXPECT_EQ(view.data(), s.c_str());
    const core::string copy(view, kMemManager);
    EXPECT_EQ(copy, s);
    EXPECT_NE(copy.c_str(), s.c_str());
    EXPECT_EQ(copy.get_memory_label().identifier, kMemManagerId);
    const core::string part(view, 2, 6, kMemManager);
    EXPECT_STREQ(part.c_str(), "string");
}
} // namespace
