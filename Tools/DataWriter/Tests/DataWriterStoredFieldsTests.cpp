// A script component's fields given by name: written as the positional form writes them, with a
// type record of the object's own that names every field after the engine's.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/Serialize/SerializedFileFormatMetadata.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeIterator.h"
#include "Tools/DataWriter/Tests/DataWriterTestSupport.h"

namespace
{
const char kStoredFieldsComponent[] = R"(object 1 DuviZaderadir
  m_GameObject: {file: 0, id: 0}
  m_Enabled: 1
  m_Script: {file: 0, id: 4}
  m_Name: ""
)";

// "type name" of each node below the root, depth-first, from the first after m_Name.
std::string StoredFieldNodes(const TypeTree& tree)
{
    std::string nodes;
    bool inName = false;
    bool afterName = false;
    const TypeTreeShareableData& data = *tree.GetData();
    for (size_t i = 1; i < data.m_Nodes.size(); ++i)
    {
        const TypeTreeIterator node(&tree, &data, i);
        if (data.m_Nodes[i].m_Level == 1)
        {
            afterName = afterName || inName;
            inName = std::string(node.Name().c_str()) == "m_Name";
        }
        if (afterName)
            nodes += std::string(node.Type().c_str()) + " " + node.Name().c_str() + "; ";
    }
    return nodes;
}

class DataWriterStoredFieldsTest : public DataWriterTest
{
};

TEST_F(DataWriterStoredFieldsTest, FieldsByName_GetATypeRecordOfTheirOwn)
{
    const std::string text = std::string(kStoredFieldsComponent) +
                             "  fields: {count: {byte: 3}, label: {string: \"hi\"}, tilt: {class: {x: {int: 1}}},\n"
                             "    steps: {list: [{long: 2}]}, link: {reference: 4}}\n";
    dynamic_array<uint8_t> file(kMemTempAlloc);
    DataWriterError error;
    ASSERT_TRUE(BuildDataWriterText(text, file, error)) << error.line << ": " << error.message;
    SerializedFileHeader header;
    ASSERT_EQ(ReadSerializedFileHeader(file.data(), file.size(), header), kSerializedFileHeaderValid);
    SerializedFileLayout layout;
    ASSERT_TRUE(ComputeSerializedFileLayout(header, 0, file.size(), layout));
    SerializedFileMetadata metadata(kMemTempAlloc);
    ASSERT_EQ(ReadSerializedFileMetadata(file.data() + layout.m_MetadataOffset, size_t(layout.m_MetadataSize),
                                         header.m_Version, false, layout, metadata),
              kSerializedFileMetadataValid);
    ASSERT_EQ(metadata.m_Objects.size(), 1u);
    const SerializedType& type = metadata.m_Types[metadata.m_Objects[0].typeIndex];
    ASSERT_NE(type.m_OldType, nullptr);
    EXPECT_EQ(StoredFieldNodes(*type.m_OldType),
              "UInt8 count; string label; Array Array; int size; char data; Generic Mono tilt; int x; "
              "vector steps; Array Array; int size; SInt64 data; managedReference link; SInt64 rid; ");
    // The engine part, then 3 and its padding, "hi" and its padding, 1, a count of 1 and 2, and 4.
    EXPECT_EQ(metadata.m_Objects[0].byteSize, 32u + 4 + 8 + 4 + 4 + 8 + 8);
}

TEST_F(DataWriterStoredFieldsTest, FieldsByNameAndInOrder_AreRefused)
{
    const std::string text = std::string(kStoredFieldsComponent) + "  fields: {count: {int: 3}}\n  managed: []\n";
    dynamic_array<uint8_t> file(kMemTempAlloc);
    DataWriterError error;
    EXPECT_FALSE(BuildDataWriterText(text, file, error));
    EXPECT_EQ(error.line, 6);
    EXPECT_EQ(error.message, "a script's fields are given by name or in order, not both");
    const std::string unknown = std::string(kStoredFieldsComponent) + "  fields: {count: {short: 3}}\n";
    EXPECT_FALSE(BuildDataWriterText(unknown, file, error));
    EXPECT_EQ(error.message, "no stored field is of kind \"short\"");
}
} // namespace
