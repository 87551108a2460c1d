#include <gtest/gtest.h>

#include "Runtime/Misc/BootConfigParameterParser.h"

#include <string>

using BootConfig::ParameterParser;

namespace
{
template <typename T>
struct ParseCase
{
    const char* text;
    T defaultValue;
    T expected;
};

template <typename T, size_t Count>
void ExpectParses(const ParseCase<T> (&cases)[Count])
{
    for (const ParseCase<T>& parseCase : cases)
    {
        SCOPED_TRACE(parseCase.text != nullptr ? parseCase.text : "(null)");
        EXPECT_EQ(ParameterParser<T>::Parse(parseCase.text, parseCase.defaultValue), parseCase.expected);
    }
}

template <typename T>
std::string Formatted(T value)
{
    char buffer[32];
    const int length = ParameterParser<T>::Format(value, buffer, sizeof(buffer));
    EXPECT_EQ(length, static_cast<int>(std::char_traits<char>::length(buffer)));
    return buffer;
}
} // namespace

TEST(BootConfigParameterParser, Bool)
{
    const ParseCase<bool> cases[] = {
        {nullptr, false, true},  {"", false, true},       {"true", false, true},   {"TRUE", false, true},
        {"Yes", false, true},    {"1", false, true},      {"oN", false, true},     {"false", true, false},
        {"No", true, false},     {"0", true, false},      {"OFF", true, false},    {"maybe", true, true},
        {"maybe", false, false}, {"truex", false, false}, {" true", false, false}, {"01", true, true},
    };
    ExpectParses(cases);
}

// Numbers must be the whole text, within the type's range; white space around them is allowed.
TEST(BootConfigParameterParser, Int)
{
    const ParseCase<int> cases[] = {
        {nullptr, 7, 7},
        {"", 7, 7},
        {"   ", 7, 7},
        {"abc", 7, 7},
        {"42", 7, 42},
        {" \t-7", 7, -7},
        {"12 \t", 7, 12},
        {"+5", 7, 5},
        {"12abc", 7, 7},
        {"1 2", 7, 7},
        {"- 1", 7, 7},
        {"0x10", 7, 7},
        {"-2147483648", 7, -2147483647 - 1},
        {"2147483647", 7, 2147483647},
        {"2147483648", 7, 7},
        {"-2147483649", 7, 7},
        {"4294967296", 7, 7},
        {"99999999999", 7, 7},
    };
    ExpectParses(cases);
}

TEST(BootConfigParameterParser, UnsignedInt)
{
    const ParseCase<unsigned int> cases[] = {
        {nullptr, 3u, 3u},
        {"", 3u, 3u},
        {"x", 3u, 3u},
        {"4294967295", 3u, 4294967295u},
        {"4294967296", 3u, 3u},
        {"-1", 3u, 3u},
        {"-0", 3u, 3u},
        {" 134217728 MiB", 3u, 3u},
        {" 134217728\n", 3u, 134217728u},
    };
    ExpectParses(cases);
}

TEST(BootConfigParameterParser, LongLong)
{
    const ParseCase<long long> cases[] = {
        {nullptr, -1, -1},
        {"-", -1, -1},
        {"-9000000000", -1, -9000000000LL},
        {"99999999999", -1, 99999999999LL},
        {"9223372036854775807", 0, 9223372036854775807LL},
        {"9223372036854775808", 0, 0},
        {"-9223372036854775809", 0, 0},
        {"5e3", 0, 0},
    };
    ExpectParses(cases);
}

TEST(BootConfigParameterParser, UnsignedLongLong)
{
    const ParseCase<unsigned long long> cases[] = {
        {nullptr, 16, 16},
        {"", 16, 16},
        {"16777216", 16, 16777216ull},
        {"18446744073709551615", 16, 18446744073709551615ull},
        {"18446744073709551616", 16, 16},
        {"-1", 16, 16},
        {"  4194304;", 16, 16},
        {"  4194304 ", 16, 4194304ull},
    };
    ExpectParses(cases);
}

TEST(BootConfigParameterParser, TryParseLeavesTheValueOfARefusedText)
{
    int number = 5;
    EXPECT_FALSE(ParameterParser<int>::TryParse("5x", number));
    EXPECT_EQ(number, 5);
    bool flag = false;
    EXPECT_FALSE(ParameterParser<bool>::TryParse("2", flag));
    EXPECT_FALSE(flag);
    PlayerConnectionInitiateMode mode = PlayerConnectionInitiateMode::Connect;
    EXPECT_FALSE(ParameterParser<PlayerConnectionInitiateMode>::TryParse("Listener", mode));
    EXPECT_EQ(mode, PlayerConnectionInitiateMode::Connect);
}

TEST(BootConfigParameterParser, TextIsTheValueItselfEvenWhenNull)
{
    EXPECT_EQ(ParameterParser<const char*>::Parse(nullptr, "default"), nullptr);
    const char* text = "0.0.0.0";
    EXPECT_EQ(ParameterParser<const char*>::Parse(text, "default"), text);
}

TEST(BootConfigParameterParser, PlayerConnectionInitiateMode)
{
    using Mode = PlayerConnectionInitiateMode;
    const ParseCase<Mode> cases[] = {
        {nullptr, Mode::Listen, Mode::Listen}, {"", Mode::Listen, Mode::Listen},
        {"None", Mode::Listen, Mode::None},    {"connect", Mode::Listen, Mode::Connect},
        {"LISTEN", Mode::None, Mode::Listen},  {"1", Mode::Listen, Mode::Listen},
        {"Listener", Mode::None, Mode::None},
    };
    ExpectParses(cases);
}

TEST(BootConfigParameterParser, FormatWritesValuesThatParseBack)
{
    EXPECT_EQ(Formatted(true), "true");
    EXPECT_EQ(Formatted(false), "false");
    EXPECT_EQ(Formatted(-1), "-1");
    EXPECT_EQ(Formatted(134217728u), "134217728");
    EXPECT_EQ(Formatted(-9000000000LL), "-9000000000");
    EXPECT_EQ(Formatted(18446744073709551615ull), "18446744073709551615");
    EXPECT_EQ(Formatted<const char*>("0.0.0.0"), "0.0.0.0");
    EXPECT_EQ(Formatted<const char*>(nullptr), "");
    EXPECT_EQ(Formatted(PlayerConnectionInitiateMode::Connect), "Connect");
    EXPECT_EQ(Formatted(static_cast<PlayerConnectionInitiateMode>(9)), "9");
}

TEST(BootConfigParameterParser, FormatTruncatesToTheBuffer)
{
    char buffer[4];
    EXPECT_EQ(ParameterParser<unsigned long long>::Format(16777216ull, buffer, sizeof(buffer)), 8);
    EXPECT_STREQ(buffer, "167");
}
