#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Utilities/CRC32.h"

namespace
{
// Tests run without the static initialisation run that fills the table.
class CRC32Test : public testing::Test
{
protected:
    void SetUp() override { crc32::InitializeTable(); }

    static uint32_t Plain(const char* text) { return CRCDone(CRCFeed(CRCBegin(), text, strlen(text))); }
    static uint32_t Object(const char* text)
    {
        crc32 crc(0xFFFFFFFFu);
        crc.process_block(text, text + strlen(text));
        return ~crc.checksum();
    }
};

TEST_F(CRC32Test, KnownValues)
{
    struct Case
    {
        const char* text;
        uint32_t crc;
    };
    const Case cases[] = {
        {"", 0u},
        {"a", 0xE8B7BE43u},
        {"let's compute crc of this", 397921843u},
        {"123456789", 0xCBF43926u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Plain(c.text), c.crc) << c.text;
        EXPECT_EQ(Object(c.text), c.crc) << c.text;
    }
}

TEST_F(CRC32Test, TableIsTheStandardReflectedTable)
{
    EXPECT_TRUE(crc32::s_Initialized);
    EXPECT_EQ(crc32::s_Table[0], 0u);
    EXPECT_EQ(crc32::s_Table[1], 0x77073096u);
    EXPECT_EQ(crc32::s_Table[255], 0x2D02EF8Du);
    // Every entry agrees with the compile-time table behind the plain functions: a one-byte feed
    // from 0 is exactly the entry.
    for (uint32_t i = 0; i < 256; ++i)
    {
        const uint8_t byte = uint8_t(i);
        EXPECT_EQ(CRCFeed(0, &byte, 1), crc32::s_Table[i]) << i;
    }
}

TEST_F(CRC32Test, FeedingInPiecesEqualsOneFeed)
{
    std::mt19937 random(99);
    std::vector<uint8_t> data(1001);
    for (uint8_t& b : data)
        b = uint8_t(random());
    const uint32_t whole = CRCFeed(CRCBegin(), data.data(), data.size());

    uint32_t pieces = CRCBegin();
    crc32 object(0xFFFFFFFFu);
    for (size_t at = 0, step = 1; at < data.size(); at += step, step = step * 2 + 1)
    {
        const size_t n = std::min(step, data.size() - at);
        pieces = CRCFeed(pieces, data.data() + at, n);
        object.process_block(data.data() + at, data.data() + at + n);
    }
    EXPECT_EQ(pieces, whole);
    EXPECT_EQ(object.checksum(), whole);
}

// The low bytes of UTF-16 code units of ASCII text give the CRC of the text itself.
TEST_F(CRC32Test, SkipTwoReadsTheLowBytesOfUtf16)
{
    const char16_t text[] = u"_MainTex";
    const size_t units = sizeof(text) / sizeof(text[0]) - 1;
    crc32 crc(0xFFFFFFFFu);
    crc.process_block_skip2(text, text + units);
    EXPECT_EQ(~crc.checksum(), Plain("_MainTex"));

    // An odd byte count still reads its last low byte and nothing past the end.
    const uint8_t bytes[] = {'a', 0, 'b'};
    crc32 odd(0xFFFFFFFFu);
    odd.process_block_skip2(bytes, bytes + 3);
    EXPECT_EQ(~odd.checksum(), Plain("ab"));
}
} // namespace
