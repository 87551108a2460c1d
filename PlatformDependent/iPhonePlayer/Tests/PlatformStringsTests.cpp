#include <string>

#include <gtest/gtest.h>

#include "Platform/Apple/AppleCollections.h"
#include "Platform/Apple/AppleValues.h"
#include "PlatformDependent/iPhonePlayer/PlatformStrings.h"

TEST(PlatformStrings, TextCrossesInBothDirectionsAndBadTextBecomesEmpty)
{
    const struct
    {
        std::string text;
        const char* platform;
    } cases[] = {
        {"plain", "plain"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
        {"", ""},
        {"\xc3(", ""},
        {"\xff", ""},
    };
    for (const auto& test : cases)
    {
        const core::string engine(test.text.c_str(), test.text.size());
        EXPECT_EQ(MakeNSString(engine)->GetUTF8(), test.platform) << test.text;
        EXPECT_EQ(MakeNSString(test.text.c_str())->GetUTF8(), test.platform) << test.text;
        EXPECT_EQ(MakeNSString(core::string_ref(test.text.data(), test.text.size()))->GetUTF8(), test.platform);
    }
    EXPECT_EQ(MakeNSString(static_cast<const char*>(nullptr))->GetUTF8(), "");
    EXPECT_EQ(MakeNSString(core::string_ref("abcdef", 3))->GetUTF8(), "abc") << "a view ends at its length";

    const apple::Ref<apple::String> platform = apple::String::FromUTF8("round trip");
    EXPECT_EQ(MakeString(platform.Get()), "round trip");
    EXPECT_EQ(CreateCppStringFromNSString(platform.Get()), "round trip");
    EXPECT_EQ(MakeString(nullptr), "");
    EXPECT_EQ(CreateCppStringFromNSString(nullptr), "");
}

TEST(PlatformStrings, HeaderDictionariesAreBuiltFromUTF8)
{
    apple::Ref<apple::Dictionary> headers = CreateDictWithCapacity(2);
    AddKeyValuePair(*headers, "Content-Type", "text/plain");
    AddKeyValuePair(*headers, "Content-Type", "application/json");
    AddKeyValuePair(*headers, "X-Empty", nullptr);
    AddKeyValuePair(*headers, "X-Broken", "\xc3(");
    EXPECT_EQ(headers->GetCount(), 3u);
    EXPECT_EQ(headers->GetAs<apple::String>("Content-Type")->GetUTF8(), "application/json");
    EXPECT_EQ(headers->GetAs<apple::String>("X-Empty")->GetUTF8(), "");
    EXPECT_EQ(headers->GetAs<apple::String>("X-Broken")->GetUTF8(), "");
}
