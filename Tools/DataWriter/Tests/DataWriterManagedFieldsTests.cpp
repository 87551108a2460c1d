// A script component's managed fields written after its engine fields, each value naming its kind,
// with the references block after them.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/Serialize/SerializedFileFormatMetadata.h"
#include "Runtime/Serialize/Tests/StreamTestSupport.h"
#include "Tools/DataWriter/Tests/DataWriterTestSupport.h"

namespace
{
class DataWriterManagedFieldsTest : public DataWriterTest
{
protected:
    // The one object's bytes of the built file.
    static Bytes ObjectBytes(const dynamic_array<uint8_t>& file)
    {
        SerializedFileHeader header;
        EXPECT_EQ(ReadSerializedFileHeader(file.data(), file.size(), header), kSerializedFileHeaderValid);
        SerializedFileLayout layout;
        EXPECT_TRUE(ComputeSerializedFileLayout(header, 0, file.size(), layout));
        SerializedFileMetadata metadata(kMemTempAlloc);
        EXPECT_EQ(ReadSerializedFileMetadata(file.data() + layout.m_MetadataOffset, size_t(layout.m_MetadataSize),
                                             header.m_Version, false, layout, metadata),
                  kSerializedFileMetadataValid);
        if (metadata.m_Objects.size() != 1)
            return {};
        const uint8_t* start = file.data() + header.m_DataOffset + metadata.m_Objects[0].byteStart;
        return Bytes(start, start + metadata.m_Objects[0].byteSize);
    }
};

const char kScriptComponentText[] = R"(object 1 DuviZaderadir
  m_GameObject: {file: 0, id: 0}
  m_Enabled: 1
  m_Script: {file: 0, id: 4}
  m_Name: ""
)";

TEST_F(DataWriterManagedFieldsTest, EveryKindOfValueThenTheReferencesBlock)
{
    const std::string text = std::string(kScriptComponentText) + R"(  managed: [
    {int: 3}, {string: "hi"}, {float: 1.5}, {list: [{int: 1}, {int: 2}]},
    {class: [{int: 7}, {bool: true}]}, {object: {file: 0, id: 2}}, {reference: 9}, {long: -1},
    {double: 0.25}, {byte: 255}, {array: []},
  ]
  references: [{id: 9, class: "Step", namespace: "Sample", assembly: "ScriptTests.dll", fields: [{int: 5}]}]
)";
    dynamic_array<uint8_t> file(kMemTempAlloc);
    DataWriterError error;
    ASSERT_TRUE(BuildDataWriterText(text, file, error)) << error.line << ": " << error.message;
    const double quarter = 0.25;
    StreamBytes expected;
    expected.Int32(0).Int64(0).Int8(1).Zeros(3).Int32(0).Int64(4).Int32(0);
    expected.Int32(3).Int32(2).Text("hi").Zeros(2).Float(1.5f).Int32(2).Int32(1).Int32(2);
    expected.Int32(7).Int8(1).Zeros(3).Int32(0).Int64(2).Int64(9).Int64(-1).Raw(&quarter, 8).Int8(255).Zeros(3);
    expected.Int32(0).Int32(2).Int32(1).Int64(9).Int32(4).Text("Step").Int32(6).Text("Sample").Zeros(2);
    expected.Int32(15).Text("ScriptTests.dll").Zeros(1).Int32(5);
    EXPECT_EQ(ObjectBytes(file), expected.Take());
}

TEST_F(DataWriterManagedFieldsTest, FaultsNameTheirLine)
{
    struct Case
    {
        std::string text;
        int line;
        std::string message;
    };
    const std::string component = kScriptComponentText;
    const Case cases[] = {
        {component + "  managed: [3]\n", 6, "a managed value names its kind: {int: 3}, {string: \"text\"}, {list: [...]}, ..."},
        {component + "  managed: [{int: 3000000000}]\n", 6, "expected an integer from -2147483648 to 2147483647"},
        {component + "  managed: [{vector: 1}]\n", 6, "no managed value is of kind \"vector\""},
        {component + "  managed: {int: 1}\n", 6, "the managed fields are given in brackets"},
        {component + "  managed: [{object: {file: 3, id: 1}}]\n", 6,
         "the file is 0 (this file) or the number of one of the 0 externals"},
        {component + "  references: [{id: 1, class: \"A\", namespace: \"\", fields: []}]\n", 6, "missing \"assembly\""},
        {"object 1 GameObject\n  m_Component: []\n  m_Layer: 0\n  m_Name: \"\"\n  m_Tag: 0\n  m_IsActive: true\n"
         "  managed: []\n",
         1, "\"GameObject\" hosts no managed instance: it takes no \"managed\", \"references\" or \"fields\""},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.text);
        dynamic_array<uint8_t> file(kMemTempAlloc);
        DataWriterError error;
        EXPECT_FALSE(BuildDataWriterText(row.text, file, error));
        EXPECT_EQ(error.line, row.line);
        EXPECT_EQ(error.message, row.message);
    }
}
} // namespace
