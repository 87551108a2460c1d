// Classification and parsing of numbers: every parser returns the value of the longest acceptable
// prefix and never reads beyond the view it is given.
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Utilities/StringParsing.h"

namespace
{
TEST(StringParsing, Classification)
{
    struct Case
    {
        const char* text;
        bool number;
        bool integer;
        bool unsignedInteger;
    };
    const Case cases[] = {
        {"0", true, true, true},       {"0.0", true, false, false},       {".0", true, false, false},
        {"-3.5", true, false, false},  {"-1024.500", true, false, false}, {"12.05", true, false, false},
        {"12,05", true, false, false}, {"1.2.3", false, false, false},    {"2+", false, false, false},
        {"a", false, false, false},    {"1b", false, false, false},       {"-", false, false, false},
        {"+", false, false, false},    {"", false, false, false},         {".", false, false, false},
        {"-0", true, true, false},     {"+0", true, true, false},         {"-01", true, false, false},
        {"01", true, false, false},    {"1234", true, true, true},        {"+42", true, true, false},
        {" 1", false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsStringNumber(c.text), c.number);
        EXPECT_EQ(IsStringInteger(c.text), c.integer);
        EXPECT_EQ(IsStringUnsignedInteger(c.text), c.unsignedInteger);
        const core::string s(c.text);
        EXPECT_EQ(IsStringNumber(s), c.number);
        EXPECT_EQ(IsStringInteger(s), c.integer);
        EXPECT_EQ(IsStringUnsignedInteger(s), c.unsignedInteger);
    }
    // A NUL inside a sized string is not a digit.
    EXPECT_FALSE(IsStringUnsignedInteger(core::string("12\0"
                                                      "3",
                                                      4)));
}

TEST(StringParsing, UrlsAndUnderscores)
{
    EXPECT_TRUE(IsURL("http://example.com"));
    EXPECT_TRUE(IsURL("file://"));
    EXPECT_FALSE(IsURL("://nothing"));
    EXPECT_FALSE(IsURL("c:/path"));
    EXPECT_FALSE(IsURL("ht1p://x"));
    EXPECT_FALSE(IsURL(core::string_ref("http://", 6))); // only the view's bytes count
    EXPECT_TRUE(IsAllUnderscores(""));
    EXPECT_TRUE(IsAllUnderscores("___"));
    EXPECT_FALSE(IsAllUnderscores("_a_"));
}

TEST(StringParsing, DecimalIntegers)
{
    EXPECT_EQ(StringToInt("   -44075161:101:13"), -44075161);
    EXPECT_EQ(StringToInt("\t\n\v\f\r 12"), 12);
    EXPECT_EQ(StringToInt("+7"), 7);
    EXPECT_EQ(StringToInt("abc"), 0);
    EXPECT_EQ(StringToInt("-"), 0);
    EXPECT_EQ(StringToInt(""), 0);
    EXPECT_EQ(StringToInt("- 5"), 0);
    EXPECT_EQ(StringToInt("2147483647"), 2147483647);
    EXPECT_EQ(StringToInt("-2147483648"), std::numeric_limits<int>::min());
    EXPECT_EQ(StringToInt("4294967296"), 0); // low 32 bits of the 64-bit value
    EXPECT_EQ(StringToInt("4294967297"), 1);

    EXPECT_EQ(StringToUInt32("-0"), 0u);
    EXPECT_EQ(StringToUInt32("-5"), 0u);
    EXPECT_EQ(StringToUInt32("4294967295"), 4294967295u);
    EXPECT_EQ(StringToUInt32(" 17x"), 17u);

    EXPECT_EQ(StringToSInt64("-9223372036854775808"), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(StringToSInt64("9223372036854775807"), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(StringToSInt64("  -12"), -12);
    EXPECT_EQ(StringToUInt64("-0"), 0u);
    EXPECT_EQ(StringToUInt64("18446744073709551615"), std::numeric_limits<uint64_t>::max());

    // Digits beyond the view are not read.
    EXPECT_EQ(StringToInt(core::string_ref("12345", 2)), 12);
}

// The type a checked parse reads into, and the sentinel that a refused text must leave alone.
template <typename T>
void ExpectCheckedInteger(const char* text, const std::optional<T>& expected)
{
    T value = T(77);
    EXPECT_EQ(TryParseInteger(text, value), expected.has_value());
    EXPECT_EQ(value, expected.value_or(T(77)));
}

TEST(StringParsing, CheckedIntegersTakeOnlyOneWholeNumberInRange)
{
    struct Case
    {
        const char* text;
        std::optional<int> asInt;
        std::optional<unsigned int> asUnsigned;
        std::optional<long long> asLongLong;
        std::optional<unsigned long long> asUnsignedLongLong;
    };
    const std::nullopt_t no = std::nullopt;
    const Case cases[] = {
        {"42", 42, 42u, 42, 42u},
        {"+5", 5, 5u, 5, 5u},
        {"007", 7, 7u, 7, 7u},
        {" \t12\r\n", 12, 12u, 12, 12u},
        {"-1", -1, no, -1, no},
        {"-0", 0, no, 0, no},
        {"2147483647", 2147483647, 2147483647u, 2147483647, 2147483647u},
        {"2147483648", no, 2147483648u, 2147483648, 2147483648u},
        {"-2147483648", -2147483647 - 1, no, -2147483648LL, no},
        {"-2147483649", no, no, -2147483649LL, no},
        {"4294967295", no, 4294967295u, 4294967295LL, 4294967295u},
        {"4294967296", no, no, 4294967296LL, 4294967296u},
        {"99999999999", no, no, 99999999999LL, 99999999999u},
        {"9223372036854775808", no, no, no, 9223372036854775808u},
        {"-9223372036854775809", no, no, no, no},
        {"18446744073709551616", no, no, no, no},
        {"", no, no, no, no},
        {"   ", no, no, no, no},
        {"abc", no, no, no, no},
        {"12abc", no, no, no, no},
        {"1 2", no, no, no, no},
        {"1.0", no, no, no, no},
        {"1e3", no, no, no, no},
        {"0x10", no, no, no, no},
        {"+", no, no, no, no},
        {"-", no, no, no, no},
        {"+-5", no, no, no, no},
        {"-+5", no, no, no, no},
        {"- 1", no, no, no, no},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        ExpectCheckedInteger(c.text, c.asInt);
        ExpectCheckedInteger(c.text, c.asUnsigned);
        ExpectCheckedInteger(c.text, c.asLongLong);
        ExpectCheckedInteger(c.text, c.asUnsignedLongLong);
    }
    // Only the view's bytes count, and a NUL inside it is no white space.
    int value = 0;
    EXPECT_TRUE(TryParseInteger(core::string_ref("12345", 2), value));
    EXPECT_EQ(value, 12);
    EXPECT_FALSE(TryParseInteger(core::string_ref("12\0", 3), value));
}

TEST(StringParsing, HexadecimalIntegers)
{
    EXPECT_EQ(StringToUInt32Hex("0X1234ABCD"), 0x1234ABCDu);
    EXPECT_EQ(StringToUInt32Hex("0x1234abcd"), 0x1234ABCDu);
    EXPECT_EQ(StringToUInt32Hex("1234abcd"), 0x1234ABCDu);
    EXPECT_EQ(StringToUInt32Hex("0xffffffff"), 0xFFFFFFFFu);
    EXPECT_EQ(StringToUInt32Hex("1234abcde"), 0x234ABCDEu);
    EXPECT_EQ(StringToUInt32Hex("-0"), 0u);
    EXPECT_EQ(StringToUInt32Hex("  ff zz"), 0xFFu);
    EXPECT_EQ(StringToUInt32Hex("0x"), 0u);
    EXPECT_EQ(StringToUInt32Hex("0"), 0u);
    EXPECT_EQ(StringToUInt32Hex("fg"), 0xFu);
    EXPECT_EQ(StringToUInt64Hex("0xFFFFFFFFFFFFFFFF"), std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(StringToUInt64Hex("123456789abcdef01"), 0x23456789ABCDEF01ull);
    EXPECT_EQ(StringToUnsignedTypeHex<uint32_t>("beef"), 0xBEEFu);
}

TEST(StringParsing, SimpleFloats)
{
    struct Case
    {
        const char* text;
        float value;
        int consumed;
    };
    const Case cases[] = {
        {"1.5", 1.5f, 3}, {"-2.25x", -2.25f, 5}, {"+3", 3.0f, 2},      {"7.", 7.0f, 2}, {".5", 0.5f, 2},
        {"abc", 0.0f, 0}, {"12e3", 12.0f, 2},    {"0.125", 0.125f, 5}, {"-", 0.0f, 1},  {"", 0.0f, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        int consumed = -1;
        EXPECT_FLOAT_EQ(SimpleStringToFloat(c.text, &consumed), c.value);
        EXPECT_EQ(consumed, c.consumed);
    }
    EXPECT_FLOAT_EQ(SimpleStringToFloat("4.75"), 4.75f);
    EXPECT_EQ(SimpleStringToFloat(std::string(60, '9').c_str()), std::numeric_limits<float>::infinity());
}

TEST(StringParsing, HexToBytes)
{
    unsigned char bytes[4] = {};
    HexStringToBytes("0aFf7c", 3, bytes);
    EXPECT_EQ(bytes[0], 0x0A);
    EXPECT_EQ(bytes[1], 0xFF);
    EXPECT_EQ(bytes[2], 0x7C);
    EXPECT_EQ(bytes[3], 0);

    // Digits missing from a short view count as 0 rather than being read past its end.
    unsigned char shortBytes[3] = {1, 1, 1};
    HexStringToBytes(core::string_ref("abcdef", 3), 3, shortBytes);
    EXPECT_EQ(shortBytes[0], 0xAB);
    EXPECT_EQ(shortBytes[1], 0xC0);
    EXPECT_EQ(shortBytes[2], 0x00);
}
} // namespace
