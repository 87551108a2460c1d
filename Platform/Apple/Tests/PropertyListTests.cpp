#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Apple/AppleCollections.h"
#include "Platform/Apple/AppleValues.h"
#include "Platform/Apple/PropertyList.h"
#include "External/platkit/Tests/TemporaryDirectory.h"
#include "Platform/Apple/Tests/AppleTestSupport.h"

using namespace apple;

namespace
{
// One value of every kind a property list holds, nested.
Ref<Dictionary> EveryKindOfValue()
{
    Ref<Dictionary> root = Dictionary::Create();
    root->Set("text", String::FromUTF8("caf\xc3\xa9"));
    root->Set("empty", String::FromUTF8(""));
    root->Set("yes", Number::FromBool(true));
    root->Set("count", Number::FromInt(-42));
    root->Set("big", Number::FromInt64(1ll << 40));
    root->Set("ratio", Number::FromDouble(0.25));
    root->Set("third", Number::FromDouble(1.0 / 3.0));
    root->Set("tiny", Number::FromDouble(-1e-7));
    root->Set("huge", Number::FromDouble(1e300));
    const char bytes[] = {0, 1, 2, 3};
    root->Set("bytes", Data::FromBytes(bytes, sizeof(bytes)));
    Ref<Array> list = Array::Create();
    list->Add(Number::FromInt(1));
    Ref<Dictionary> inner = Dictionary::Create();
    inner->Set("deep", String::FromUTF8("value"));
    list->Add(inner);
    list->Add(Array::Create());
    root->Set("list", list);
    return root;
}

Ref<Object> ReadText(const std::string& text, std::string& error)
{
    return ReadPropertyList(text.data(), text.size(), error);
}
} // namespace

TEST(PropertyList, EveryKindOfValueRoundTripsInBothForms)
{
    const Ref<Dictionary> original = EveryKindOfValue();
    for (const PropertyListFormat format : {PropertyListFormat::kXML, PropertyListFormat::kBinary})
    {
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(WritePropertyList(*original, format, bytes, error)) << error;
        const Ref<Object> read = ReadPropertyList(bytes.data(), bytes.size(), error);
        ASSERT_TRUE(read) << error;
        EXPECT_TRUE(read->IsEqual(*original)) << read->Description();
        const Dictionary* dictionary = DynamicCast<Dictionary>(read.Get());
        ASSERT_NE(dictionary, nullptr);
        // Integers come back as 64-bit integers, reals as doubles, booleans as chars.
        EXPECT_STREQ(dictionary->GetAs<Number>("count")->GetTypeCode(), "q");
        EXPECT_STREQ(dictionary->GetAs<Number>("ratio")->GetTypeCode(), "d");
        EXPECT_TRUE(dictionary->GetAs<Number>("yes")->IsBool());
    }
}

TEST(PropertyList, ReadsDatesAsSecondsSinceTheReferenceDate)
{
    std::string error;
    const Ref<Object> date = ReadText(AppleTestPlist("<date>2001-01-01T00:01:40Z</date>"), error);
    ASSERT_TRUE(date) << error;
    ASSERT_NE(DynamicCast<Number>(date.Get()), nullptr);
    EXPECT_DOUBLE_EQ(DynamicCast<Number>(date.Get())->GetDoubleValue(), 100.0);
}

TEST(PropertyList, BadInputIsRefusedWithAReason)
{
    std::vector<uint8_t> binary;
    std::string error;
    ASSERT_TRUE(WritePropertyList(*EveryKindOfValue(), PropertyListFormat::kBinary, binary, error));
    const std::string xml = AppleTestPlist("<dict><key>a</key><array><integer>1</integer></array></dict>");
    std::string deep;
    for (int i = 0; i < kMaxPropertyListDepth + 2; ++i)
        deep += "<array>";
    for (int i = 0; i < kMaxPropertyListDepth + 2; ++i)
        deep += "</array>";

    const struct
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"not a list", "hello, world"},
        {"cut-off XML", xml.substr(0, xml.size() / 2)},
        {"cut-off binary", std::string(binary.begin(), binary.begin() + binary.size() / 2)},
        {"binary with a broken trailer", std::string(binary.begin(), binary.end() - 8) + std::string(8, '\xff')},
        {"too deep", AppleTestPlist(deep)},
        {"text that is not UTF-8", AppleTestPlist("<string>\xc3(</string>")},
    };
    for (const auto& test : cases)
    {
        EXPECT_FALSE(ReadText(test.bytes, error)) << test.what;
        EXPECT_FALSE(error.empty()) << test.what;
    }
    EXPECT_FALSE(ReadPropertyList(nullptr, 0, error));
    EXPECT_FALSE(ReadPropertyListFile("/nonexistent/Info.plist", error));
    EXPECT_EQ(error, "cannot read /nonexistent/Info.plist");
}

TEST(PropertyList, SetsHaveNoPropertyListForm)
{
    Ref<Dictionary> root = Dictionary::Create();
    Ref<Set> set = Set::Create();
    set->Add(Number::FromInt(1));
    root->Set("set", set);
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(WritePropertyList(*root, PropertyListFormat::kXML, bytes, error));
    EXPECT_EQ(error, "a set has no property-list form");
}

TEST(PropertyList, AFileIsReplacedWhole)
{
    TemporaryDirectory folder;
    const std::string path = folder.File("list.plist");
    std::string error;
    ASSERT_TRUE(WritePropertyListFile(path.c_str(), *String::FromUTF8("first"), PropertyListFormat::kXML, error));
    ASSERT_TRUE(WritePropertyListFile(path.c_str(), *EveryKindOfValue(), PropertyListFormat::kBinary, error));
    const Ref<Object> read = ReadPropertyListFile(path.c_str(), error);
    ASSERT_TRUE(read) << error;
    EXPECT_TRUE(read->IsEqual(*EveryKindOfValue()));
    EXPECT_FALSE(Data::FromFile((path + ".new").c_str())) << "no partial file is left behind";
    EXPECT_FALSE(WritePropertyListFile(folder.File("missing/list.plist").c_str(), *EveryKindOfValue(),
                                       PropertyListFormat::kXML, error));
    EXPECT_NE(error.find("cannot write"), std::string::npos);
}
