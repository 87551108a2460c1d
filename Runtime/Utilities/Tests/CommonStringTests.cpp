#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/Utilities/CommonString.h"
#include "Runtime/Utilities/Tests/ContainerTestSupport.h"

using Oxlen::CommonString::gStringBuffer;
using Oxlen::CommonString::kStringBufferSize;

// Type descriptions name common strings by these offsets.
TEST(CommonString, BufferHoldsTheNamesAtTheirOffsets)
{
    struct Case
    {
        const char* text;
        size_t offset;
    };
    const Case cases[] = {{"AABB", 0},     {"Array", 49},   {"Base", 55},     {"data", 106},
                          {"float", 161},  {"int", 222},    {"m_Name", 427},  {"size", 795},
                          {"string", 840}, {"vector", 981}, {"Hash128", 1161}};
    for (const Case& c : cases)
        EXPECT_STREQ(gStringBuffer + c.offset, c.text) << c.offset;
    EXPECT_EQ(gStringBuffer[kStringBufferSize - 1], '\0');
    EXPECT_EQ(gStringBuffer[kStringBufferSize - 2], '\0'); // the end of "Hash128"

    size_t strings = 0;
    for (const char* text = gStringBuffer; text < gStringBuffer + kStringBufferSize; text += strlen(text) + 1)
        ++strings;
    EXPECT_EQ(strings, 110u); // 109 names and the closing empty string
}

TEST(CommonString, HashIsFnv1a)
{
    EXPECT_EQ(CommonStringTable::Hash("", 0), 0x811C9DC5u);
    EXPECT_EQ(CommonStringTable::Hash("a", 1), 0xE40C292Cu);
    EXPECT_EQ(CommonStringTable::Hash("foobar", 6), 0xBF9CF968u);
    // Bytes above 0x7F are XORed in as unsigned values.
    EXPECT_EQ(CommonStringTable::Hash("\xff", 1), (0x811C9DC5u ^ 0xFFu) * 16777619u);
}

class CommonStringTableTest : public ContainerTest
{
};

TEST_F(CommonStringTableTest, FindsEveryCommonStringAndNothingElse)
{
    CommonStringTable table(customLabel);
    for (const char* text = gStringBuffer; text < gStringBuffer + kStringBufferSize; text += strlen(text) + 1)
    {
        const std::string copy(text);
        EXPECT_EQ(table.FindCommonString(copy.c_str(), copy.size()), text) << text;
    }
    EXPECT_EQ(table.FindCommonString("m_Name", 6), gStringBuffer + 427);
    EXPECT_EQ(table.FindCommonString("m_name", 6), nullptr);
    EXPECT_EQ(table.FindCommonString("m_Nam", 5), nullptr);
    EXPECT_EQ(table.FindCommonString("", 0), gStringBuffer + kStringBufferSize - 1);
    EXPECT_EQ(table.FindCommonString(nullptr, 0), nullptr);
    // A pointer into the buffer is its own answer, whatever the length.
    EXPECT_EQ(table.FindCommonString(gStringBuffer + 429, 1), gStringBuffer + 429);
    // Only `length` characters count: the text need not end there.
    const char longer[] = {'f', 'l', 'o', 'a', 't', 'y'};
    EXPECT_EQ(table.FindCommonString(longer, 5), gStringBuffer + 161);
    EXPECT_EQ(table.FindCommonString(longer, 6), nullptr);
}

TEST_F(CommonStringTableTest, BucketsLiveUnderTheTableLabel)
{
    bool used[CommonStringTable::kBucketCount] = {};
    for (const char* text = gStringBuffer; text < gStringBuffer + kStringBufferSize; text += strlen(text) + 1)
        used[CommonStringTable::Hash(text, strlen(text)) % CommonStringTable::kBucketCount] = true;
    size_t usedBuckets = 0;
    for (bool inUse : used)
        usedBuckets += inUse ? 1 : 0;
    {
        // One block per bucket that holds a string.
        CommonStringTable table(customLabel);
        EXPECT_EQ(manager->GetAllocCount(customLabel), usedBuckets);
    }
    EXPECT_EQ(manager->GetAllocCount(customLabel), 0u);
}

TEST_F(CommonStringTableTest, StaticTableExistsBetweenInitializeAndCleanup)
{
    ASSERT_EQ(GetCommonStringTable(), nullptr);
    CommonStringTable::StaticInitialize(nullptr);
    ASSERT_NE(GetCommonStringTable(), nullptr);
    EXPECT_EQ(GetCommonStringTable()->FindCommonString("int", 3), gStringBuffer + 222);
    CommonStringTable::StaticCleanup(nullptr);
    EXPECT_EQ(GetCommonStringTable(), nullptr);
}
