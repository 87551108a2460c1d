#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Testing/EngineText.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/Base64.h"

namespace
{
const uint8_t* Bytes(const char* text)
{
    return reinterpret_cast<const uint8_t*>(text);
}

// A plain reference encoder: 6 bits at a time from a bit string.
std::string ReferenceEncode(const std::string& bytes)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bits;
    for (unsigned char c : bytes)
    {
        for (int i = 7; i >= 0; --i)
            bits += char('0' + ((c >> i) & 1));
    }
    while (bits.size() % 6 != 0)
        bits += '0';
    std::string text;
    for (size_t i = 0; i < bits.size(); i += 6)
        text += alphabet[std::stoi(bits.substr(i, 6), nullptr, 2)];
    while (text.size() % 4 != 0)
        text += '=';
    return text;
}

TEST(Base64, EncodesTheStandardVectors)
{
    const char* const cases[][2] = {
        {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},          {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xfb\xff\xbf", "+/+/"},
    };
    for (const auto& pair : cases)
    {
        EXPECT_EQ(Text(Base64Encode(core::string_ref(pair[0]))), pair[1]) << pair[0];
        EXPECT_EQ(Text(Base64Decode(core::string_ref(pair[1]))), pair[0]) << pair[1];
    }
    EXPECT_EQ(Base64Encode(core::string_ref("foo")).get_memory_label().identifier, kMemTempAllocId);
}

TEST(Base64, EncodeReportsSizesAndRefusesShortBuffers)
{
    char out[16];
    memset(out, '#', sizeof(out));
    EXPECT_EQ(Base64Encode(Bytes(""), 0, out, sizeof(out), 0), 0u);
    // Size queries write nothing.
    EXPECT_EQ(Base64Encode(Bytes("fooba"), 5, nullptr, sizeof(out), 0), 8u);
    EXPECT_EQ(Base64Encode(nullptr, 5, out, sizeof(out), 0), 8u);
    EXPECT_EQ(Base64Encode(Bytes("fooba"), 5, out, 0, 0), 8u);
    EXPECT_EQ(out[0], '#');
    // One byte short.
    EXPECT_EQ(Base64Encode(Bytes("fooba"), 5, out, 7, 0), 0u);
    EXPECT_EQ(out[0], '#');
    // Exactly enough: no terminator, nothing beyond.
    EXPECT_EQ(Base64Encode(Bytes("fooba"), 5, out, 8, 0), 8u);
    EXPECT_EQ(std::string(out, 9), "Zm9vYmE=#");
    EXPECT_EQ(Base64Encode(core::string_ref("foobar"), out, 6), 0u);
    EXPECT_EQ(Base64Encode(core::string_ref("foobar"), out, 8), 8u);
    EXPECT_TRUE(Base64Encode(nullptr, 3).empty());
}

TEST(Base64, BreaksLinesBetweenGroups)
{
    const std::string input(10, 'a'); // 16 characters
    char out[32];
    struct Case
    {
        size_t lineLength;
        const char* text;
    };
    const Case cases[] = {
        {4, "YWFh\nYWFh\nYWFh\nYQ=="},
        {8, "YWFhYWFh\nYWFhYQ=="},
        {16, "YWFhYWFhYWFhYQ=="}, // no break after the last character
        {12, "YWFhYWFhYWFh\nYQ=="},
        // Outside the callers' habit of multiples of 4 the text still has exactly the size reported.
        {6, "YWFhYW\nFhYWFh\nYQ=="},
    };
    for (const Case& c : cases)
    {
        memset(out, '#', sizeof(out));
        const size_t size = Base64Encode(Bytes(input.c_str()), input.size(), nullptr, 0, c.lineLength);
        EXPECT_EQ(size, strlen(c.text)) << c.lineLength;
        EXPECT_EQ(Base64Encode(Bytes(input.c_str()), input.size(), out, size - 1, c.lineLength), 0u);
        EXPECT_EQ(Base64Encode(Bytes(input.c_str()), input.size(), out, size, c.lineLength), size);
        EXPECT_EQ(std::string(out, size + 1), std::string(c.text) + "#") << c.lineLength;
        // Line breaks are skipped when decoding.
        EXPECT_EQ(Text(Base64Decode(core::string_ref(out, size))), input) << c.lineLength;
    }
}

TEST(Base64, DecodeReportsSizesAndRefusesShortBuffers)
{
    uint8_t out[16];
    memset(out, '#', sizeof(out));
    const char* text = "Zm9vYmE="; // "fooba"
    EXPECT_EQ(Base64Decode(text, 0, out, sizeof(out)), 0u);
    EXPECT_EQ(Base64Decode(nullptr, 8, out, sizeof(out)), 8 * 3 / 4 + 3u);
    EXPECT_EQ(Base64Decode(text, 8, nullptr, sizeof(out)), 5u);
    EXPECT_EQ(Base64Decode(text, 8, out, 0), 5u);
    EXPECT_EQ(Base64Decode(text, 8, out, 4), 0u);
    EXPECT_EQ(out[0], '#');
    EXPECT_EQ(Base64Decode(core::string_ref(text), out, 5), 5u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 6), "fooba#");
}

TEST(Base64, SkipsWhiteSpaceAndRejectsForeignBytes)
{
    EXPECT_EQ(Text(Base64Decode(core::string_ref(" Zm9v\r\n\tYm\vFy\f"))), "foobar");
    EXPECT_EQ(Text(Base64Decode(core::string_ref("Zm9v\0YmFy", 9))), "foobar");

    uint8_t out[16];
    memset(out, '#', sizeof(out));
    const char* const invalid[] = {"123$", "Zm9v-YmFy", "Zm9v_", "Zm9v\x80", "Zm9v.YmFy"};
    for (const char* text : invalid)
    {
        LogCapture log;
        log.Expect(LogType_Error, "Base64Decode: invalid byte");
        EXPECT_EQ(Base64Decode(text, strlen(text), nullptr, 0), 0u) << text;
        EXPECT_EQ(Base64Decode(text, strlen(text), out, sizeof(out)), 0u) << text;
        EXPECT_TRUE(Base64Decode(core::string_ref(text)).empty()) << text;
    }
    EXPECT_EQ(out[0], '#');

    LogCapture log;
    log.Expect(LogType_Error, "Base64Decode: invalid byte 0x24 at offset 3");
    EXPECT_TRUE(Base64Decode(core::string_ref("123$")).empty());
}

TEST(Base64, ShortGroupsAndPaddingGiveWhatTheirSymbolsHold)
{
    struct Case
    {
        const char* text;
        std::string bytes;
    };
    const Case cases[] = {
        {"", ""},
        {"Zg==", "f"},
        // Truncated: a group of n symbols gives n - 1 bytes, with or without its padding.
        {"Zg", "f"},
        {"Zg=", "f"},
        {"Zm8", "fo"},
        {"Zm9vY", "foo"}, // a lone symbol holds no whole byte
        {"Z", ""},
        {"=", ""},
        {"====", ""},
        // "=" ends a group early and decoding goes on after it.
        {"Zg==Zm8=", "ffo"},
        {"Zg=Zm9v", "ffoo"},
        {"Z=Zm9v", "foo"},
        {"Zm9vYmFy====", "foobar"},
    };
    for (const Case& c : cases)
    {
        const size_t length = strlen(c.text);
        EXPECT_EQ(Base64Decode(c.text, length, nullptr, 0), c.bytes.size()) << c.text;
        // Exactly as much room as the bytes need, checked by the sanitizers and a guard byte.
        std::vector<uint8_t> out(c.bytes.size() + 1, '#');
        EXPECT_EQ(Base64Decode(c.text, length, out.data(), c.bytes.size()), c.bytes.size()) << c.text;
        EXPECT_EQ(std::string(out.begin(), out.end()), c.bytes + "#") << c.text;
        EXPECT_EQ(Text(Base64Decode(c.text, length)), c.bytes) << c.text;
    }
}

TEST(Base64, RoundTripsRandomBytesAgainstAReference)
{
    std::mt19937 random(1234);
    for (size_t length = 0; length < 200; length += 1 + length / 16)
    {
        std::string bytes(length, '\0');
        for (char& c : bytes)
            c = char(random());
        const std::string expected = ReferenceEncode(bytes);
        const core::string encoded = Base64Encode(core::string_ref(bytes.data(), bytes.size()));
        ASSERT_EQ(Text(encoded), expected) << length;
        ASSERT_EQ(Text(Base64Decode(encoded)), bytes) << length;
    }
}
} // namespace
