// The JSON writer: the text of every kind of value, the fixed shapes of the engine's types, the
// number and string forms, the two layouts, free-form building and the refusal of values nested
// too deep.
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "Modules/IMGUI/GUIStyle.h"
#include "Modules/JSONSerialize/MapAsObjectTransfer.h"
#include "Modules/JSONSerialize/SetTransfer.h"
#include "Modules/JSONSerialize/Tests/JSONTestSupport.h"
#include "Runtime/Geometry/GeometryTransfer.h"
#include "Runtime/Math/AnimationCurveTransfer.h"
#include "Runtime/Math/GradientTransfer.h"
#include "Runtime/Math/MathTransfer.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/DateTime.h"
#include "Runtime/Utilities/Hash128.h"

namespace
{
// Transfers one field named `name` holding `value`.
template <class T>
std::string WriteField(T value, const char* name = "v", TransferMetaFlags metaFlags = kMetaNone)
{
    return WriteJSON([&](JSONWrite& transfer) { transfer.Transfer(value, name, metaFlags); });
}

struct PPtrLess
{
    bool operator()(const PPtr<Object>& a, const PPtr<Object>& b) const
    {
        return a.GetInstanceID() < b.GetInstanceID();
    }
};

// A structure that only declares its version.
struct VersionOnly
{
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
    }
};
} // namespace

TEST(JSONWrite, IntegersOfEveryWidthPrintInDecimal)
{
    JSONIntegerRecord record = JSONIntegerValues();
    EXPECT_EQ(WriteJSON([&](JSONWrite& transfer) { record.Transfer(transfer); }), kJSONIntegerText);
}

TEST(JSONWrite, RealsPrintTheirShortestDigitsAndNonFiniteValuesAsBareTokens)
{
    float floatVal = 1.25f;
    double doubleVal = 1.23456789;
    EXPECT_EQ(WriteJSON(
                  [&](JSONWrite& transfer)
                  {
                      transfer.Transfer(floatVal, "floatVal");
                      transfer.Transfer(doubleVal, "doubleVal");
                  }),
              "{\"floatVal\":1.25,\"doubleVal\":1.23456789}");

    double doubleNaN = std::numeric_limits<double>::quiet_NaN();
    double doubleInfinity = std::numeric_limits<double>::infinity();
    double doubleMinusInfinity = -doubleInfinity;
    float floatNaN = std::numeric_limits<float>::quiet_NaN();
    float floatInfinity = std::numeric_limits<float>::infinity();
    float floatMinusInfinity = -floatInfinity;
    EXPECT_EQ(WriteJSON(
                  [&](JSONWrite& transfer)
                  {
                      transfer.Transfer(doubleNaN, "doubleNaNValue");
                      transfer.Transfer(doubleInfinity, "doublePositiveInfinityValue");
                      transfer.Transfer(doubleMinusInfinity, "doubleMinusInfinityValue");
                      transfer.Transfer(floatNaN, "floatNaNValue");
                      transfer.Transfer(floatInfinity, "floatPositiveInfinityValue");
                      transfer.Transfer(floatMinusInfinity, "floatMinusInfinityValue");
                  }),
              "{\"doubleNaNValue\":NaN,\"doublePositiveInfinityValue\":Infinity,\"doubleMinusInfinityValue\":-Infinity,"
              "\"floatNaNValue\":NaN,\"floatPositiveInfinityValue\":Infinity,\"floatMinusInfinityValue\":-Infinity}");
}

TEST(JSONWrite, NumbersTakeTheLayoutOfTheirDecimalExponent)
{
    const struct
    {
        double value;
        const char* text;
    } cases[] = {
        {3.0, "3.0"},
        {1e20, "100000000000000000000.0"},
        {double(123456789.0f), "123456792.0"},
        {1.25, "1.25"},
        {1.234e-6, "0.000001234"},
        {1e21, "1e21"},
        {1.234e-7, "1.234e-7"},
        {double(1e-7f), "1.0000000116860974e-7"},
        {0.0, "0.0"},
        {-0.0, "0.0"},
        {double(0.1f), "0.10000000149011612"},
        {-2.5e-300, "-2.5e-300"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WriteField(c.value), std::string("{\"v\":") + c.text + "}") << c.text;
}

TEST(JSONWrite, ScalarsFollowTheirMetaFlags)
{
    EXPECT_EQ(WriteField(char('A'), "ch"), "{\"ch\":65}");
    EXPECT_EQ(WriteField(char(-1), "ch"), "{\"ch\":4294967295}");
    EXPECT_EQ(WriteField(uint8_t(3), "flag", kMetaByteIsBoolean), "{\"flag\":true}");
    EXPECT_EQ(WriteField(uint8_t(0), "flag", kMetaByteIsBoolean), "{\"flag\":false}");
    EXPECT_EQ(WriteField(uint16_t(3), "flag", kMetaByteIsBoolean), "{\"flag\":3}");
    EXPECT_EQ(WriteField(uint64_t(0x0102030405060708ull), "id", kMetaInt64AsHexText), "{\"id\":\"0807060504030201\"}");
    EXPECT_EQ(WriteField(int64_t(-2), "id", kMetaInt64AsHexText), "{\"id\":\"feffffffffffffff\"}");
    EXPECT_EQ(WriteField(int64_t(-2), "id"), "{\"id\":-2}");
}

TEST(JSONWrite, StringsEscapeQuotesBackslashesAndControlCharactersOnly)
{
    core::string text("\"\\/\b\t\n\f\r\x01\x1f caf\xc3\xa9");
    EXPECT_EQ(WriteField(text, "s\"\n"), "{\"s\\\"\\n\":\"\\\"\\\\/\\b\\t\\n\\f\\r\\u0001\\u001F caf\xc3\xa9\"}");
    core::string withNul("ab\0cd", 5);
    EXPECT_EQ(WriteField(withNul), "{\"v\":\"ab\"}");
    const char* literal = "value";
    EXPECT_EQ(WriteField(literal, "key"), "{\"key\":\"value\"}");
}

TEST(JSONWrite, ContainersPrintAsArraysAndMapsAsPairsOrObjects)
{
    dynamic_array<bool> bools(kMemTempAlloc);
    bools.push_back(true);
    bools.push_back(false);
    bools.push_back(true);
    bools.push_back(false);
    EXPECT_EQ(WriteField(bools, "bools"), "{\"bools\":[true,false,true,false]}");
    EXPECT_EQ(WriteField(dynamic_array<int>(kMemTempAlloc), "empty"), "{\"empty\":[]}");
    EXPECT_EQ(WriteField(std::set<int>{3, 1, 2}, "set"), "{\"set\":[1,2,3]}");

    std::map<int, core::string> numbers{{1, "one"}, {2, "two"}};
    EXPECT_EQ(WriteField(numbers, "map"),
              "{\"map\":[{\"first\":1,\"second\":\"one\"},{\"first\":2,\"second\":\"two\"}]}");
    std::map<PPtr<Object>, core::string, PPtrLess> references{{PPtr<Object>(), "one"}};
    EXPECT_EQ(WriteField(references, "map"), "{\"map\":[{\"first\":{\"instanceID\":0},\"second\":\"one\"}]}");

    std::map<core::string, int> byName{{"aaa", 1}, {"bbb", 2}, {"ccc", 3}};
    EXPECT_EQ(WriteJSON([&](JSONWrite& transfer) { transfer.TransferSTLStyleMapAsObject(byName); }),
              "{\"aaa\":1,\"bbb\":2,\"ccc\":3}");
    std::map<int, core::string> byNumber{{1, "aaa"}, {2, "bbb"}, {3, "ccc"}};
    EXPECT_EQ(WriteJSON([&](JSONWrite& transfer) { transfer.TransferSTLStyleMapAsObject(byNumber); }),
              "{\"1\":\"aaa\",\"2\":\"bbb\",\"3\":\"ccc\"}");
    std::map<uint64_t, int> wide{{18446744073709551615ull, 1}};
    MapAsObjectTransfer<std::map<uint64_t, int>> wideAsObject(wide);
    EXPECT_EQ(WriteField(wideAsObject, "m"), "{\"m\":{\"18446744073709551615\":1}}");
}

TEST(JSONWrite, VersionsReferencesDatesAndHashesTakeTheirOwnShapes)
{
    EXPECT_EQ(WriteJSON([](JSONWrite& transfer) { transfer.SetVersion(2); }), "{\"serializedVersion\":\"2\"}");
    EXPECT_EQ(WriteField(VersionOnly()), "{\"v\":{\"serializedVersion\":\"2\"}}");
    EXPECT_EQ(WriteField(PPtr<Object>(42), "ref"), "{\"ref\":{\"instanceID\":42}}");
    EXPECT_EQ(WriteField(DateTime(2016, 3, 7, 17, 5, 28, 0), "dt"), "{\"dt\":\"2016-03-07T17:05:28Z\"}");
    EXPECT_EQ(WriteField(DateTime(2016, 3, 7, 17, 5, 28, 1234500), "dt"), "{\"dt\":\"2016-03-07T17:05:28.12345Z\"}");
    const char digits[] = "d93a8563d6b18b642829392468eb5d01";
    EXPECT_EQ(WriteField(StringToHash128(digits, 32), "hash128"),
              "{\"hash128\":{\"serializedVersion\":\"2\",\"Hash\":\"d93a8563d6b18b642829392468eb5d01\"}}");
}

TEST(JSONWrite, EngineTypesPrintTheirFixedShapes)
{
    Matrix4x4f matrix;
    matrix.m_Data[4] = 5.0f;
    SphericalHarmonicsL2 harmonics;
    harmonics.SetZero();
    AnimationCurveTpl<float> curve;
    curve.AddKey(KeyframeTpl<float>(0.5f, 2.0f));
    RectOffset offset{1, 2, 3, 4};
    GUIStyleState state;
    state.background = PPtr<Texture2D>(7);
    state.textColor = ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f);

    EXPECT_EQ(WriteField(Vector2f(1, 2)), "{\"v\":{\"x\":1.0,\"y\":2.0}}");
    EXPECT_EQ(WriteField(Vector3f(1, 2, 3)), "{\"v\":{\"x\":1.0,\"y\":2.0,\"z\":3.0}}");
    EXPECT_EQ(WriteField(Vector4f(1, 2, 3, 4)), "{\"v\":{\"x\":1.0,\"y\":2.0,\"z\":3.0,\"w\":4.0}}");
    EXPECT_EQ(WriteField(Quaternionf(0, 0, 0, 1)), "{\"v\":{\"x\":0.0,\"y\":0.0,\"z\":0.0,\"w\":1.0}}");
    EXPECT_EQ(WriteField(math::int3_storage(1, -2, 3)), "{\"v\":{\"x\":1,\"y\":-2,\"z\":3}}");
    EXPECT_EQ(WriteField(ColorRGBAf(1, 0.5f, 0, 1)), "{\"v\":{\"r\":1.0,\"g\":0.5,\"b\":0.0,\"a\":1.0}}");
    EXPECT_EQ(WriteField(ColorRGBA32(255, 128, 0, 1)), "{\"v\":{\"r\":255,\"g\":128,\"b\":0,\"a\":1}}");
    EXPECT_EQ(WriteField(Rectf(1, 2, 3, 4)),
              "{\"v\":{\"serializedVersion\":\"2\",\"x\":1.0,\"y\":2.0,\"width\":3.0,\"height\":4.0}}");
    EXPECT_EQ(WriteField(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6))),
              "{\"v\":{\"m_Center\":{\"x\":1.0,\"y\":2.0,\"z\":3.0},\"m_Extent\":{\"x\":4.0,\"y\":5.0,\"z\":6.0}}}");
    EXPECT_EQ(WriteField(BoundsInt(math::int3_storage(1, 2, 3), math::int3_storage(4, 5, 6))),
              "{\"v\":{\"m_Position\":{\"x\":1,\"y\":2,\"z\":3},\"m_Size\":{\"x\":4,\"y\":5,\"z\":6}}}");
    EXPECT_EQ(WriteField(matrix), "{\"v\":{\"e00\":1.0,\"e01\":5.0,\"e02\":0.0,\"e03\":0.0,\"e10\":0.0,\"e11\":1.0,"
                                  "\"e12\":0.0,\"e13\":0.0,\"e20\":0.0,\"e21\":0.0,\"e22\":1.0,\"e23\":0.0,\"e30\":0.0,"
                                  "\"e31\":0.0,\"e32\":0.0,\"e33\":1.0}}");
    const std::string harmonicsText = WriteField(harmonics);
    EXPECT_EQ(harmonicsText.substr(0, 28), "{\"v\":{\"sh[ 0]\":0.0,\"sh[ 1]\":");
    EXPECT_NE(harmonicsText.find("\"sh[ 9]\":0.0,\"sh[10]\":0.0"), std::string::npos);
    EXPECT_EQ(harmonicsText.substr(harmonicsText.size() - 14), "\"sh[26]\":0.0}}");
    EXPECT_EQ(WriteField(curve),
              "{\"v\":{\"serializedVersion\":\"2\",\"m_Curve\":[{\"serializedVersion\":\"3\",\"time\":0.5,"
              "\"value\":2.0,\"inSlope\":0.0,\"outSlope\":0.0,\"weightedMode\":0,\"inWeight\":0.3333333432674408,"
              "\"outWeight\":0.3333333432674408}],\"m_PreInfinity\":2,\"m_PostInfinity\":2,\"m_RotationOrder\":4}}");
    EXPECT_EQ(WriteField(offset), "{\"v\":{\"m_Left\":1,\"m_Right\":2,\"m_Top\":3,\"m_Bottom\":4}}");
    EXPECT_EQ(
        WriteField(state),
        "{\"v\":{\"m_Background\":{\"instanceID\":7},\"m_TextColor\":{\"r\":1.0,\"g\":0.5,\"b\":0.25,\"a\":1.0}}}");
}

TEST(JSONWrite, AGradientIsItsKeysTimesModeAndCounts)
{
    Gradient gradient;
    const std::string text = WriteField(gradient);
    EXPECT_EQ(
        text.find("{\"v\":{\"serializedVersion\":\"2\",\"key0\":{\"r\":1.0,\"g\":1.0,\"b\":1.0,\"a\":1.0},\"key1\":"),
        0u);
    EXPECT_NE(
        text.find("\"key7\":{\"r\":0.0,\"g\":0.0,\"b\":0.0,\"a\":0.0},\"ctime0\":0,\"ctime1\":65535,\"ctime2\":0"),
        std::string::npos);
    EXPECT_NE(text.find("\"atime7\":0,\"m_Mode\":0,\"m_ColorSpace\":-1,\"m_NumColorKeys\":2,\"m_NumAlphaKeys\":2}}"),
              std::string::npos);
}

TEST(JSONWrite, AStyleIsItsNameStatesOffsetsFontAndLayout)
{
    GUIStyle style;
    style.name = "button";
    style.fontSize = 12;
    style.wordWrap = true;
    const std::string text = WriteField(style);
    const std::string state =
        "{\"m_Background\":{\"instanceID\":0},\"m_TextColor\":{\"r\":0.0,\"g\":0.0,\"b\":0.0,\"a\":0.0}}";
    const std::string offset = "{\"m_Left\":0,\"m_Right\":0,\"m_Top\":0,\"m_Bottom\":0}";
    EXPECT_EQ(text, "{\"v\":{\"m_Name\":\"button\",\"m_Normal\":" + state + ",\"m_Hover\":" + state + ",\"m_Active\":" +
                        state + ",\"m_Focused\":" + state + ",\"m_OnNormal\":" + state + ",\"m_OnHover\":" + state +
                        ",\"m_OnActive\":" + state + ",\"m_OnFocused\":" + state + ",\"m_Border\":" + offset +
                        ",\"m_Margin\":" + offset + ",\"m_Padding\":" + offset + ",\"m_Overflow\":" + offset +
                        ",\"m_Font\":{\"instanceID\":0},\"m_FontSize\":12,\"m_FontStyle\":0,\"m_Alignment\":0,"
                        "\"m_WordWrap\":true,\"m_RichText\":false,\"m_TextClipping\":0,\"m_ImagePosition\":0,"
                        "\"m_ContentOffset\":{\"x\":0.0,\"y\":0.0},\"m_FixedWidth\":0.0,\"m_FixedHeight\":0.0,"
                        "\"m_StretchWidth\":false,\"m_StretchHeight\":false}}");
}

TEST(JSONWrite, IndentedTextPutsEachMemberOnItsOwnLine)
{
    int32_t a = 1;
    dynamic_array<int> b(kMemTempAlloc);
    b.push_back(1);
    b.push_back(2);
    VersionOnly c;
    dynamic_array<int> d(kMemTempAlloc);
    JSONNested e;
    const auto body = [&](JSONWrite& transfer)
    {
        transfer.Transfer(a, "a");
        transfer.Transfer(b, "b");
        transfer.Transfer(c, "c");
        transfer.Transfer(d, "d");
        transfer.Transfer(e, "e");
    };
    EXPECT_EQ(WriteJSON(body, true), "{\n"
                                     "    \"a\": 1,\n"
                                     "    \"b\": [\n"
                                     "        1,\n"
                                     "        2\n"
                                     "    ],\n"
                                     "    \"c\": {\n"
                                     "        \"serializedVersion\": \"2\"\n"
                                     "    },\n"
                                     "    \"d\": [],\n"
                                     "    \"e\": {\n"
                                     "        \"inner\": {\n"
                                     "            \"x\": 0,\n"
                                     "            \"y\": 0\n"
                                     "        },\n"
                                     "        \"z\": 0\n"
                                     "    }\n"
                                     "}");
    EXPECT_EQ(WriteJSON([](JSONWrite&) {}), "{}");
    EXPECT_EQ(WriteJSON([](JSONWrite&) {}, true), "{}");
}

TEST(JSONWrite, OmittableFieldsAreLeftOutOnlyWhenAsked)
{
    int32_t value = 1;
    const auto body = [&](JSONWrite& transfer) { transfer.Transfer(value, "m_Name", kMetaOmittable); };
    EXPECT_EQ(WriteJSON(body, false, kTransferSkipOmittable), "{}");
    EXPECT_EQ(WriteJSON(body), "{\"m_Name\":1}");
}

TEST(JSONWrite, MetaGroupsAndSequencesBuildFreeFormText)
{
    EXPECT_EQ(WriteJSON(
                  [](JSONWrite& transfer)
                  {
                      transfer.BeginMetaGroup("array");
                      transfer.StartSequence(3);
                      for (int value = 1; value <= 3; ++value)
                          transfer.Transfer(value, "");
                      transfer.EndMetaGroup();
                      int mem2 = 4;
                      transfer.Transfer(mem2, "mem2");
                  }),
              "{\"array\":[1,2,3],\"mem2\":4}");
    EXPECT_EQ(WriteJSON(
                  [](JSONWrite& transfer)
                  {
                      transfer.BeginMetaGroup("outer");
                      transfer.BeginMetaGroup("inner");
                      transfer.TransferStringToCurrentNode("text");
                      transfer.EndMetaGroup();
                      transfer.EndMetaGroup();
                  }),
              "{\"outer\":{\"inner\":\"text\"}}");
}

TEST(JSONWrite, UnwrapReplacesTheRootByOneOfItsMembers)
{
    const struct
    {
        bool transfer;
        const char* name;
        const char* text;
    } cases[] = {
        {true, "test", "{\"inner\":{\"x\":1,\"y\":2},\"z\":3}"},
        {true, nullptr, "{\"inner\":{\"x\":1,\"y\":2},\"z\":3}"},
        {true, "inner", "{\"test\":{\"inner\":{\"x\":1,\"y\":2},\"z\":3}}"},
        {false, nullptr, "{}"},
    };
    for (const auto& c : cases)
    {
        JSONNested nested{{1, 2}, 3};
        EXPECT_EQ(WriteJSON(
                      [&](JSONWrite& transfer)
                      {
                          if (c.transfer)
                              transfer.Transfer(nested, "test");
                          transfer.Unwrap(c.name);
                      }),
                  c.text)
            << (c.name != nullptr ? c.name : "(no name)");
    }
    dynamic_array<int> list(kMemTempAlloc);
    list.push_back(1);
    EXPECT_EQ(WriteJSON(
                  [&](JSONWrite& transfer)
                  {
                      transfer.Transfer(list, "list");
                      transfer.Unwrap("list");
                  }),
              "[1]");
}

TEST(JSONWrite, AValueAddedToANodeThatIsNeitherObjectNorArrayIsDroppedWithAnError)
{
    LogCapture log;
    log.Expect(LogType_Error, "Unexpected node type.");
    int32_t value = 1;
    EXPECT_EQ(WriteJSON(
                  [&](JSONWrite& transfer)
                  {
                      transfer.TransferStringToCurrentNode("root");
                      transfer.Transfer(value, "dropped");
                  }),
              "\"root\"");
}

TEST(JSONWrite, LargeArraysPrintEveryElementInOrderAndPrintingRepeats)
{
    dynamic_array<int32_t> values(kMemTempAlloc);
    std::string expected = "{\"arr\":[";
    for (int32_t i = 0; i < 400000; ++i)
    {
        values.push_back(i);
        expected += std::to_string(i);
        expected += i + 1 < 400000 ? "," : "]}";
    }
    JSONWrite writer(kNoTransferInstructionFlags);
    writer.Transfer(values, "arr");
    core::string first(kMemTempAlloc);
    core::string second("stale", kMemTempAlloc);
    writer.OutputToString(first, false);
    writer.OutputToString(second, false);
    EXPECT_EQ(ToStd(first), expected);
    EXPECT_EQ(ToStd(second), expected);
}

TEST(JSONWrite, ValuesNestedTooDeepAreLeftOutWithAnError)
{
    // A chain deeper than the limit: each level is a member and an element.
    JSONTreeNode root;
    JSONTreeNode* node = &root;
    for (int i = 0; i < kJSONMaxNestingDepth; ++i)
    {
        node->children.resize_initialized(1);
        node = &node->children[0];
    }
    LogCapture log;
    log.Expect(LogType_Error, "JSON values nest deeper than 256 levels; the deeper values are not written.");
    const std::string text = WriteField(root, "root");
    EXPECT_EQ(log.Count(LogType_Error), 1u);
    size_t levels = 0;
    for (size_t at = text.find("\"children\""); at != std::string::npos; at = text.find("\"children\"", at + 1))
        ++levels;
    EXPECT_EQ(levels, size_t(kJSONMaxNestingDepth / 2));
    EXPECT_NE(text.find("{\"children\":[]}]}]}"), std::string::npos);
}
