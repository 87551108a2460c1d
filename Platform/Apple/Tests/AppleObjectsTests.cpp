#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "Platform/Apple/AppleCollections.h"
#include "Platform/Apple/AppleValues.h"

using namespace apple;

namespace
{
// Counts its destructions, to see when the last reference goes.
int g_ProbesDestroyed = 0;

class Probe : public Object
{
public:
    static constexpr ObjectKind kKind = ObjectKind::kBundle;
    static Ref<Probe> Create() { return Ref<Probe>::Adopt(new Probe()); }

private:
    Probe() : Object(kKind) {}
    ~Probe() override { ++g_ProbesDestroyed; }
};
} // namespace

TEST(AppleObject, TheLastReferenceDestroysTheObjectWhereverItIsHeld)
{
    g_ProbesDestroyed = 0;
    {
        Ref<Probe> probe = Probe::Create();
        EXPECT_EQ(probe->GetRetainCount(), 1);
        Ref<Array> array = Array::Create();
        array->Add(probe);
        Ref<Dictionary> dictionary = Dictionary::Create();
        dictionary->Set("probe", probe);
        Ref<Probe> moved = std::move(probe);
        EXPECT_FALSE(probe);
        EXPECT_EQ(moved->GetRetainCount(), 3);
        dictionary->Set("probe", nullptr);
        EXPECT_EQ(moved->GetRetainCount(), 2);
        moved = nullptr;
        EXPECT_EQ(g_ProbesDestroyed, 0) << "the array still holds it";
    }
    EXPECT_EQ(g_ProbesDestroyed, 1);
}

TEST(AppleString, OnlyUTF8TextMakesAString)
{
    const struct
    {
        std::string text;
        bool valid;
    } cases[] = {
        {"", true},
        {"plain", true},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xae", true},
        {std::string("with\0zero", 9), true},
        {"\xc3", false},             // cut off
        {"\x80", false},             // a lone continuation byte
        {"\xc0\xaf", false},         // overlong
        {"\xed\xa0\x80", false},     // a surrogate
        {"\xf4\x90\x80\x80", false}, // past U+10FFFF
    };
    for (const auto& test : cases)
    {
        Ref<String> string = String::FromUTF8(test.text);
        EXPECT_EQ(bool(string), test.valid) << test.text;
        if (string)
        {
            EXPECT_EQ(string->GetUTF8(), test.text);
        }
    }
    EXPECT_FALSE(String::FromCString(nullptr));
    EXPECT_TRUE(String::FromUTF8("a")->IsEqual(*String::FromCString("a")));
    EXPECT_FALSE(String::FromUTF8("a")->IsEqual(*Number::FromInt(1)));
}

TEST(AppleNumber, KeepsItsTypeAndConvertsAsThePlatformDoes)
{
    const struct
    {
        Ref<Number> number;
        const char* typeCode;
        int intValue;
        int64_t int64Value;
        double doubleValue;
        bool boolValue;
    } cases[] = {
        {Number::FromBool(true), "c", 1, 1, 1.0, true},
        {Number::FromInt(-7), "i", -7, -7, -7.0, true},
        {Number::FromInt64(0x100000005ll), "q", 5, 0x100000005ll, 4294967301.0, true},
        {Number::FromFloat(2.75f), "f", 2, 2, 2.75, true},
        {Number::FromDouble(-2.9), "d", -2, -2, -2.9, true},
        {Number::FromDouble(1e20), "d", INT_MAX, INT64_MAX, 1e20, true},
        {Number::FromDouble(-1e20), "d", INT_MIN, INT64_MIN, -1e20, true},
        {Number::FromDouble(NAN), "d", 0, 0, NAN, true},
        {Number::FromDouble(0.0), "d", 0, 0, 0.0, false},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.number->Description());
        EXPECT_STREQ(test.number->GetTypeCode(), test.typeCode);
        EXPECT_EQ(test.number->GetIntValue(), test.intValue);
        EXPECT_EQ(test.number->GetInt64Value(), test.int64Value);
        if (std::isnan(test.doubleValue))
            EXPECT_TRUE(std::isnan(test.number->GetDoubleValue()));
        else
            EXPECT_DOUBLE_EQ(test.number->GetDoubleValue(), test.doubleValue);
        EXPECT_EQ(test.number->GetBoolValue(), test.boolValue);
    }
    EXPECT_TRUE(Number::FromInt(1)->IsEqual(*Number::FromDouble(1.0)));
    EXPECT_EQ(Number::FromInt(1)->Hash(), Number::FromDouble(1.0)->Hash());
    EXPECT_FALSE(Number::FromInt(1)->IsEqual(*Number::FromInt(2)));
    EXPECT_TRUE(Number::FromDouble(NAN)->IsEqual(*Number::FromFloat(NAN))) << "a set must find its own members";
    EXPECT_TRUE(Number::FromBool(true)->IsBool());
    EXPECT_FALSE(Number::FromInt(1)->IsBool());
}

TEST(AppleCollections, HoldValuesByEqualityAndRefuseNull)
{
    Ref<Array> array = Array::Create(2);
    EXPECT_FALSE(array->Add(nullptr));
    EXPECT_TRUE(array->Add(String::FromUTF8("a")));
    EXPECT_TRUE(array->Add(Number::FromInt(1)));
    EXPECT_EQ(array->GetCount(), 2u);
    EXPECT_EQ(array->GetAt(2), nullptr);

    Ref<Set> set = Set::Create();
    EXPECT_TRUE(set->Add(Number::FromInt(1)));
    EXPECT_FALSE(set->Add(Number::FromDouble(1.0))) << "an equal value is already a member";
    EXPECT_TRUE(set->Add(String::FromUTF8("1")));
    EXPECT_FALSE(set->Add(nullptr));
    EXPECT_EQ(set->GetCount(), 2u);
    Ref<Set> reordered = Set::Create();
    reordered->Add(String::FromUTF8("1"));
    reordered->Add(Number::FromInt64(1));
    EXPECT_TRUE(set->IsEqual(*reordered)) << "sets compare without order";

    Ref<Dictionary> dictionary = Dictionary::Create(4);
    dictionary->Set("list", array);
    dictionary->Set("name", String::FromUTF8("x"));
    dictionary->Set("name", String::FromUTF8("y"));
    EXPECT_EQ(dictionary->GetCount(), 2u);
    EXPECT_EQ(dictionary->GetAs<String>("name")->GetUTF8(), "y");
    EXPECT_EQ(dictionary->GetAs<Number>("name"), nullptr) << "a typed look-up of another kind is null";
    Ref<Dictionary> other = Dictionary::Create();
    other->Set("name", String::FromUTF8("z"));
    other->Set("extra", Number::FromBool(false));
    dictionary->AddEntries(*other);
    EXPECT_EQ(dictionary->GetKeys(), (std::vector<std::string>{"extra", "list", "name"}));
    EXPECT_EQ(dictionary->GetAs<String>("name")->GetUTF8(), "z");
    dictionary->AddEntries(*dictionary);
    EXPECT_EQ(dictionary->GetCount(), 3u);

    Ref<Dictionary> copy = Dictionary::Create();
    copy->AddEntries(*dictionary);
    EXPECT_TRUE(copy->IsEqual(*dictionary));
    Ref<Array> differentArray = Array::Create();
    differentArray->Add(String::FromUTF8("a"));
    copy->Set("list", differentArray);
    EXPECT_FALSE(copy->IsEqual(*dictionary)) << "equality looks into nested collections";
}

TEST(AppleData, CopiesItsBytesAndReadsFiles)
{
    const char bytes[] = {1, 0, 2};
    Ref<Data> data = Data::FromBytes(bytes, sizeof(bytes));
    ASSERT_EQ(data->GetSize(), 3u);
    EXPECT_EQ(memcmp(data->GetBytes(), bytes, 3), 0);
    EXPECT_EQ(Data::FromBytes(nullptr, 0)->GetSize(), 0u);
    EXPECT_TRUE(data->IsEqual(*Data::FromBytes(bytes, 3)));
    EXPECT_FALSE(Data::FromFile("/nonexistent/file"));
    EXPECT_FALSE(Data::FromFile("/")) << "a folder is no file";
    EXPECT_FALSE(Data::FromFile(nullptr));
}
