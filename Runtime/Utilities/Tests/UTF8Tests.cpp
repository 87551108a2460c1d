// UTF-8 / UTF-16 conversion: exact code units and bytes, surrogate repair, and bounded decoding of
// broken input. The UTF-8 input ends right before an inaccessible page, so any read past its end
// crashes the test.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Utilities/UTF8.h"

namespace
{
// Bytes placed at the very end of a readable page that is followed by an inaccessible one.
class GuardedBytes
{
public:
    explicit GuardedBytes(const std::string& bytes) : m_PageSize(size_t(sysconf(_SC_PAGESIZE)))
    {
        m_Pages = static_cast<uint8_t*>(
            mmap(nullptr, 2 * m_PageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        EXPECT_NE(m_Pages, MAP_FAILED);
        EXPECT_EQ(mprotect(m_Pages + m_PageSize, m_PageSize, PROT_NONE), 0);
        m_Data = m_Pages + m_PageSize - bytes.size();
        std::memcpy(m_Data, bytes.data(), bytes.size());
    }
    ~GuardedBytes() { munmap(m_Pages, 2 * m_PageSize); }
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    const uint8_t* data() const { return m_Data; }

private:
    size_t m_PageSize;
    uint8_t* m_Pages;
    uint8_t* m_Data;
};

std::vector<uint16_t> ToUTF16(const std::string& utf8)
{
    GuardedBytes source(utf8);
    std::vector<uint16_t> units(utf8.size() + 1, 0xBEEF);
    size_t written = 0;
    EXPECT_TRUE(ConvertUTF8toUTF16(source.data(), utf8.size(), units.data(), written));
    EXPECT_LE(written, utf8.size());
    units.resize(written);
    return units;
}

std::string ToUTF8(const std::vector<uint16_t>& units)
{
    core::string out;
    EXPECT_TRUE(ConvertUTF16toUTF8(units.data(), units.size(), out));
    return std::string(out.c_str(), out.size());
}

std::string Repair(const std::string& utf8)
{
    GuardedBytes source(utf8);
    core::string out;
    ReplaceInvalidUTF8(source.data(), utf8.size(), out);
    return std::string(out.c_str(), out.size());
}

TEST(UTF8, RoundTripsThroughUTF16)
{
    struct Case
    {
        std::string utf8;
        std::vector<uint16_t> utf16;
    };
    const Case cases[] = {
        {"", {}},
        {"abc", {'a', 'b', 'c'}},
        {"\xC3\xA9", {0x00E9}},
        {"\xE2\x82\xAC", {0x20AC}},
        {"\xEF\xBF\xBF", {0xFFFF}},
        {"\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
        {"\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF}},
        {"a\xF0\x9F\x98\x80z", {'a', 0xD83D, 0xDE00, 'z'}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ToUTF16(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(ToUTF8(c.utf16), c.utf8) << c.utf8;
    }
}

// Each broken surrogate becomes one U+FFFD; the unit after it is converted on its own, so neither an
// ordinary character nor a valid pair next to it is lost.
TEST(UTF8, BrokenSurrogateBecomesReplacementCharacterAndKeepsItsNeighbours)
{
    const std::string replacement = "\xEF\xBF\xBD";
    const std::string grinning = "\xF0\x9F\x98\x80";
    struct Case
    {
        const char* name;
        std::vector<uint16_t> utf16;
        std::string utf8;
    };
    const Case cases[] = {
        {"lone high", {0xD83D}, replacement},
        {"lone low", {0xDC00}, replacement},
        {"high at the end", {'x', 0xD83D}, "x" + replacement},
        {"high before letters", {0xD83D, 'A', 'B'}, replacement + "AB"},
        {"high between letters", {'a', 0xD800, 'b'}, "a" + replacement + "b"},
        {"low between letters", {'a', 0xDC00, 'b'}, "a" + replacement + "b"},
        {"high before a two-byte character", {0xD83D, 0x00E9}, replacement + "\xC3\xA9"},
        {"high before a pair", {'a', 0xD83D, 0xD83D, 0xDE00}, "a" + replacement + grinning},
        {"low before a pair", {0xDC00, 0xD83D, 0xDE00, 'z'}, replacement + grinning + "z"},
        {"low after a pair", {0xD83D, 0xDE00, 0xDE00}, grinning + replacement},
        {"two highs", {'a', 0xD800, 0xDBFF, 'b'}, "a" + replacement + replacement + "b"},
        {"two lows", {'a', 0xDC00, 0xDFFF, 'b'}, "a" + replacement + replacement + "b"},
        {"reversed pair", {'a', 0xDE00, 0xD83D, 'b'}, "a" + replacement + replacement + "b"},
        {"reversed pair before a pair", {0xDE00, 0xD83D, 0xD83D, 0xDE00}, replacement + replacement + grinning},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ToUTF8(c.utf16), c.utf8);
    }
}

// A broken sequence becomes one U+FFFD and never takes the character after it along.
TEST(UTF8, BrokenSequenceKeepsTheCharacterAfterIt)
{
    struct Case
    {
        const char* name;
        std::string utf8;
        std::vector<uint16_t> utf16;
    };
    const Case cases[] = {
        {"incomplete two-byte sequence before a letter",
         "\xC3"
         "A",
         {0xFFFD, 'A'}},
        {"incomplete three-byte sequence before a three-byte character", "\xE2\x82\xE2\x82\xAC", {0xFFFD, 0x20AC}},
        {"incomplete four-byte sequence before a four-byte character",
         "\xF0\x9F\xF0\x9F\x98\x80",
         {0xFFFD, 0xD83D, 0xDE00}},
        {"encoded surrogate before a four-byte character", "\xED\xA0\xBD\xF0\x9F\x98\x80", {0xFFFD, 0xD83D, 0xDE00}},
        {"encoded surrogate pair", "\xED\xA0\xBD\xED\xB8\x80", {0xFFFD, 0xFFFD}},
        {"stray continuation before a two-byte character", "\x80\xC3\xA9", {0xFFFD, 0x00E9}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ToUTF16(c.utf8), c.utf16);
    }
}

TEST(UTF8, DecodingBrokenInputStaysInsideTheInput)
{
    // Sequences cut off by the end are dropped; invalid ones become one U+FFFD.
    EXPECT_EQ(ToUTF16("ab\xF0\x9F\x98"), (std::vector<uint16_t>{'a', 'b'}));
    EXPECT_EQ(ToUTF16("\xE2\x82"), std::vector<uint16_t>{});
    EXPECT_EQ(ToUTF16("\xF0"), std::vector<uint16_t>{});
    EXPECT_EQ(ToUTF16("\xE0\x80"
                      "A"),
              (std::vector<uint16_t>{0xFFFD, 'A'}));
    EXPECT_EQ(ToUTF16("\xFF"
                      "a"),
              (std::vector<uint16_t>{0xFFFD, 'a'}));
    EXPECT_EQ(ToUTF16("\x80\x80"), (std::vector<uint16_t>{0xFFFD, 0xFFFD}));
    EXPECT_EQ(ToUTF16("\xED\xA0\x80"), (std::vector<uint16_t>{0xFFFD}));
}

TEST(UTF8, DynamicArrayFormReplacesItsContents)
{
    dynamic_array<uint16_t> units;
    units.push_back(7);
    EXPECT_TRUE(ConvertUTF8toUTF16(core::string("h\xC3\xA9"), units));
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[0], 'h');
    EXPECT_EQ(units[1], 0x00E9);
}

TEST(UTF8, ConversionToStringEmptiesAnExternalDestination)
{
    const char text[] = "borrowed text that is not owned";
    core::string out;
    out.assign_external(text, sizeof(text) - 1);
    const std::vector<uint16_t> units = {'o', 'k'};
    ConvertUTF16toUTF8(units.data(), units.size(), out);
    EXPECT_EQ(std::string(out.c_str()), "ok");
    EXPECT_TRUE(out.owns_data());
}

TEST(ReplaceInvalidUTF8, RepairsSequenceBySequence)
{
    struct Case
    {
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        {"plain \xC3\xA9 text", "plain \xC3\xA9 text"},
        {"\xC0\x80", "\xEF\xBF\xBD"},
        {"\xE0\x80"
         "A",
         "\xEF\xBF\xBD"
         "A"},
        {"x\xFFy", "x\xEF\xBF\xBDy"},
        {"\xED\xA0\x80", "\xEF\xBF\xBD"},
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD"},
        {"ab\xE2\x82", "ab"},
        {"\xF0\x9F\x98", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Repair(c.input), c.expected);
}

TEST(Utf16Ascii, TestsAndCopiesAsciiUnits)
{
    const uint16_t ascii[] = {'a', 'b', 127};
    const uint16_t mixed[] = {'a', 'b', 0x00E9, 'c'};
    EXPECT_TRUE(IsUtf16InAsciiRange(ascii, 3));
    EXPECT_FALSE(IsUtf16InAsciiRange(mixed, 4));
    EXPECT_TRUE(IsUtf16InAsciiRange(nullptr, 0));

    char out[5] = "....";
    EXPECT_FALSE(FastTestAndConvertUtf16ToAscii(out, mixed, 4));
    EXPECT_EQ(std::string(out), "ab..");
    EXPECT_TRUE(FastTestAndConvertUtf16ToAscii(out, ascii, 3));
    EXPECT_EQ(std::string(out, 3), "ab\x7F");
}
} // namespace
