#include <string>

#include <gtest/gtest.h>

#include "Runtime/Testing/EngineText.h"
#include "Runtime/Utilities/StringEditing.h"

namespace
{
TEST(ReplaceString, ReplacesNonOverlappingOccurrences)
{
    struct Case
    {
        const char* text;
        const char* find;
        const char* replacement;
        size_t start;
        const char* expected;
    };
    const Case cases[] = {
        {"foo bar foo", "foo", "x", 0, "x bar x"},
        {"abcabca", "abc", "foobar", 0, "foobarfoobara"},
        {"abcabca", "abc", "", 0, "a"},
        {"fff ooo fff", "f", "m", 5, "fff ooo mmm"},
        {"aaaa", "aa", "b", 0, "bb"},
        {"aaa", "a", "aa", 0, "aaaaaa"},
        {"abab", "ab", "ba", 0, "baba"},
        {"abab", "ab", "ba", 1, "abba"},
        {"text", "", "x", 0, "text"},
        {"text", "t", "x", 10, "text"},
        {"", "a", "b", 0, ""},
    };
    for (const Case& c : cases)
    {
        core::string text(c.text);
        replace_string(text, c.find, c.replacement, c.start);
        EXPECT_EQ(Text(text), c.expected) << c.text << " / " << c.find;
    }
}

TEST(ReplaceString, KeepsTheLabel)
{
    core::string text("one two one", kMemTempAlloc);
    replace_string(text, "one", "three");
    EXPECT_EQ(Text(text), "three two three");
    EXPECT_EQ(text.get_memory_label().identifier, kMemTempAlloc.identifier);
}

TEST(StringEditing, WhitespaceAndCase)
{
    EXPECT_EQ(Text(StripAllWhitespace(" a\tb\nc\r d\v\fe ")), "abcde");
    EXPECT_EQ(Text(ToLower<char>("MiXeD \xC3\x89 Z[")), "mixed \xC3\x89 z[");
    const core::string mixed("MiXeD \xC3\xA9 z{", kMemTempAlloc);
    EXPECT_EQ(Text(ToLower<char>(mixed)), "mixed \xC3\xA9 z{");
    const core::string upper = ToUpper<core::string>(mixed);
    EXPECT_EQ(Text(upper), "MIXED \xC3\xA9 Z{");
    EXPECT_EQ(upper.get_memory_label().identifier, kMemTempAlloc.identifier);
}

TEST(StringEditing, NewlineEscaping)
{
    core::string text("abc\\\\a");
    DecodeStringWithNewlines(text);
    EXPECT_EQ(Text(text), "abc\\a");

    text = "trailing\\";
    DecodeStringWithNewlines(text);
    EXPECT_EQ(Text(text), "trailing\\");

    text = "\\q\\n\\r";
    DecodeStringWithNewlines(text);
    EXPECT_EQ(Text(text), "q\n\r");

    core::string withNul(std::string("a\\\0b", 4).c_str(), 4);
    DecodeStringWithNewlines(withNul);
    EXPECT_EQ(Text(withNul), std::string("a\\\0b", 4));

    const char* samples[] = {"", "plain", "line\nbreak\r\n", "\\n is not a newline", "\\", "\\\\\\", "\r\r\n\n\\"};
    for (const char* sample : samples)
    {
        core::string round(sample);
        EncodeStringWithNewlines(round);
        EXPECT_EQ(Text(round).find_first_of("\r\n"), std::string::npos);
        DecodeStringWithNewlines(round);
        EXPECT_EQ(Text(round), sample);
    }

    text = "a\\b\nc\r";
    EncodeStringWithNewlines(text);
    EXPECT_EQ(Text(text), "a\\\\b\\nc\\r");
}

TEST(StringEditing, NonPrintableCharsToHex)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"A\nBCD\tE\n\tFG\r", "A%0ABCD%09E%0A%09FG%0D"},
        {"\xC0\x80", "%C0%80"},
        {"\xED\xA0\x80", "%ED%A0%80"},
        {"\xEF\xBF\xBE", "%EF%BF%BE"},
        {"a\xC3\xA9"
         "b\xE2\x82\xAC"
         "c\xF0\x9F\x98\x80"
         "d",
         "a\xC3\xA9"
         "b\xE2\x82\xAC"
         "c\xF0\x9F\x98\x80"
         "d"},
        {"\x7F", "%7F"},
        {"\xE2\x82", "%E2%82"},
        {"\xF0\x80\x80\x80", "%F0%80%80%80"},
        {"x\xC3", "x%C3"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(ConvertNonPrintableCharsToHex(c.text)), c.expected) << c.expected;
}
} // namespace
