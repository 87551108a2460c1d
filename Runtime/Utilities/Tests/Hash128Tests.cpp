#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Utilities/Hash128.h"

namespace
{
std::string ToText(const Hash128& hash)
{
    char text[kHash128StringSize];
    Hash128ToString(hash, text);
    return text;
}

TEST(Hash128, ConstructionCopiesAtMostSixteenBytes)
{
    EXPECT_FALSE(Hash128().IsValid());

    const char* longer = "0123456789abcdefUNUSEDBYTESHERE";
    const Hash128 full(reinterpret_cast<const uint8_t*>(longer), std::strlen(longer));
    EXPECT_TRUE(full.IsValid());
    EXPECT_EQ(std::memcmp(full.bytes, longer, 16), 0);
    EXPECT_EQ(full, Hash128(reinterpret_cast<const uint8_t*>(longer), 16));

    const Hash128 partial(reinterpret_cast<const uint8_t*>("ab"), 2);
    EXPECT_EQ(partial.bytes[0], 'a');
    EXPECT_EQ(partial.bytes[1], 'b');
    for (int i = 2; i < 16; ++i)
        EXPECT_EQ(partial.bytes[i], 0);

    Hash128 reset = full;
    reset.Reset();
    EXPECT_FALSE(reset.IsValid());
}

TEST(Hash128, TextRoundTrip)
{
    const Hash128 abcd = StringToHash128("abcd", 4);
    EXPECT_EQ(abcd.bytes[0], 0xAB);
    EXPECT_EQ(abcd.bytes[1], 0xCD);
    EXPECT_EQ(ToText(abcd), "abcd0000000000000000000000000000");

    const char* text = "00122345567890abcdeff0aad1e2f3cd";
    EXPECT_EQ(ToText(StringToHash128(core::string_ref(text))), text);
    EXPECT_EQ(ToText(StringToHash128("00122345567890ABCDEFF0AAD1E2F3CD", 32)), text);
    EXPECT_EQ(std::string(Hash128ToString(StringToHash128(text, 32), kMemTempAlloc).c_str()), text);
}

TEST(Hash128, MalformedTextParsesLeniently)
{
    EXPECT_FALSE(StringToHash128("a", 1).IsValid());
    EXPECT_FALSE(StringToHash128("", 0).IsValid());
    // A trailing odd digit is ignored, non-hex characters count as zero, extra text is ignored.
    EXPECT_EQ(ToText(StringToHash128("abc", 3)), "ab000000000000000000000000000000");
    EXPECT_EQ(ToText(StringToHash128("zf", 2)), "0f000000000000000000000000000000");
    EXPECT_EQ(ToText(StringToHash128("ffffffffffffffffffffffffffffffff11", 34)), "ffffffffffffffffffffffffffffffff");
}

TEST(Hash128, OrderingHashingAndPacking)
{
    Hash128 low;
    Hash128 high;
    low.u64[0] = 1;
    low.u64[1] = ~0ull;
    high.u64[0] = 0x8000000000000000ull;
    EXPECT_TRUE(low < high);
    EXPECT_FALSE(high < low);
    high.u64[0] = 1;
    EXPECT_TRUE(high < low);

    Hash128 h;
    h.u32[0] = 0x11;
    h.u32[1] = 0x22;
    h.u32[2] = 0x44;
    h.u32[3] = 0x88;
    EXPECT_EQ(core::hash<Hash128>()(h), 0x11u);
    EXPECT_EQ(h.PackToUInt32(), 0xFFu);
    EXPECT_EQ(h.PackToUInt64(), h.u64[0] ^ h.u64[1]);
}
} // namespace
