#include <string>

#include <gtest/gtest.h>

#include "Runtime/Testing/EngineText.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/XORCrypt.h"

namespace
{
TEST(XORCrypt, AddsThePositionToTheKey)
{
    const uint8_t key[] = {0x10, 0xFF};
    const uint8_t data[] = {0x00, 0x00, 0x00, 0xAA};
    uint8_t out[4];
    ASSERT_TRUE(XORCrypt(key, 2, data, 4, out));
    EXPECT_EQ(out[0], 0x10);
    EXPECT_EQ(out[1], 0x00);
    EXPECT_EQ(out[2], 0x12);
    EXPECT_EQ(out[3], 0xAA ^ 0x02);
    ASSERT_TRUE(XORCrypt(key, 2, out, 4, out));
    EXPECT_EQ(std::string(out, out + 4), std::string(data, data + 4));
}

TEST(XORCrypt, HexFormRoundTrips)
{
    core::string hex;
    ASSERT_TRUE(XOREncryptToHexString("k", "AB", hex));
    EXPECT_EQ(Text(hex), "2a2e");

    // Past the stack buffer the work buffer comes from the heap.
    for (size_t size : {0u, 1u, 1999u, 2000u, 5000u})
    {
        std::string text(size, '\0');
        for (size_t i = 0; i < size; ++i)
            text[i] = char(i * 31);
        core::string encoded;
        core::string decoded;
        ASSERT_TRUE(XOREncryptToHexString("secret", core::string_ref(text.data(), size), encoded));
        EXPECT_EQ(encoded.size(), 2 * size);
        ASSERT_TRUE(XORDecryptFromHexString("secret", encoded, decoded));
        EXPECT_EQ(Text(decoded), text);
    }

    core::string odd;
    ASSERT_TRUE(XORDecryptFromHexString("k", "2A2Ef", odd));
    EXPECT_EQ(Text(odd), "AB");
}

TEST(XORCrypt, EmptyKeyIsRefused)
{
    LogCapture log;
    log.Expect(LogType_Error, "XORCrypt needs a non-empty key");
    const uint8_t data[] = {1, 2};
    uint8_t out[2] = {7, 7};
    EXPECT_FALSE(XORCrypt(nullptr, 0, data, 2, out));
    EXPECT_EQ(out[0], 7);
    core::string text("unchanged");
    EXPECT_FALSE(XOREncryptToHexString("", "abc", text));
    EXPECT_FALSE(XORDecryptFromHexString("", "abcd", text));
    EXPECT_EQ(Text(text), "unchanged");
}
} // namespace
