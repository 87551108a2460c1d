// printf-style formatting and ordered substitution.
#include <cstdarg>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Testing/EngineText.h"
#include "Runtime/Utilities/FormatString.h"

namespace
{
int MeasureLength(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int length = FormatLength(format, args);
    va_end(args);
    return length;
}

TEST(FormatString, FormatBufferTruncatesAndTerminates)
{
    char buffer[8];
    memset(buffer, '#', sizeof(buffer));
    EXPECT_EQ(FormatBuffer(buffer, sizeof(buffer), "%d-%s", 12, "ab"), 5);
    EXPECT_STREQ(buffer, "12-ab");

    memset(buffer, '#', sizeof(buffer));
    EXPECT_EQ(FormatBuffer(buffer, 6, "%s", "abcdefghij"), 6);
    EXPECT_STREQ(buffer, "abcde");
    EXPECT_EQ(buffer[6], '#');

    buffer[0] = '#';
    EXPECT_EQ(FormatBuffer(buffer, 0, "%s", "abc"), 0);
    EXPECT_EQ(FormatBuffer(buffer, -3, "%s", "abc"), 0);
    EXPECT_EQ(buffer[0], '#');
}

TEST(FormatString, FormatLength)
{
    EXPECT_EQ(MeasureLength("%d apples", 12), 9);
    EXPECT_EQ(MeasureLength(""), 0);
    EXPECT_EQ(MeasureLength("%s", std::string(20000, 'x').c_str()), 20000);
}

TEST(FormatString, FormatReturnsTemporaryStrings)
{
    const core::string s = Format("%s=%d", "key", 42);
    EXPECT_EQ(Text(s), "key=42");
    EXPECT_EQ(s.get_memory_label().identifier, kMemTempAllocId);

    const core::string longText = Format("%s", std::string(20000, 'y').c_str());
    EXPECT_EQ(longText.size(), 10239u);

    const core::string viaFormatString = FormatString("%05.1f", 2.25);
    EXPECT_EQ(Text(viaFormatString), "002.2");
    EXPECT_EQ(viaFormatString.get_memory_label().identifier, kMemTempAllocId);
    EXPECT_EQ(FormatString("%s", std::string(20000, 'z').c_str()).size(), 10240u);
    EXPECT_EQ(FormatString("%s", std::string(10240, 'z').c_str()).size(), 10240u);
    EXPECT_EQ(FormatString("%s", std::string(10239, 'z').c_str()).size(), 10239u);
    EXPECT_TRUE(FormatString("%s", "").empty());
}

TEST(FormatString, FormatOrdered)
{
    struct Case
    {
        const char* name;
        core::string result;
        const char* expected;
    };
    const Case cases[] = {
        {"escapes and order", FormatOrdered("{{Hello {{world}}}} {{0}} {1} {0}", "bar", "foo", nullptr),
         "{Hello {world}} {0} foo bar"},
        {"only the first digit counts", FormatOrdered("Hello {10}", "unused", "world", nullptr), "Hello world"},
        {"placeholder beyond the arguments", FormatOrdered("Hello {1} world", "x", nullptr), "Hello {1} world"},
        {"ten arguments",
         FormatOrdered("{0}{1}{2}{3}{4}{5}{6}{7}{8}{9}", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", nullptr),
         "abcdefghij"},
        {"non-digit placeholder is removed", FormatOrdered("a{x}b{}c", "1", nullptr), "abc"},
        {"lone closing brace", FormatOrdered("a}b {0}", "1", nullptr), "a}b 1"},
        {"unterminated placeholder", FormatOrdered("a{0", "1", nullptr), "a1"},
        {"unterminated kept placeholder", FormatOrdered("a{5", "1", nullptr), "a{5"},
        {"unterminated removal", FormatOrdered("a{x", "1", nullptr), "a"},
        {"trailing open brace", FormatOrdered("a{", "1", nullptr), "a"},
        {"no arguments", FormatOrdered("{0} {{", nullptr), "{0} {{"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Text(c.result), c.expected);
    }
    EXPECT_EQ(FormatOrdered("{0}", nullptr).get_memory_label().identifier, kMemStringId);
    EXPECT_EQ(FormatOrdered("{0}", "x", nullptr).get_memory_label().identifier, kMemTempAllocId);
}

TEST(FormatString, FormatOrderedLongResultUsesAHeapBuffer)
{
    const std::string value(3000, 'v');
    const core::string result = FormatOrdered("<{0}|{0}>", value.c_str(), nullptr);
    EXPECT_EQ(Text(result), "<" + value + "|" + value + ">");
}
} // namespace
