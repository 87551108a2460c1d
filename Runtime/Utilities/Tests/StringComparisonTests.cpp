// Comparison and search of C strings with ASCII case folding, and the semi-numeric order.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Utilities/StringComparison.h"

namespace
{
int Sign(int value)
{
    return (value > 0) - (value < 0);
}

TEST(StringComparison, CompareFunctions)
{
    struct Case
    {
        const char* name;
        int result;
        int expectedSign;
    };
    const Case cases[] = {
        {"StrCmp abcd abCd", StrCmp("abcd", "abCd"), 1},
        {"StrCmp equal", StrCmp("abc", "abc"), 0},
        {"StrCmp prefix", StrCmp("ab", "abc"), -1},
        {"StrCmp unsigned bytes", StrCmp("\xe9", "e"), 1},
        {"StrICmp ABcd abc", StrICmp("ABcd", "abc"), 1},
        {"StrICmp equal folded", StrICmp("HeLLo", "hello"), 0},
        {"StrICmp only ASCII folds", StrICmp("\xc9", "\xe9"), -1},
        {"StrICmp underscore after letters", StrICmp("_", "A"), -1},
        {"StrNICmp 2", StrNICmp("ab", "ABde", 2), 0},
        {"StrNICmp 3", StrNICmp("ab", "ABde", 3), -1},
        {"StrNCmp 2", StrNCmp("ab", "ABde", 2), 1},
        {"StrNCmp 0", StrNCmp("a", "b", 0), 0},
        {"StrNCmp stops at both ends", StrNCmp("ab", "ab", 10), 0},
        {"StrNCmp longer second", StrNCmp("ab", "abc", 10), -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Sign(c.result), c.expectedSign);
    }
    EXPECT_EQ(StrCmp("abcd", "abCd"), 'c' - 'C');
    EXPECT_EQ(StrICmp("abc", "ABD"), 'c' - 'd');
}

TEST(StringComparison, Equality)
{
    EXPECT_TRUE(StrEquals("abc", "abc"));
    EXPECT_FALSE(StrEquals("abc", "ABC"));
    EXPECT_TRUE(StrIEquals("abc", "ABC"));
    EXPECT_FALSE(StrIEquals("abc", "abcd"));

    const char text[] = {'a', 'b', 'c'}; // a view without terminator
    EXPECT_TRUE(StrEquals(core::string_ref(text, 3), "abc"));
    EXPECT_FALSE(StrEquals(core::string_ref(text, 2), "abc"));
    EXPECT_FALSE(StrEquals(core::string_ref(text, 3), "ab"));
    EXPECT_TRUE(StrIEquals(core::string_ref(text, 3), "ABC"));
    EXPECT_FALSE(StrEquals(core::string_ref("a\0", 2), "a"));
}

TEST(StringComparison, PrefixesAndSuffixes)
{
    EXPECT_TRUE(BeginsWith("abc", ""));
    EXPECT_TRUE(BeginsWith("", ""));
    EXPECT_FALSE(BeginsWith("", "a"));
    EXPECT_FALSE(BeginsWith("abc", "abcd"));
    EXPECT_TRUE(BeginsWith("abc", "ab"));
    EXPECT_FALSE(BeginsWith("abc", "AB"));
    EXPECT_TRUE(BeginsWithCaseInsensitive("abc", "AB"));
    EXPECT_TRUE(BeginsWith(core::string_ref("abcdef", 3), core::string_ref("abc")));
    EXPECT_FALSE(BeginsWith(core::string_ref("abcdef", 3), core::string_ref("abcd")));
    EXPECT_TRUE(BeginsWithCaseInsensitive(core::string_ref("Abc"), core::string_ref("aB")));

    EXPECT_FALSE(EndsWith("abc", 3, "bC", 2));
    EXPECT_TRUE(EndsWith("abc", 3, "bc", 2));
    EXPECT_TRUE(EndsWithCaseInsensitive("abc", 3, "BC", 2));
    EXPECT_FALSE(EndsWith("bc", 2, "abc", 3));
    EXPECT_TRUE(EndsWith("abc", 3, "", 0));
    EXPECT_TRUE(EndsWith(core::string_ref("file.txt"), core::string_ref(".txt")));
    EXPECT_TRUE(EndsWithCaseInsensitive(core::string_ref("file.TXT"), core::string_ref(".txt")));
}

TEST(StringComparison, SingleCharacterPrefixesAndSuffixes)
{
    const core::string text("Abc");
    const core::string empty;
    EXPECT_TRUE(BeginsWith("Abc", 'A'));
    EXPECT_FALSE(BeginsWith("Abc", 'a'));
    EXPECT_TRUE(BeginsWithCaseInsensitive("Abc", 'a'));
    EXPECT_FALSE(BeginsWith("", 'a'));
    EXPECT_TRUE(BeginsWith(text, 'A'));
    EXPECT_TRUE(BeginsWithCaseInsensitive(text, 'a'));
    EXPECT_FALSE(BeginsWith(empty, '\0'));
    EXPECT_TRUE(EndsWith("Abc", 'c'));
    EXPECT_FALSE(EndsWith("Abc", 'C'));
    EXPECT_TRUE(EndsWithCaseInsensitive("Abc", 'C'));
    EXPECT_FALSE(EndsWith("", 'c'));
    EXPECT_TRUE(EndsWith(text, 'c'));
    EXPECT_TRUE(EndsWithCaseInsensitive(text, 'C'));
    EXPECT_FALSE(EndsWith(empty, 'c'));
}

TEST(StringComparison, SubstringSearch)
{
    const char* text = "abcdefg";
    EXPECT_EQ(StrStr(text, "cde"), text + 2);
    EXPECT_EQ(StrStr(text, "xyz"), nullptr);

    struct Case
    {
        const char* text;
        const char* pattern;
        size_t n;
        int expectedOffset; // -1: not found
    };
    const Case cases[] = {
        {"abcdefg", "cde", 4, -1}, {"abcdefg", "cde", 5, 2}, {"zzzz", "zz", 1, -1}, {"z", "z", 0, -1},
        {"z", "z", 1, 0},          {"abc", "", 0, 0},        {"ab", "abc", 10, -1}, {"aab", "ab", 3, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.text << " " << c.pattern << " " << c.n);
        const char* found = StrNStr(c.text, c.pattern, c.n);
        EXPECT_EQ(found == nullptr ? -1 : int(found - c.text), c.expectedOffset);
    }

    const char* mixed = "Hello World";
    EXPECT_EQ(StrIStr(mixed, "WORLD"), mixed + 6);
    EXPECT_EQ(StrIStr(mixed, "o w"), mixed + 4);
    EXPECT_EQ(StrIStr(mixed, "worlds"), nullptr);
    EXPECT_EQ(StrIStr(mixed, nullptr), mixed);
    EXPECT_EQ(StrIStr(mixed, ""), mixed);
    EXPECT_EQ(StrIStr("", "a"), nullptr);
}

TEST(StringComparison, SemiNumericOrder)
{
    struct Case
    {
        const char* a;
        const char* b;
        int expectedSign;
    };
    const Case cases[] = {
        {"name2", "name10", -1},
        {"name10", "name2", 1},
        {"Name", "name", 0},
        {"abc", "abd", -1},
        {"", "a", -1},
        {"a", "a b", -1},  // end of text before white space
        {"a b", "a1", -1}, // white space before numbers
        {"a9", "aa", -1},  // numbers before letters
        {"a-", "a0", -1},  // punctuation before numbers
        {"007", "7", -1},  // more leading zeros order first
        {"7", "007", 1},
        {"0", "00", 1},
        {"0", "1", -1},
        {"0", "123456789", -1},
        {"123456789", "123456788", 1}, // more than eight digits continue in a second token
        {"123456789", "12345678", 1},
        {"1234567890", "123456789", 1},
        {"100000000", "999999999", -1},
        {"1000000001", "1000000010", -1},
        {"x10y2", "x10y10", -1},
        {"a\xe9", "az", 1}, // bytes of 128 and above order after letters
        {"file_1", "file.1", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
        EXPECT_EQ(Sign(SemiNumericCompare(c.a, c.b)), c.expectedSign);
        EXPECT_EQ(Sign(SemiNumericCompare(c.b, c.a)), -c.expectedSign);
    }
    EXPECT_EQ(SemiNumericCompare("name", "name"), 0);
    EXPECT_EQ(SemiNumericCompare("a00", "a0"), -1); // difference of the end positions
}

TEST(StringComparison, SemiNumericSortsNamesNaturally)
{
    std::vector<std::string> names = {"Level10", "level2", "Level1", "level", "Level02", "level 3"};
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return SemiNumericCompare(a.c_str(), b.c_str()) < 0; });
    const std::vector<std::string> expected = {"level", "level 3", "Level1", "Level02", "level2", "Level10"};
    EXPECT_EQ(names, expected);
}
} // namespace
