// Objects of the data writer's text checked against the type trees of their classes: the line and
// message of each unknown, missing or mistyped field, and the bytes of every kind of value.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Serialize/SerializedFileFormatBytes.h"
#include "Runtime/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tools/DataWriter/DataWriterEncoder.h"
#include "Tools/DataWriter/Tests/DataWriterTestSupport.h"

namespace
{
class DataWriterEncoderTest : public DataWriterTest
{
};

// A game object's text with one field's value replaced.
std::string GameObjectWith(const std::string& field, const std::string& value)
{
    const char* const fields[][2] = {
        {"m_Component", "[]"}, {"m_Layer", "0"}, {"m_Name", "\"\""}, {"m_Tag", "0"}, {"m_IsActive", "false"}};
    std::string text = "object 1 GameObject\n";
    for (const auto& [name, original] : fields)
        text += std::string("  ") + name + ": " + (field == name ? value : original) + "\n";
    return text;
}

const std::string kComponentText = "object 1 Component\n  m_GameObject: {file: 0, id: 2}\n";

std::string ComponentWith(const std::string& reference)
{
    return "object 1 Component\n  m_GameObject: " + reference + "\n";
}

TEST_F(DataWriterEncoderTest, EachUnknownMissingOrMistypedFieldNamesItsLine)
{
    const std::string reference = "\"m_GameObject\" (PPtr<GameObject>)";
    const struct
    {
        std::string text;
        int line;
        std::string message;
    } cases[] = {
        {"object 1 Nothing\n", 1, "no class is named \"Nothing\""},
        {"object 1 Vector3f\n", 1, "\"Vector3f\" is not an object class"},
        {"object 1 Behaviour\n", 1, "\"Behaviour\" is abstract: no object is of that class alone"},
        {"format 23\n" + kComponentText, 1, "format 23 is not written: the writer writes 9 to 22"},
        {kComponentText + kComponentText, 3, "path id 1 is already used on line 1"},
        {"object 1 Component\n", 1, "Component needs field \"m_GameObject\" (PPtr<GameObject>)"},
        {kComponentText + "  m_Other: 1\n", 3, "Component has no field \"m_Other\""},
        {kComponentText + "  m_GameObject: {file: 0, id: 2}\n", 3,
         "field \"m_GameObject\" of Component is given twice"},
        {ComponentWith("5"), 2, reference + " needs a reference {file: <index>, id: <path id>}"},
        {ComponentWith("{file: 1, id: 2}"), 2,
         "the file of " + reference + " is 0 (this file) or the number of one of the 0 externals"},
        {ComponentWith("{file: 0}"), 2, reference + " needs both \"file\" and \"id\""},
        {ComponentWith("{file: 0, id: 1, x: 2}"), 2,
         reference + " is a reference: it has \"file\" and \"id\", not \"x\""},
        {ComponentWith("{file: 0, id: 1, id: 2}"), 2, "\"id\" of " + reference + " is given twice"},
        {ComponentWith("{file: 0, id: abc}"), 2, "the id of " + reference + " is a 64-bit path id"},
        {GameObjectWith("m_Layer", "three"), 3,
         "\"m_Layer\" (unsigned int) needs an integer from 0 to 4294967295, not \"three\""},
        {GameObjectWith("m_Layer", "-1"), 3,
         "\"m_Layer\" (unsigned int) needs an integer from 0 to 4294967295, not \"-1\""},
        {GameObjectWith("m_Tag", "65536"), 5, "\"m_Tag\" (UInt16) needs an integer from 0 to 65535, not \"65536\""},
        {GameObjectWith("m_IsActive", "1"), 6, "\"m_IsActive\" (bool) needs true or false"},
        {GameObjectWith("m_Name", "5"), 4, "\"m_Name\" (string) needs a string or its elements in brackets"},
        {GameObjectWith("m_Component", "\"x\""), 2, "\"m_Component\" (vector) needs its elements in brackets"},
        {GameObjectWith("m_Component", "[5]"), 2, "\"m_Component[0]\" (ComponentPair) needs its fields in braces"},
        {GameObjectWith("m_Component", "[{}]"), 2, "m_Component[0] needs field \"component\" (PPtr<Component>)"},
        {GameObjectWith("m_Component", "[\n    {component: {file: 0, id: 2}},\n    {componentx: 1},\n  ]"), 4,
         "m_Component[1] has no field \"componentx\""},
    };
    for (const auto& c : cases)
    {
        dynamic_array<uint8_t> file(kMemTempAlloc);
        DataWriterError error;
        EXPECT_FALSE(BuildDataWriterText(c.text, file, error)) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text;
        EXPECT_EQ(error.message, c.message) << c.text;
    }
}

struct ScalarCase
{
    const char* type;
    uint32_t metaFlag;
    bool bigEndian;
    const char* value;
    std::vector<uint8_t> bytes;
    const char* error;
};

TEST_F(DataWriterEncoderTest, ScalarsAreTheirBytesInTheFileByteOrder)
{
    const ScalarCase cases[] = {
        {"SInt8", 0, false, "-128", {0x80}, nullptr},
        {"UInt8", 0, false, "0xff", {0xFF}, nullptr},
        {"char", 0, false, "65", {0x41}, nullptr},
        {"SInt16", 0, false, "-2", {0xFE, 0xFF}, nullptr},
        {"SInt16", 0, true, "-2", {0xFF, 0xFE}, nullptr},
        {"UInt16", 0, false, "65535", {0xFF, 0xFF}, nullptr},
        {"int", 0, false, "-2147483648", {0, 0, 0, 0x80}, nullptr},
        {"SInt32", 0, true, "7", {0, 0, 0, 7}, nullptr},
        {"unsigned int", 0, false, "4294967295", {0xFF, 0xFF, 0xFF, 0xFF}, nullptr},
        {"SInt64", 0, false, "-9223372036854775808", {0, 0, 0, 0, 0, 0, 0, 0x80}, nullptr},
        {"UInt64", 0, true, "0x0102030405060708", {1, 2, 3, 4, 5, 6, 7, 8}, nullptr},
        {"float", 0, false, "1.5", {0, 0, 0xC0, 0x3F}, nullptr},
        {"float", 0, true, "-inf", {0xFF, 0x80, 0, 0}, nullptr},
        {"double", 0, false, "-2", {0, 0, 0, 0, 0, 0, 0, 0xC0}, nullptr},
        {"bool", 0, false, "true", {1}, nullptr},
        {"UInt8", kMetaByteIsBoolean, false, "true", {1}, nullptr},
        {"UInt8", kMetaAlignAfter, false, "1", {1, 0, 0, 0}, nullptr},
        {"UInt8", 0, false, "true", {}, "\"x\" (UInt8) needs an integer from 0 to 255, not \"true\""},
        {"SInt8", 0, false, "128", {}, "\"x\" (SInt8) needs an integer from -128 to 127, not \"128\""},
        {"float", 0, false, "1e39", {}, "\"x\" (float) needs a number within the range of a float, not \"1e39\""},
        {"double", 0, false, "1e999", {}, "\"x\" (double) needs a number, not \"1e999\""},
        {"double", 0, false, "1.5.2", {}, "\"x\" (double) needs a number, not \"1.5.2\""},
        {"Type*", 0, false, "-1", {0xFF, 0xFF, 0xFF, 0xFF}, nullptr},
        {"Type*", 0, true, "115", {0, 0, 0, 115}, nullptr},
        {"Type*",
         0,
         false,
         "Transform",
         {},
         "\"x\" (Type*) needs an integer from -2147483648 to 2147483647, not \"Transform\""},
        {"Matrix4x4f", 0, false, "1", {}, "\"x\" (Matrix4x4f) is of a type the writer cannot encode"},
    };
    for (const ScalarCase& c : cases)
    {
        TypeTree tree(kMemTypeTree);
        BuildTestTree(tree, {{0, "Record", "Base"}, {1, c.type, "x"}});
        tree.GetData()->m_Nodes[1].m_MetaFlag = c.metaFlag;
        DataWriterDocument document;
        DataWriterError error;
        const std::string text = std::string("object 1 Record\n  x: ") + c.value + "\n";
        ASSERT_TRUE(ParseDataWriterText(text.data(), text.size(), document, error));
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        const bool encoded = EncodeDataWriterObject(document.objects[0], tree, c.bigEndian, 0, bytes, error);
        EXPECT_EQ(encoded, c.error == nullptr) << c.type << " " << c.value;
        if (encoded)
            EXPECT_EQ(ToVector(bytes), c.bytes) << c.type << " " << c.value;
        else
            EXPECT_EQ(error.message, c.error);
    }
}

TEST_F(DataWriterEncoderTest, AHashIsItsDigitsOrItsBytes)
{
    std::string bytesInBraces = "{";
    for (int i = 0; i < 16; ++i)
        bytesInBraces += "\"bytes[" + std::to_string(i) + "]\": " + std::to_string(i) + ", ";
    bytesInBraces += "}";
    const std::vector<uint8_t> counting = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    const char* const kHashError = "\"h\" (Hash128) needs 32 hexadecimal digits or its bytes in braces";
    const struct
    {
        std::string value;
        std::vector<uint8_t> bytes;
        const char* error;
    } cases[] = {
        {"000102030405060708090a0b0c0d0e0f", counting, nullptr},
        {"\"000102030405060708090A0B0C0D0E0F\"", counting, nullptr},
        {bytesInBraces, counting, nullptr},
        {"000102030405060708090a0b0c0d0e", {}, kHashError},
        {"000102030405060708090a0b0c0d0e0f00", {}, kHashError},
        {"000102030405060708090a0b0c0d0e0g", {}, kHashError},
        {"true", {}, kHashError},
        {"[1]", {}, kHashError},
    };
    for (const auto& c : cases)
    {
        TypeTree tree(kMemTypeTree);
        BuildTestTree(tree, {{0, "Record", "Base"},
                             {1, "Hash128", "h"},
                             {2, "UInt8", "bytes[0]"},
                             {2, "UInt8", "bytes[1]"},
                             {2, "UInt8", "bytes[2]"},
                             {2, "UInt8", "bytes[3]"},
                             {2, "UInt8", "bytes[4]"},
                             {2, "UInt8", "bytes[5]"},
                             {2, "UInt8", "bytes[6]"},
                             {2, "UInt8", "bytes[7]"},
                             {2, "UInt8", "bytes[8]"},
                             {2, "UInt8", "bytes[9]"},
                             {2, "UInt8", "bytes[10]"},
                             {2, "UInt8", "bytes[11]"},
                             {2, "UInt8", "bytes[12]"},
                             {2, "UInt8", "bytes[13]"},
                             {2, "UInt8", "bytes[14]"},
                             {2, "UInt8", "bytes[15]"}});
        DataWriterDocument document;
        DataWriterError error;
        const std::string text = "object 1 Record\n  h: " + c.value + "\n";
        ASSERT_TRUE(ParseDataWriterText(text.data(), text.size(), document, error)) << error.message;
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        const bool encoded = EncodeDataWriterObject(document.objects[0], tree, true, 0, bytes, error);
        EXPECT_EQ(encoded, c.error == nullptr) << c.value;
        if (encoded)
            EXPECT_EQ(ToVector(bytes), c.bytes) << c.value;
        else
            EXPECT_EQ(error.message, c.error) << c.value;
    }
}

// The bytes of the one object a built file holds: from the data offset to the end.
std::vector<uint8_t> SingleObjectBytes(const dynamic_array<uint8_t>& file)
{
    FormatBytesReader header(file.data(), file.data() + 24, file.data() + file.size(), true);
    uint64_t fileSize = 0;
    uint64_t dataOffset = 0;
    EXPECT_TRUE(header.Read(fileSize) && header.Read(dataOffset));
    return std::vector<uint8_t>(file.begin() + dataOffset, file.begin() + fileSize);
}

TEST_F(DataWriterEncoderTest, ArraysOfStringsAndStructuresAlignWhereTheClassAligns)
{
    const std::string text = "object 3 TagManager\n"
                             "  tags: [\"Player\"]\n"
                             "  layers: [\"Default\", \"\"]\n"
                             "  m_SortingLayers: [{name: \"Back\", uniqueID: 7}]\n";
    dynamic_array<uint8_t> file(kMemTempAlloc);
    DataWriterError error;
    ASSERT_TRUE(BuildDataWriterText(text, file, error)) << error.line << ": " << error.message;
    GoldenBytes expected;
    expected.U32(1).U32(6).Raw({'P', 'l', 'a', 'y', 'e', 'r', 0, 0});
    expected.U32(2).U32(7).Raw({'D', 'e', 'f', 'a', 'u', 'l', 't', 0}).U32(0);
    expected.U32(1).U32(4).Raw({'B', 'a', 'c', 'k'}).U32(7);
    EXPECT_EQ(SingleObjectBytes(file), expected.Bytes());
}
} // namespace
