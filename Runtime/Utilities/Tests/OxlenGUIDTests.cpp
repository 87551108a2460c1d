#include <string>

#include <gtest/gtest.h>

#include "Runtime/Testing/EngineText.h"
#include "Runtime/Utilities/OxlenGUID.h"
#include "Runtime/Utilities/SystemEntropy.h"

namespace
{
TEST(OxlenGUID, TextFormsStartEachWordAtItsLowestNibble)
{
    const OxlenGUID guid(0x12345678, 0x9ABCDEF0, 0x00000001, 0xF0000000);
    EXPECT_EQ(Text(GUIDToString(guid, kMemTempAlloc)), "876543210fedcba9100000000000000f");
    EXPECT_EQ(Text(GUIDToStringWithHyphens(guid, kMemTempAlloc)), "87654321-0fed-cba9-1000-00000000000f");
    EXPECT_EQ(StringToGUID("876543210FEDCBA9100000000000000F"), guid);
    EXPECT_EQ(Text(GUIDToStringWithHyphens(OxlenGUID(), kMemTempAlloc)), "00000000-0000-0000-0000-000000000000");
}

TEST(OxlenGUID, ParsesRepeatedGroups)
{
    const char* text = "12341234123412341234123412341234";
    const OxlenGUID guid = StringToGUID(text);
    for (uint32_t word : guid.data)
        EXPECT_EQ(word, 0x43214321u);
    EXPECT_EQ(Text(GUIDToString(guid, kMemTempAlloc)), text);
}

TEST(OxlenGUID, MalformedTextGivesZero)
{
    const char* cases[] = {
        "1234123412341234123412341234123",     "123412341234123412341234123412341",
        "1234123412341234123412341234123g",    "",
        "1234123412341234123412341234123\xC3",
    };
    for (const char* text : cases)
        EXPECT_FALSE(StringToGUID(text).IsValid()) << text;
}

TEST(OxlenGUID, GeneratedGuidsDiffer)
{
    const OxlenGUID a = GenerateGUID();
    const OxlenGUID b = GenerateGUID();
    EXPECT_TRUE(a.IsValid());
    EXPECT_NE(a, b);
    EXPECT_EQ(StringToGUID(GUIDToString(a, kMemTempAlloc)), a);
}

TEST(SystemEntropy, FillsTheBuffer)
{
    uint8_t first[32] = {};
    uint8_t second[32] = {};
    EXPECT_TRUE(GetSystemEntropy(first, sizeof(first)));
    EXPECT_TRUE(GetSystemEntropy(second, sizeof(second)));
    EXPECT_NE(std::string(first, first + 32), std::string(second, second + 32));
}
} // namespace
