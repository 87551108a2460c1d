#include <gtest/gtest.h>

#include "Runtime/Misc/BootConfigData.h"
#include "Runtime/Misc/Tests/BootConfigDescribe.h"

using BootConfig::Data;

TEST(BootConfigData, KeysAndValuesKeepInsertionOrder)
{
    Data data;
    data.Append("b", "1");
    data.Append("a", "2");
    data.Append("b", "3");
    EXPECT_EQ(Describe(data), "'b':['1','3']; 'a':['2']");
    EXPECT_EQ(data.GetKeyCount(), 2);
    EXPECT_STREQ(data.GetKey(1), "a");
    EXPECT_EQ(data.GetKey(2), nullptr);
    EXPECT_EQ(data.GetKey(-1), nullptr);
}

TEST(BootConfigData, KeyWithoutValueDiffersFromKeyWithEmptyValue)
{
    Data data;
    data.Append("bare", nullptr);
    data.Append("empty", "");
    EXPECT_TRUE(data.HasKey("bare"));
    EXPECT_EQ(data.GetValueCount("bare"), 0);
    EXPECT_EQ(data.GetValue("bare", 0), nullptr);
    EXPECT_EQ(data.GetValueCount("empty"), 1);
    EXPECT_STREQ(data.GetValue("empty", 0), "");
}

TEST(BootConfigData, AbsentKeysAndIndicesGiveNothing)
{
    Data data;
    data.Append("key", "a");
    EXPECT_FALSE(data.HasKey("other"));
    EXPECT_EQ(data.GetValueCount("other"), 0);
    EXPECT_EQ(data.GetValue("other", 0), nullptr);
    EXPECT_EQ(data.GetValue("key", 1), nullptr);
    EXPECT_EQ(data.GetValue("key", -1), nullptr);
    EXPECT_FALSE(data.HasKey(nullptr));
    EXPECT_EQ(data.GetValue(nullptr, 0), nullptr);
    EXPECT_EQ(data.GetValueCount(nullptr), 0);
}

TEST(BootConfigData, KeysIgnoreAsciiCaseAndKeepTheFirstSpelling)
{
    Data data;
    data.Append("key1", "a");
    EXPECT_TRUE(data.HasKey("KEY1"));
    data.Append("kEY1", "b");
    EXPECT_EQ(Describe(data), "'key1':['a','b']");
}

TEST(BootConfigData, OnlyAsciiLettersFold)
{
    Data data;
    data.Append("`", "grave");    // 0x60 is '@' (0x40) with the case bit set
    data.Append("\xC3\xA9", "e"); // U+00E9; U+00C9 is "\xC3\x89"
    EXPECT_FALSE(data.HasKey("@"));
    EXPECT_FALSE(data.HasKey("\xC3\x89"));
    EXPECT_EQ(data.GetKeyCount(), 2);
}

TEST(BootConfigData, KeyThatIsAPrefixOfAnotherIsADifferentKey)
{
    Data data;
    data.Append("key1", "x");
    EXPECT_FALSE(data.HasKey("key"));
    data.Append("key", "y");
    data.Append("key12", "z");
    EXPECT_EQ(Describe(data), "'key1':['x']; 'key':['y']; 'key12':['z']");
}

TEST(BootConfigData, SetReplacesEveryValue)
{
    Data data;
    data.Append("key", "a");
    data.Append("key", "b");
    data.Append("next", "n");
    data.Set("key", "c");
    data.Set("new", "d");
    data.Append("KEY", "e");
    EXPECT_EQ(Describe(data), "'key':['c','e']; 'next':['n']; 'new':['d']");
    data.Set("key", nullptr);
    EXPECT_TRUE(data.HasKey("key"));
    EXPECT_EQ(data.GetValueCount("key"), 0);
    data.Append("key", "f");
    EXPECT_EQ(Describe(data), "'key':['f']; 'next':['n']; 'new':['d']");
}

TEST(BootConfigData, SetAcceptsOneOfTheValuesItReplaces)
{
    Data data;
    data.Append("key", "first");
    data.Append("key", "second");
    data.Set("key", data.GetValue("key", 1));
    EXPECT_EQ(Describe(data), "'key':['second']");
}

TEST(BootConfigData, NullKeyDoesNothing)
{
    Data data;
    data.Append(nullptr, "value");
    data.Set(nullptr, "value");
    data.Append(nullptr, 3, "abc", 3);
    data.Set(nullptr, 3, "abc", 3);
    EXPECT_EQ(data.GetKeyCount(), 0);
}

TEST(BootConfigData, LengthFormsCopyExactlyTheGivenBytes)
{
    Data data;
    data.Append("keyword", 3, "value", 2);
    data.Set("key=ignored", 3, "abcdef", 4);
    data.Append("key", 3, "", 0);
    EXPECT_EQ(Describe(data), "'key':['abcd','']");
}

TEST(BootConfigData, KeyLengthStopsAtAnEmbeddedNul)
{
    Data data;
    data.Append("ab", "1");
    data.Append("ab\0cd", 5, "2", 1);
    data.Set("AB\0zz", 5, "3", 1);
    data.Append("ab\0xy", 5, "4", 1);
    EXPECT_EQ(Describe(data), "'ab':['3','4']");
}

TEST(BootConfigData, RemoveAllEmptiesAndTheConfigurationStaysUsable)
{
    Data data;
    data.Append("a", "1");
    data.Append("b", nullptr);
    data.RemoveAll();
    EXPECT_EQ(data.GetKeyCount(), 0);
    EXPECT_FALSE(data.HasKey("a"));
    data.Append("b", "2");
    data.Append("A", "3");
    data.Append("B", "4");
    EXPECT_EQ(Describe(data), "'b':['2','4']; 'A':['3']");
}
