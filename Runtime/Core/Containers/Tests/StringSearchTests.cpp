// Searching and comparing: the same rules serve core::string and core::string_ref.
#include <compare>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Core/Containers/String.h"

namespace
{
constexpr size_t npos = core::string::npos;

enum class Search
{
    Find,
    FindCaseInsensitive,
    RFind,
    FirstOf,
    FirstNotOf,
    LastOf,
    LastNotOf,
};

struct SearchCase
{
    Search search;
    std::string text;
    std::string needle;
    size_t pos;
    size_t expected;
};

template <typename S>
size_t RunSearch(const S& s, const SearchCase& c)
{
    const char* n = c.needle.data();
    const size_t size = c.needle.size();
    switch (c.search)
    {
        case Search::Find:
            return s.find(n, c.pos, size);
        case Search::FindCaseInsensitive:
            return s.find_case_insensitive(n, c.pos, size);
        case Search::RFind:
            return s.rfind(n, c.pos, size);
        case Search::FirstOf:
            return s.find_first_of(n, c.pos, size);
        case Search::FirstNotOf:
            return s.find_first_not_of(n, c.pos, size);
        case Search::LastOf:
            return s.find_last_of(n, c.pos, size);
        default:
            return s.find_last_not_of(n, c.pos, size);
    }
}

TEST(StringSearch, PointerAndLengthForms)
{
    const std::string nul("a\0b", 3);
    const std::vector<SearchCase> cases = {
        {Search::Find, "hello world", "o", 0, 4},
        {Search::Find, "hello world", "o", 5, 7},
        {Search::Find, "hello world", "world", 0, 6},
        {Search::Find, "hello world", "worlds", 0, npos},
        {Search::Find, "hello world", "", 3, 3},
        {Search::Find, "hello world", "", 50, 50}, // an empty needle returns pos unchecked
        {Search::Find, "hello world", "d", 11, npos},
        {Search::Find, "hello world", "ld", 10, npos}, // needle longer than the rest
        {Search::Find, "hello world", "hello world!", 0, npos},
        {Search::Find, "hello world", "o", npos, npos},
        {Search::Find, "x" + nul + "y", nul, 0, 1}, // NUL characters match as ordinary characters
        {Search::Find, "x" + nul + "y", std::string("\0", 1), 0, 2},
        {Search::FindCaseInsensitive, "Hello World", "WORLD", 0, 6},
        {Search::FindCaseInsensitive, "Hello World", "o w", 0, 4},
        {Search::FindCaseInsensitive, "Hello World", "WORLDS", 0, npos},
        {Search::RFind, "abcabc", "abc", npos, 3},
        {Search::RFind, "abcabc", "abc", 2, 0},
        {Search::RFind, "abcabc", "abc", 3, 3},
        {Search::RFind, "abcabc", "", 2, 2},
        {Search::RFind, "abcabc", "", 50, 6},
        {Search::RFind, "ab", "abc", npos, npos},
        {Search::RFind, "abcabc", "x", npos, npos},
        {Search::FirstOf, "hello world", "ol", 0, 2},
        {Search::FirstOf, "hello world", "ol", 5, 7},
        {Search::FirstOf, "hello world", "", 0, npos},
        {Search::FirstOf, "hello world", "xyz", 0, npos},
        {Search::FirstNotOf, "aaabc", "a", 0, 3},
        {Search::FirstNotOf, "aaabc", "", 1, 1},
        {Search::FirstNotOf, "aaa", "a", 0, npos},
        {Search::LastOf, "hello world", "ol", npos, 9},
        {Search::LastOf, "hello world", "ol", 5, 4},
        {Search::LastOf, "hello world", "h", 0, 0},
        {Search::LastOf, "hello world", "", npos, npos},
        {Search::LastOf, "", "a", npos, npos},
        {Search::LastNotOf, "abccc", "c", npos, 1},
        {Search::LastNotOf, "abccc", "", 2, 2},
        {Search::LastNotOf, "abccc", "", npos, 4},
        {Search::LastNotOf, "ccc", "c", npos, npos},
        {Search::LastNotOf, "", "", npos, npos},
    };
    for (const SearchCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << int(c.search) << " '" << c.text << "' '" << c.needle << "' " << c.pos);
        // Sized copies, so a search that runs past the end reads freed or foreign memory.
        const core::string s(c.text.data(), c.text.size());
        const core::string_ref view(c.text.data(), c.text.size());
        EXPECT_EQ(RunSearch(s, c), c.expected);
        EXPECT_EQ(RunSearch(view, c), c.expected);
    }
}

TEST(StringSearch, CharacterAndCStringForms)
{
    const core::string s("hello world");
    EXPECT_EQ(s.find('o'), 4u);
    EXPECT_EQ(s.find('o', 5), 7u);
    EXPECT_EQ(s.find('z'), npos);
    EXPECT_EQ(s.find("wor"), 6u);
    EXPECT_EQ(s.find(core::string("lo")), 3u);
    EXPECT_EQ(s.rfind('o'), 7u);
    EXPECT_EQ(s.rfind('o', 6), 4u);
    EXPECT_EQ(s.rfind("l"), 9u);
    EXPECT_EQ(s.find_case_insensitive('W'), 6u);
    EXPECT_EQ(s.find_case_insensitive("HELLO"), 0u);
    EXPECT_EQ(s.find_first_of('l'), 2u);
    EXPECT_EQ(s.find_first_of("wr"), 6u);
    EXPECT_EQ(s.find_first_not_of('h'), 1u);
    EXPECT_EQ(s.find_first_not_of("hel"), 4u);
    EXPECT_EQ(s.find_last_of('l'), 9u);
    EXPECT_EQ(s.find_last_of("hw"), 6u);
    EXPECT_EQ(s.find_last_not_of('d'), 9u);
    EXPECT_EQ(s.find_last_not_of("dl"), 8u);
    EXPECT_EQ(core::string().find_last_not_of('d'), npos);
    EXPECT_EQ(core::string().rfind('d'), npos);
}

int Sign(int value)
{
    return (value > 0) - (value < 0);
}

TEST(StringCompare, SizedComparisonsMatchCharTraitsOrder)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"ab", std::string("ab\0", 3)},
        {"abc", "abd"},
        {"abd", "abc"},
        {"abc", "abc"},
        {"", ""},
        {"", "a"},
        {"a\xff", "a\x01"}, // bytes compare as unsigned
        {"\x80", "\x7f"},
        {"abc", "ab"},
        {"Z", "a"},
    };
    for (const auto& [a, b] : cases)
    {
        SCOPED_TRACE(testing::Message() << "'" << a << "' vs '" << b << "'");
        const int expected = Sign(a.compare(b));
        const core::string sa(a.data(), a.size());
        const core::string sb(b.data(), b.size());
        EXPECT_EQ(Sign(sa.compare(sb)), expected);
        EXPECT_EQ(Sign(core::string_ref(a.data(), a.size()).compare(core::string_ref(b.data(), b.size()))), expected);
        EXPECT_EQ(sa == sb, expected == 0);
        EXPECT_EQ(sa < sb, expected < 0);
        EXPECT_EQ(sa > sb, expected > 0);
        EXPECT_EQ(sa <= sb, expected <= 0);
        EXPECT_EQ(sa != core::string_ref(b.data(), b.size()), expected != 0);
    }
    EXPECT_LT(core::string("ab").compare(core::string_ref("ab\0", 3)), 0);
}

TEST(StringCompare, ResultIsTheDifferenceOfUnitsOrOfSizes)
{
    EXPECT_EQ(core::string("abc").compare("abe"), 'c' - 'e');
    EXPECT_EQ(core::string("abc").compare(core::string_ref("a")), 2);
    EXPECT_EQ(core::string("ab\xff").compare(core::string_ref("ab\x01")), 0xff - 0x01);
    EXPECT_EQ(core::string("ABC").compare(core::string_ref("abd"), core::kComparisonIgnoreCase), 'c' - 'd');
    EXPECT_EQ(core::string("ABC").compare("abc", core::kComparisonIgnoreCase), 0);
}

// Texts that differ at one position, before, inside and after the first eight-byte words, with
// embedded NULs and bytes above 0x7f on either side of the difference.
TEST(StringCompare, LongTextsGiveTheDifferenceAtTheirFirstDifferingByte)
{
    struct Case
    {
        size_t length;
        size_t position; // where b differs from a; length: b is a with one more byte
        char aByte;
        char bByte;
    };
    const Case cases[] = {
        {1, 0, 'a', 'b'},       {7, 6, '\0', '\x01'},   {8, 7, '\xff', '\0'}, {9, 8, '\x80', '\x7f'},
        {16, 0, '\0', '\xff'},  {17, 15, 'z', 'a'},     {300, 299, 'x', '#'}, {300, 150, '\xe9', '\xc3'},
        {300, 256, '\0', '\0'}, {300, 300, '\0', '\0'},
    };
    std::string base;
    for (size_t i = 0; i < 300; ++i)
        base += i % 5 == 0 ? '\0' : i % 3 == 0 ? char(0x80 + i % 100) : char('a' + i % 26);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "length " << c.length << ", difference at " << c.position);
        std::string a = base.substr(0, c.length);
        std::string b = a;
        if (c.position < c.length)
        {
            a[c.position] = c.aByte;
            b[c.position] = c.bByte;
        }
        else
        {
            b.push_back(c.bByte);
        }
        const int expected = c.position < c.length
                                 ? int(static_cast<unsigned char>(c.aByte)) - int(static_cast<unsigned char>(c.bByte))
                                 : -1;
        const core::string sa(a.data(), a.size());
        const core::string sb(b.data(), b.size());
        EXPECT_EQ(sa.compare(sb), expected);
        EXPECT_EQ(sb.compare(sa), -expected);
        EXPECT_EQ(sa < sb, a < b);
        EXPECT_EQ(sb < sa, b < a);
        EXPECT_EQ(sa <=> sb, a <=> b);
        EXPECT_EQ(core::string_ref(sa) <=> core::string_ref(sb), a <=> b);
        EXPECT_EQ(sa == sb, a == b);
    }
}

TEST(StringCompare, AgainstACString)
{
    const core::string nul("ab\0c", 4);
    EXPECT_EQ(nul.compare("ab"), 1);                    // the C string's NUL meets a NUL inside the string
    EXPECT_EQ(core::string("ab").compare("abc"), -'c'); // the string ends first
    EXPECT_EQ(core::string("ab").compare("ab"), 0);
    EXPECT_EQ(core::string("abd").compare("ab"), 'd');
    EXPECT_EQ(core::string("aB").compare("AB", core::kComparisonIgnoreCase), 0);
    EXPECT_TRUE(core::string("abc") == "abc");
    EXPECT_TRUE("abc" == core::string("abc"));
    EXPECT_FALSE(nul == "ab");
    EXPECT_TRUE(core::string("abc") < "abd");
    EXPECT_TRUE("abd" > core::string("abc"));
}

TEST(StringCompare, SubstringForms)
{
    const core::string s("hello world");
    EXPECT_EQ(s.compare(6, 5, core::string_ref("world")), 0);
    EXPECT_EQ(s.compare(6, 100, "world"), 0); // the count is clipped to the end
    EXPECT_LT(s.compare(0, 4, "hello"), 0);
    EXPECT_EQ(s.compare(0, 5, "HELLO", core::kComparisonIgnoreCase), 0);
    EXPECT_EQ(s.compare(11, 3, ""), 0);
}

TEST(StringCompare, WideStringsCompareUnsignedCodeUnits)
{
    const core::wstring high(L"\x10FFFF");
    const core::wstring low(L"a");
    EXPECT_GT(high.compare(low), 0);
    EXPECT_TRUE(low < high);
    EXPECT_EQ(core::wstring(L"ABC").compare(L"abc", core::kComparisonIgnoreCase), 0);
    // Code units beyond the byte range fold to themselves.
    EXPECT_NE(core::wstring(L"\x0100").compare(L"\x0101", core::kComparisonIgnoreCase), 0);
    EXPECT_EQ(core::wstring(L"xy\x20AC").find_case_insensitive(L"Y\x20AC"), 1u);
}

TEST(StringOperations, StartsWithAndEndsWith)
{
    typedef core::basic_string_operations<char> ops;
    EXPECT_TRUE(ops::starts_with("abc", 3, "ab", 2, core::kComparisonCaseSensitive));
    EXPECT_FALSE(ops::starts_with("abc", 3, "AB", 2, core::kComparisonCaseSensitive));
    EXPECT_TRUE(ops::starts_with("abc", 3, "AB", 2, core::kComparisonIgnoreCase));
    EXPECT_FALSE(ops::starts_with("ab", 2, "abc", 3, core::kComparisonCaseSensitive));
    EXPECT_TRUE(ops::starts_with("abc", 3, "", 0, core::kComparisonCaseSensitive));
    // The NUL-terminated prefix is walked only as far as the text.
    EXPECT_TRUE(ops::starts_with("abcdef", 3, "abc", core::kComparisonCaseSensitive));
    EXPECT_FALSE(ops::starts_with("abcdef", 3, "abcd", core::kComparisonCaseSensitive));
    EXPECT_TRUE(ops::starts_with("abXdef", 6, "ab", core::kComparisonCaseSensitive));
    EXPECT_FALSE(ops::starts_with("abXdef", 6, "abc", core::kComparisonCaseSensitive));
    EXPECT_TRUE(ops::starts_with("", 0, "", core::kComparisonCaseSensitive));
    EXPECT_TRUE(ops::ends_with("abcdef", 6, "def", 3, core::kComparisonCaseSensitive));
    EXPECT_TRUE(ops::ends_with("abcdef", 6, "DEF", core::kComparisonIgnoreCase));
    EXPECT_FALSE(ops::ends_with("ef", 2, "def", 3, core::kComparisonCaseSensitive));

    const core::string_ref view("Hello.txt");
    EXPECT_TRUE(view.starts_with("Hello"));
    EXPECT_TRUE(view.starts_with(core::string_ref("hello"), core::kComparisonIgnoreCase));
    EXPECT_TRUE(view.ends_with(".TXT", core::kComparisonIgnoreCase));
    EXPECT_FALSE(view.ends_with(".TXT"));
}
} // namespace
