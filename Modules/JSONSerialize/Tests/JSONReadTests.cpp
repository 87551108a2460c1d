// The JSON reader: members found by name and older name, the conversions between JSON types and
// field kinds, containers, versions, free-form navigation, round trips of the writer's text, parse
// errors, and texts nested far deeper than the visitors go.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Modules/IMGUI/GUIStyle.h"
#include "Modules/JSONSerialize/JSONUtility.h"
#include "Modules/JSONSerialize/MapAsObjectTransfer.h"
#include "Modules/JSONSerialize/SetTransfer.h"
#include "Modules/JSONSerialize/Tests/JSONTestSupport.h"
#include "Runtime/Math/AnimationCurveTransfer.h"
#include "Runtime/Math/GradientTransfer.h"
#include "Runtime/Math/MathTransfer.h"
#include "Runtime/Serialize/AllowNameConversions.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/DateTime.h"
#include "Runtime/Utilities/Hash128.h"

namespace
{
// Reads the field "v" of the text into value, which keeps its value when nothing is read.
template <class T>
T ReadField(const std::string& text, T value, TransferMetaFlags metaFlags = kMetaNone)
{
    ReadJSON(text, [&](JSONRead& transfer) { transfer.Transfer(value, "v", metaFlags); });
    return value;
}

// The version a structure finds in its own member.
struct VersionProbe
{
    int version = 0;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        version = transfer.GetDataVersion();
    }
};

// A renamed field: "newName" was once stored as "oldName".
struct RenamedRecord
{
    int32_t value = 0;

    static const char* GetTypeString() { return "RenamedRecord"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(value, "newName");
    }
};

std::string DeepArrayText(int levels)
{
    return "{\"v\":" + std::string(size_t(levels), '[') + std::string(size_t(levels), ']') + "}";
}
} // namespace

TEST(JSONRead, FieldsTakeTheirMembersAndKeepTheirValuesWithoutThem)
{
    int32_t intField = 0;
    core::string stringField(kMemTempAlloc);
    int32_t missing = 7;
    ReadJSON("{\"intField\":5,\"stringField\":\"Hello\",\"unknown\":[1]}",
             [&](JSONRead& transfer)
             {
                 transfer.Transfer(intField, "intField");
                 EXPECT_TRUE(transfer.DidReadLastProperty());
                 transfer.Transfer(stringField, "stringField");
                 transfer.Transfer(missing, "missing");
                 EXPECT_FALSE(transfer.DidReadLastProperty());
             });
    EXPECT_EQ(intField, 5);
    EXPECT_EQ(ToStd(stringField), "Hello");
    EXPECT_EQ(missing, 7);

    JSONIntegerRecord record;
    ReadJSON(kJSONIntegerText, [&](JSONRead& transfer) { record.Transfer(transfer); });
    EXPECT_EQ(record, JSONIntegerValues());
}

TEST(JSONRead, ScalarsConvertFromEveryJSONType)
{
    EXPECT_EQ(ReadField("{\"v\":-5}", uint32_t(1)), 4294967291u);
    EXPECT_EQ(ReadField("{\"v\":3.9}", int32_t(1)), 3);
    EXPECT_EQ(ReadField("{\"v\":-3.9}", int32_t(1)), -3);
    EXPECT_EQ(ReadField("{\"v\":70000}", int16_t(1)), int16_t(4464));
    EXPECT_EQ(ReadField("{\"v\":1e300}", int32_t(1)), -1);
    EXPECT_EQ(ReadField("{\"v\":NaN}", int32_t(1)), 0);
    EXPECT_EQ(ReadField("{\"v\":\"  -12abc\"}", int32_t(1)), -12);
    EXPECT_EQ(ReadField("{\"v\":\"abc\"}", int32_t(1)), 0);
    EXPECT_EQ(ReadField("{\"v\":true}", int32_t(1)), 0);
    EXPECT_EQ(ReadField("{\"v\":null}", int32_t(1)), 0);
    EXPECT_EQ(ReadField("{\"v\":[1]}", uint16_t(1)), 0);

    EXPECT_EQ(ReadField("{\"v\":\"tRuE\"}", false), true);
    EXPECT_EQ(ReadField("{\"v\":\"yes\"}", true), false);
    EXPECT_EQ(ReadField("{\"v\":2}", false), true);
    EXPECT_EQ(ReadField("{\"v\":0.0}", true), false);
    EXPECT_EQ(ReadField("{\"v\":{}}", true), false);

    EXPECT_EQ(ReadField("{\"v\":\"s\"}", char(0)), 's');
    EXPECT_EQ(ReadField("{\"v\":1}", char(0)), char(1));
    EXPECT_EQ(ReadField("{\"v\":\"65\"}", char(0)), 'A');

    EXPECT_EQ(ReadField("{\"v\":true}", uint8_t(5), kMetaByteIsBoolean), 1);
    EXPECT_EQ(ReadField("{\"v\":false}", uint8_t(5), kMetaByteIsBoolean), 0);
    EXPECT_EQ(ReadField("{\"v\":true}", uint8_t(5)), 0);
    EXPECT_EQ(ReadField("{\"v\":true}", uint16_t(5), kMetaByteIsBoolean), 0);
    EXPECT_EQ(ReadField("{\"v\":\"TRUE\"}", uint32_t(5), kMetaByteIsBoolean), 1u);
    EXPECT_EQ(ReadField("{\"v\":\"false\"}", uint32_t(5), kMetaByteIsBoolean), 0u);
    EXPECT_EQ(ReadField("{\"v\":\"true\"}", uint32_t(5)), 0u);

    EXPECT_EQ(ReadField("{\"v\":\"1.5e3\"}", 0.0f), 1.5f);
    EXPECT_EQ(ReadField("{\"v\":\"NaN\"}", 1.0f), 0.0f);
    EXPECT_EQ(ReadField("{\"v\":\"0.1\"}", 0.0), double(0.1f));
    EXPECT_EQ(ReadField("{\"v\":12}", 0.0f), 12.0f);
    EXPECT_EQ(ReadField("{\"v\":false}", 1.0), 0.0);
    EXPECT_TRUE(std::isnan(ReadField("{\"v\":NaN}", 0.0)));
    EXPECT_EQ(ReadField("{\"v\":Inf}", 0.0f), std::numeric_limits<float>::infinity());
    EXPECT_EQ(ReadField("{\"v\":-Inf}", 0.0), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(ReadField("{\"v\":Infinity}", 0.0), std::numeric_limits<double>::infinity());
    EXPECT_EQ(ReadField("{\"v\":-Infinity}", 0.0f), -std::numeric_limits<float>::infinity());
}

TEST(JSONRead, SixtyFourBitFieldsTakeTheirWholeRangeAndIgnoreWhatIsNoNumber)
{
    EXPECT_EQ(ReadField("{\"v\":18446744073709551615}", uint64_t(1)), 18446744073709551615ull);
    EXPECT_EQ(ReadField("{\"v\":-9223372036854775808}", int64_t(1)), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(ReadField("{\"v\":\"-42\"}", int64_t(1)), -42);
    EXPECT_EQ(ReadField("{\"v\":\"42\"}", uint64_t(1)), 42u);
    EXPECT_EQ(ReadField("{\"v\":2.5}", int64_t(1)), 2);
    EXPECT_EQ(ReadField("{\"v\":-1}", uint64_t(1)), 18446744073709551615ull);
    EXPECT_EQ(ReadField("{\"v\":1e30}", uint64_t(1)), 18446744073709551615ull);
    EXPECT_EQ(ReadField("{\"v\":18446744073709551615}", int64_t(1)), std::numeric_limits<int64_t>::max());
    for (const char* kept : {"{\"v\":null}", "{\"v\":true}", "{\"v\":{}}", "{\"v\":[]}"})
    {
        EXPECT_EQ(ReadField(kept, int64_t(7)), 7) << kept;
        EXPECT_EQ(ReadField(kept, uint64_t(7)), 7u) << kept;
    }
    EXPECT_EQ(ReadField("{\"v\":\"0807060504030201\"}", uint64_t(0), kMetaInt64AsHexText), 0x0102030405060708ull);
    EXPECT_EQ(ReadField("{\"v\":\"FEFFFFFFFFFFFFFF\"}", int64_t(0), kMetaInt64AsHexText), -2);
    // Missing digits count as zero, digits past sixteen are not read.
    EXPECT_EQ(ReadField("{\"v\":\"01\"}", uint64_t(5), kMetaInt64AsHexText), 1u);
    EXPECT_EQ(ReadField("{\"v\":\"0100000000000000ff\"}", uint64_t(5), kMetaInt64AsHexText), 1u);
}

TEST(JSONRead, StringsConvertFromEveryJSONType)
{
    const struct
    {
        const char* text;
        const char* value;
    } cases[] = {
        {"{\"v\":\"a\\u0000b\"}", "a"},
        {"{\"v\":\"\\u00e9\\ud83d\\ude00\"}", "\xc3\xa9\xf0\x9f\x98\x80"},
        {"{\"v\":true}", "true"},
        {"{\"v\":false}", "false"},
        {"{\"v\":42}", "42"},
        {"{\"v\":-42}", "-42"},
        {"{\"v\":4000000000}", "4000000000"},
        {"{\"v\":-9000000000}", "-9000000000"},
        {"{\"v\":18000000000000000000}", "18000000000000000000"},
        {"{\"v\":1.2345}", "1.234500"},
        {"{\"v\":null}", ""},
        {"{\"v\":{}}", ""},
        {"{\"v\":[\"a\"]}", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToStd(ReadField(c.text, core::string("stale", kMemTempAlloc))), c.value) << c.text;
}

TEST(JSONRead, ContainersFollowArraysAndKeepTheirElementsOtherwise)
{
    dynamic_array<int> values(kMemTempAlloc);
    values.push_back(1);
    values.push_back(2);
    EXPECT_EQ(ReadField("{\"v\":123}", values).size(), 2u);
    EXPECT_EQ(ReadField("{\"v\":{}}", values).size(), 2u);
    EXPECT_EQ(ReadField("{\"v\":null}", values).size(), 0u);

    const dynamic_array<bool> bools = ReadField("{\"v\":[true,false,true,false]}", dynamic_array<bool>(kMemTempAlloc));
    ASSERT_EQ(bools.size(), 4u);
    EXPECT_TRUE(bools[0] && !bools[1] && bools[2] && !bools[3]);

    const dynamic_array<core::string> strings =
        ReadField("{\"v\":[\"a\",\"b\",5]}", dynamic_array<core::string>(kMemTempAlloc));
    ASSERT_EQ(strings.size(), 3u);
    EXPECT_EQ(ToStd(strings[0]) + ToStd(strings[1]) + ToStd(strings[2]), "ab5");

    EXPECT_EQ(ReadField("{\"v\":[3,1,3,2]}", std::set<int>{9}), (std::set<int>{1, 2, 3}));
    EXPECT_EQ(ReadField("{\"v\":7}", std::set<int>{9}), (std::set<int>{9}));
}

TEST(JSONRead, MapsTakeTheFirstOfEqualKeysAndObjectFormMapsTheLast)
{
    typedef std::map<int, core::string> Numbers;
    const Numbers numbers =
        ReadField("{\"v\":[{\"first\":1,\"second\":\"one\"},{\"first\":2,\"second\":\"two\"}]}", Numbers());
    ASSERT_EQ(numbers.size(), 2u);
    EXPECT_EQ(ToStd(numbers.at(1)), "one");
    EXPECT_EQ(ToStd(numbers.at(2)), "two");
    const Numbers twice =
        ReadField("{\"v\":[{\"first\":1,\"second\":\"a\"},{\"first\":1,\"second\":\"b\"}]}", Numbers());
    ASSERT_EQ(twice.size(), 1u);
    EXPECT_EQ(ToStd(twice.at(1)), "a");
    // A pair without "second" reads it as null.
    EXPECT_EQ(ToStd(ReadField("{\"v\":[{\"first\":3}]}", Numbers()).at(3)), "");

    std::map<core::string, int> byName;
    MapAsObjectTransfer<std::map<core::string, int>> asObject(byName);
    ReadJSON("{\"v\":{\"a\":1,\"a\":2,\"b\":3}}", [&](JSONRead& transfer) { transfer.Transfer(asObject, "v"); });
    EXPECT_EQ(byName, (std::map<core::string, int>{{"a", 2}, {"b", 3}}));
    ReadJSON(
        "{\"v\":[{\"first\":\"aaa\",\"second\":1},{\"first\":\"bbb\",\"second\":2},{\"first\":\"ccc\",\"second\":3}]}",
        [&](JSONRead& transfer) { transfer.Transfer(asObject, "v"); });
    EXPECT_EQ(byName, (std::map<core::string, int>{{"aaa", 1}, {"bbb", 2}, {"ccc", 3}}));

    std::map<int64_t, int> byNumber;
    MapAsObjectTransfer<std::map<int64_t, int>> numbersAsObject(byNumber);
    ReadJSON("{\"v\":{\"-9000000000\":1,\"2\":2}}",
             [&](JSONRead& transfer) { transfer.Transfer(numbersAsObject, "v"); });
    EXPECT_EQ(byNumber, (std::map<int64_t, int>{{-9000000000ll, 1}, {2, 2}}));
}

TEST(JSONRead, StructuresAndPairsChangeOnlyFromTheirFullForm)
{
    JSONPoint point{1, 2};
    point = ReadField("{\"v\":5}", point);
    EXPECT_EQ(point.x, 1);
    point = ReadField("{\"v\":{\"y\":9}}", point);
    EXPECT_EQ(point.x, 1);
    EXPECT_EQ(point.y, 9);

    std::pair<int, int> pair(1, 2);
    pair = ReadField("{\"v\":{\"first\":5}}", pair);
    EXPECT_EQ(pair, std::make_pair(1, 2));
    pair = ReadField("{\"v\":{\"first\":5,\"second\":6}}", pair);
    EXPECT_EQ(pair, std::make_pair(5, 6));

    EXPECT_EQ(ReadField("{\"v\":{\"instanceID\":42}}", PPtr<Object>(1)).GetInstanceID(), 42);
    EXPECT_EQ(ReadField("{\"v\":{}}", PPtr<Object>(1)).GetInstanceID(), 0);
    EXPECT_EQ(ReadField("{\"v\":3}", PPtr<Object>(1)).GetInstanceID(), 0);
}

TEST(JSONRead, DatesAndHashesReadTheirOwnShapes)
{
    const DateTime date(2016, 3, 7, 17, 5, 28, 0);
    EXPECT_EQ(ReadField("{\"v\":\"2016-03-07T17:05:28Z\"}", DateTime()), date);
    EXPECT_EQ(ReadField("{\"v\":\"2016-03-07T17:05:28.5Z\"}", DateTime()).ticks, date.ticks + 5000000);
    EXPECT_EQ(ReadField("{\"v\":\"2016\"}", DateTime()), DateTime(2016, 1, 1, 0, 0, 0, 0));
    EXPECT_EQ(ReadField("{\"v\":5}", date), date);

    const char digits[] = "d93a8563d6b18b642829392468eb5d01";
    const Hash128 expected = StringToHash128(digits, 32);
    EXPECT_EQ(
        ReadField("{\"v\":{\"serializedVersion\":\"2\",\"Hash\":\"d93a8563d6b18b642829392468eb5d01\"}}", Hash128()),
        expected);
    std::string bytes = "{\"v\":{";
    for (int i = 0; i < 16; ++i)
        bytes += "\"bytes[" + std::to_string(i) + "]\":" + std::to_string(expected.bytes[i]) + (i < 15 ? "," : "}}");
    EXPECT_EQ(ReadField(bytes, Hash128()), expected);
    EXPECT_EQ(ReadField("{\"v\":{\"serializedVersion\":\"2\",\"Hash\":\"d93\"}}", expected),
              StringToHash128("d900", 4));
    EXPECT_EQ(ReadField("{\"v\":{\"serializedVersion\":\"2\"}}", expected), expected);
}

TEST(JSONRead, VersionsComeFromTheStructureOrTheEnclosingGroup)
{
    const struct
    {
        const char* text;
        int version;
    } cases[] = {
        {"{\"v\":{\"serializedVersion\":\"2\"}}", 2},
        {"{\"v\":{\"serializedVersion\":2}}", 2},
        {"{\"v\":{\"serializedVersion\":2.0}}", 2},
        {"{\"v\":{\"serializedVersion\":true}}", 0},
        {"{\"v\":{}}", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadField(c.text, VersionProbe()).version, c.version) << c.text;

    // The nodes that enclose open meta groups are searched outward.
    VersionProbe probe;
    ReadJSON("{\"serializedVersion\":\"3\",\"group\":{\"v\":{}}}",
             [&](JSONRead& transfer)
             {
                 transfer.BeginMetaGroup("group");
                 transfer.Transfer(probe, "v");
                 transfer.EndMetaGroup();
             });
    EXPECT_EQ(probe.version, 3);
}

TEST(JSONRead, EveryElementOfAnArrayFindsItsOwnVersion)
{
    // The first gradient is stored at version 1, with its key colours as bytes.
    const std::string text = "{\"v\":[{\"key0\":{\"r\":255,\"g\":0,\"b\":51,\"a\":255},\"m_NumColorKeys\":2},"
                             "{\"serializedVersion\":\"2\",\"key0\":{\"r\":0.5,\"g\":0.25,\"b\":1.0,\"a\":1.0}}]}";
    const dynamic_array<Gradient> gradients = ReadField(text, dynamic_array<Gradient>(kMemTempAlloc));
    ASSERT_EQ(gradients.size(), 2u);
    EXPECT_EQ(gradients[0].m_Keys[0], ColorRGBAf(1.0f, 0.0f, 0.2f, 1.0f));
    EXPECT_EQ(gradients[1].m_Keys[0], ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f));
}

TEST(JSONRead, AGradientReadWithTooFewKeysGetsTwo)
{
    const Gradient gradient = ReadField("{\"v\":{\"serializedVersion\":\"2\",\"key0\":{\"r\":0.5,\"g\":0.5,\"b\":0.5,"
                                        "\"a\":0.25},\"m_NumColorKeys\":1,\"m_NumAlphaKeys\":0}}",
                                        Gradient());
    EXPECT_EQ(gradient.m_NumColorKeys, 2);
    EXPECT_EQ(gradient.m_NumAlphaKeys, 2);
    EXPECT_EQ(gradient.m_Keys[1], ColorRGBAf(0.5f, 0.5f, 0.5f, 0.25f));
    EXPECT_EQ(gradient.m_ColorKeyTimes[1], 65535);
}

TEST(JSONRead, ACurveReadsItsKeysByName)
{
    AnimationCurveTpl<float> curve;
    curve.AddKey(KeyframeTpl<float>(0.0f, 1.0f));
    EXPECT_EQ(curve.Evaluate(0.0f), 1.0f);
    curve = ReadField("{\"v\":{\"m_Curve\":[{\"value\":3.0,\"time\":0.0},{\"time\":1.0,\"value\":5.0}],"
                      "\"m_PreInfinity\":1}}",
                      curve);
    ASSERT_EQ(curve.GetKeyCount(), 2);
    EXPECT_EQ(curve.GetKey(1).value, 5.0f);
    EXPECT_EQ(curve.GetKey(1).inWeight, kDefaultKeyframeWeight);
    EXPECT_EQ(curve.GetPreInfinity(), kWrapModeLoop);
    // The evaluation cache of the old keys is gone.
    EXPECT_EQ(curve.Evaluate(0.0f), 3.0f);
}

TEST(JSONRead, FieldsAreFoundUnderTheirOlderNames)
{
    AllowNameConversions table(false);
    table.Register("RenamedRecord", "oldName", "newName");
    RenamedRecord record;
    ReadJSON("{\"v\":{\"oldName\":5}}",
             [&](JSONRead& transfer)
             {
                 transfer.SetAllowNameConversions(&table);
                 transfer.Transfer(record, "v");
             });
    EXPECT_EQ(record.value, 5);
    // The current name wins over an older one.
    ReadJSON("{\"v\":{\"oldName\":5,\"newName\":6}}",
             [&](JSONRead& transfer)
             {
                 transfer.SetAllowNameConversions(&table);
                 transfer.Transfer(record, "v");
             });
    EXPECT_EQ(record.value, 6);
    RenamedRecord unconverted;
    EXPECT_EQ(ReadField("{\"v\":{\"oldName\":5}}", unconverted).value, 0);
}

TEST(JSONRead, MetaGroupsWalkFreeFormText)
{
    ReadJSON("{\"array\":[1,2,3],\"mem2\":4}",
             [](JSONRead& transfer)
             {
                 transfer.BeginMetaGroup("array");
                 ASSERT_EQ(transfer.StartSequence(), 3);
                 int values[4] = {0, 0, 0, 9};
                 for (int& value : values)
                     transfer.Transfer(value, nullptr);
                 EXPECT_EQ(values[0] * 100 + values[1] * 10 + values[2], 123);
                 EXPECT_EQ(values[3], 9);
                 transfer.EndMetaGroup();
                 int mem2 = 0;
                 transfer.Transfer(mem2, "mem2");
                 EXPECT_EQ(mem2, 4);

                 transfer.BeginMetaGroup("missing");
                 EXPECT_EQ(transfer.StartSequence(), 0);
                 transfer.Transfer(mem2, "mem2");
                 EXPECT_FALSE(transfer.DidReadLastProperty());
                 transfer.EndMetaGroup();
             });
}

TEST(JSONRead, WhatTheWriterPrintsReadsBackExactly)
{
    std::mt19937_64 random(5);
    dynamic_array<double> doubles(kMemTempAlloc);
    dynamic_array<float> floats(kMemTempAlloc);
    for (int i = 0; i < 10001; ++i)
    {
        uint64_t bits = random();
        double value;
        memcpy(&value, &bits, sizeof(value));
        doubles.push_back(value);
        uint32_t floatBits = uint32_t(bits >> 17);
        float floatValue;
        memcpy(&floatValue, &floatBits, sizeof(floatValue));
        floats.push_back(floatValue);
    }
    dynamic_array<int32_t> large(kMemTempAlloc);
    for (int32_t i = 0; i < 400000; ++i)
        large.push_back(i);
    GUIStyle style;
    style.name = "label";
    style.hover.textColor = ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f);
    style.padding.bottom = -3;
    style.font = PPtr<Font>(12);
    style.contentOffset = Vector2f(1.5f, -2.0f);
    style.stretchHeight = true;
    const std::string text = WriteJSON(
        [&](JSONWrite& transfer)
        {
            transfer.Transfer(doubles, "doubles");
            transfer.Transfer(floats, "floats");
            transfer.Transfer(large, "arr");
            transfer.Transfer(style, "style");
        });

    dynamic_array<double> readDoubles(kMemTempAlloc);
    dynamic_array<float> readFloats(kMemTempAlloc);
    dynamic_array<int32_t> readLarge(kMemTempAlloc);
    GUIStyle readStyle;
    ReadJSON(text,
             [&](JSONRead& transfer)
             {
                 transfer.Transfer(readDoubles, "doubles");
                 transfer.Transfer(readFloats, "floats");
                 transfer.Transfer(readLarge, "arr");
                 transfer.Transfer(readStyle, "style");
             });
    ASSERT_EQ(readDoubles.size(), doubles.size());
    ASSERT_EQ(readFloats.size(), floats.size());
    for (size_t i = 0; i < doubles.size(); ++i)
    {
        // Bit for bit, but for NaN payloads and the sign of zero.
        if (std::isnan(doubles[i]))
            EXPECT_TRUE(std::isnan(readDoubles[i])) << i;
        else
            EXPECT_EQ(readDoubles[i], doubles[i]) << i;
        if (std::isnan(floats[i]))
            EXPECT_TRUE(std::isnan(readFloats[i])) << i;
        else
            EXPECT_EQ(readFloats[i], floats[i]) << i;
    }
    ASSERT_EQ(readLarge.size(), large.size());
    EXPECT_EQ(memcmp(readLarge.data(), large.data(), large.size() * sizeof(int32_t)), 0);
    EXPECT_EQ(WriteJSON([&](JSONWrite& transfer) { transfer.Transfer(readStyle, "style"); }),
              WriteJSON([&](JSONWrite& transfer) { transfer.Transfer(style, "style"); }));
}

TEST(JSONRead, ATextThatDoesNotParseReadsNothing)
{
    int32_t value = 3;
    ReadJSON("{",
             [&](JSONRead& transfer)
             {
                 EXPECT_TRUE(transfer.HasParseError());
                 transfer.Transfer(value, "v");
                 transfer.BeginMetaGroup("v");
                 EXPECT_EQ(transfer.StartSequence(), 0);
                 transfer.EndMetaGroup();
             });
    EXPECT_EQ(value, 3);
}

TEST(JSONRead, TheUtilityNamesWhyATextIsNoObject)
{
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"{", "JSON parse error: Missing a name for object member."},
        {"", "JSON parse error: The document is empty."},
        {"{\"a\":1} x", "JSON parse error: The document root must not follow by other values."},
        {"{\"a\":tru}", "JSON parse error: Invalid value."},
        {"{\"a\" 1}", "JSON parse error: Missing a colon after a name of object member."},
        {"{\"a\":\"\\x\"}", "JSON parse error: Invalid escape character in string."},
        {"{\"a\":1e}", "JSON parse error: Miss exponent in number."},
        {"[]", "JSON must represent an object type."},
        {"\"text\"", "JSON must represent an object type."},
        {"5", "JSON must represent an object type."},
    };
    for (const auto& c : cases)
    {
        std::string text = c.text;
        core::string error(kMemTempAlloc);
        EXPECT_EQ(JSONUtility::CreateReaderFromString(text.data(), error, kNoTransferInstructionFlags).get(), nullptr);
        EXPECT_EQ(ToStd(error), c.error) << c.text;
    }
    std::string text = "{\"v\":4}";
    core::string error(kMemTempAlloc);
    core::unique_ptr<JSONRead> reader =
        JSONUtility::CreateReaderFromString(text.data(), error, kNoTransferInstructionFlags);
    ASSERT_NE(reader.get(), nullptr);
    EXPECT_TRUE(reader->HasFlag(kTransferSkipHierarchy));
    int32_t value = 0;
    reader->Transfer(value, "v");
    EXPECT_EQ(value, 4);
    EXPECT_TRUE(error.empty());
}

// Digit strings whose first twenty digits are 2^64 - 1 and whose next is 5 to 9: rounding them to
// a 64-bit significand wraps it to zero.
TEST(JSONRead, NumbersWhoseLeadingDigitsFillSixtyFourBitsReadAsTheNearestDouble)
{
    const char* const numbers[] = {
        "1844674407370955161574e-7",
        "18446744073709551615.5",
        "18446744073709551615.9e-30",
        "0.0000184467440737095516159",
        "1.84467440737095516157e300",
        "-184467440737095516158",
        "184467440737095516155000000000000000000e-400",
        // A long fraction beside an exponent near the range of int.
        "0.000000000001e-2147483639",
        "123.0000000000000000000000000000000000000000000000001e-2147483640",
    };
    for (const char* number : numbers)
    {
        SCOPED_TRACE(number);
        EXPECT_EQ(ReadField(std::string("{\"v\":") + number + "}", 0.0), strtod(number, nullptr));
    }
}

// Numbers read in place are the numbers read from a copy: integers of each width, the widths'
// ends, doubles, negative zero and the non-finite tokens.
TEST(JSONRead, NumbersReadInPlaceAreTheNumbersReadFromACopy)
{
    const std::string text = "{\"v\":[0,-0,4294967295,4294967296,-2147483648,-2147483649,18446744073709551615,"
                             "18446744073709551616,-9223372036854775808,-9223372036854775809,-0.0,1.5e-3,"
                             "2.5E+10,NaN,Infinity,-Infinity,-Inf,123456789012345678901234567890]}";
    std::vector<std::string> copied;
    std::vector<std::string> inPlace;
    auto read = [](JSONRead& transfer, std::vector<std::string>& into)
    {
        dynamic_array<double> doubles(kMemTempAlloc);
        dynamic_array<uint64_t> unsigneds(kMemTempAlloc);
        dynamic_array<int64_t> signeds(kMemTempAlloc);
        transfer.Transfer(doubles, "v");
        transfer.Transfer(unsigneds, "v");
        transfer.Transfer(signeds, "v");
        for (size_t i = 0; i < doubles.size(); ++i)
        {
            uint64_t bits;
            memcpy(&bits, &doubles[i], sizeof(bits));
            into.push_back(std::to_string(bits) + " " + std::to_string(unsigneds[i]) + " " +
                           std::to_string(signeds[i]));
        }
    };
    {
        JSONRead transfer(text.c_str(), kNoTransferInstructionFlags, false);
        ASSERT_FALSE(transfer.HasParseError());
        read(transfer, copied);
    }
    {
        std::string buffer = text;
        JSONRead transfer(&buffer[0], kNoTransferInstructionFlags, true);
        ASSERT_FALSE(transfer.HasParseError());
        read(transfer, inPlace);
    }
    ASSERT_EQ(copied.size(), 18u);
    EXPECT_EQ(copied, inPlace);
    EXPECT_EQ(ReadField("{\"v\":4294967296}", uint64_t(0)), 4294967296u);
    EXPECT_EQ(ReadField("{\"v\":-9223372036854775808}", int64_t(0)), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(ReadField("{\"v\":18446744073709551615}", uint64_t(0)), std::numeric_limits<uint64_t>::max());
    EXPECT_TRUE(std::signbit(ReadField("{\"v\":-0.0}", 1.0)));
    EXPECT_FALSE(std::signbit(ReadField("{\"v\":-0}", 1.0)));
    EXPECT_TRUE(std::isnan(ReadField("{\"v\":NaN}", 1.0)));
    EXPECT_EQ(ReadField("{\"v\":-Infinity}", 1.0), -std::numeric_limits<double>::infinity());
}

// Every number reads as the double nearest to it, however many digits it has and wherever its
// point and exponent put them.
TEST(JSONRead, LongNumbersReadAsTheNearestDouble)
{
    std::mt19937 random(17);
    for (int i = 0; i < 20000; ++i)
    {
        std::string number = (random() & 1) != 0 ? "-" : "";
        const int integerDigits = 1 + int(random() % 30);
        const int fractionDigits = int(random() % 40);
        for (int d = 0; d < integerDigits; ++d)
            number += char('0' + (d == 0 && integerDigits > 1 ? 1 + random() % 9 : random() % 10));
        if (fractionDigits > 0)
        {
            number += '.';
            for (int d = 0; d < fractionDigits; ++d)
                number += char('0' + random() % 10);
        }
        if ((random() & 1) != 0)
            number += "e" + std::to_string(int(random() % 600) - 300);
        const double expected = strtod(number.c_str(), nullptr);
        const double read = ReadField("{\"v\":" + number + "}", 7.0);
        if (read != expected)
        {
            ADD_FAILURE() << number << " read as " << read << ", not " << expected;
            break;
        }
    }
    // Halfway between two doubles, then a thousand digits further the last, which decides the
    // rounding.
    std::string halfway = "9007199254740993." + std::string(1000, '0');
    EXPECT_EQ(ReadField("{\"v\":" + halfway + "}", 0.0), 9007199254740992.0);
    EXPECT_EQ(ReadField("{\"v\":" + halfway + "1}", 0.0), 9007199254740994.0);
}

TEST(JSONRead, TextsNestedFarDeeperThanTheVisitorsParseWithoutDeepRecursion)
{
    constexpr int kLevels = 100000;
    // Arrays of arrays where integers are expected: each element is of the wrong type.
    const dynamic_array<int> values = ReadField(DeepArrayText(kLevels), dynamic_array<int>(kMemTempAlloc));
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0], 0);
    // Cut off at any depth, the partial document is released as well.
    for (const std::string& broken : {DeepArrayText(kLevels).substr(0, kLevels), DeepArrayText(kLevels) + "x"})
    {
        ReadJSON(broken, [](JSONRead& transfer) { EXPECT_TRUE(transfer.HasParseError()); });
        std::string copy = broken;
        core::string error(kMemTempAlloc);
        EXPECT_EQ(JSONUtility::CreateReaderFromString(copy.data(), error, kNoTransferInstructionFlags).get(), nullptr);
    }
}

TEST(JSONRead, ARecursiveTypeStopsReadingAtTheNestingLimitWithAnError)
{
    LogCapture log;
    log.Expect(LogType_Error, "JSON text nests deeper than 256 levels; the deeper values are not read.");
    JSONTreeNode root;
    ReadJSON(JSONTreeText(100000), [&](JSONRead& transfer) { root.Transfer(transfer); });
    EXPECT_EQ(log.Count(LogType_Error), 1u);
    // The root's own member is level 1; each node below takes a member and an element.
    EXPECT_EQ(root.Depth(), kJSONMaxNestingDepth / 2 + 1);

    LogCapture quiet;
    JSONTreeNode shallow;
    ReadJSON(JSONTreeText(100), [&](JSONRead& transfer) { shallow.Transfer(transfer); });
    EXPECT_EQ(shallow.Depth(), 100);
}
