// The files the writer builds, against a decoding by hand: the header, the metadata with its type
// records and type trees, and the objects' bytes; in both byte orders, once from the file the build
// wrote with the tool, once built here. And the tool's command line: faults in the text are
// reported with their line and a failing exit status.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <vector>

#include <gtest/gtest.h>

#include "External/platkit/Tests/TestDeadline.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/Serialize/SerializedFileFormatMetadata.h"
#include "Runtime/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/Testing/TestEnvironment.h"
#include "Runtime/Utilities/HashFunctions.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"
#include "Tools/DataWriter/Tests/DataWriterTestSupport.h"

namespace
{
// Offsets of the common strings the two classes' trees use, with bit 31 set.
constexpr uint32_t kCommonArray = 0x80000000u | 49;
constexpr uint32_t kCommonBase = 0x80000000u | 55;
constexpr uint32_t kCommonBool = 0x80000000u | 76;
constexpr uint32_t kCommonChar = 0x80000000u | 81;
constexpr uint32_t kCommonComponent = 0x80000000u | 96;
constexpr uint32_t kCommonData = 0x80000000u | 106;
constexpr uint32_t kCommonGameObject = 0x80000000u | 172;
constexpr uint32_t kCommonInt = 0x80000000u | 222;
constexpr uint32_t kCommonGameObjectField = 0x80000000u | 374; // "m_GameObject"
constexpr uint32_t kCommonName = 0x80000000u | 427;            // "m_Name"
constexpr uint32_t kCommonComponentReference = 0x80000000u | 548;
constexpr uint32_t kCommonGameObjectReference = 0x80000000u | 564;
constexpr uint32_t kCommonSize = 0x80000000u | 795;
constexpr uint32_t kCommonSInt64 = 0x80000000u | 814;
constexpr uint32_t kCommonString = 0x80000000u | 840;
constexpr uint32_t kCommonUInt16 = 0x80000000u | 907;
constexpr uint32_t kCommonUnsignedInt = 0x80000000u | 934;
constexpr uint32_t kCommonVector = 0x80000000u | 981;

struct GoldenNode
{
    uint16_t version;
    uint8_t level;
    uint8_t typeFlags;
    uint32_t type;
    uint32_t name;
    int32_t byteSize;
    int32_t index;
    uint32_t metaFlag;
};

// A tree in its current stored form: counts, 32-byte records, strings.
std::vector<uint8_t> GoldenTree(bool bigEndian, const std::vector<GoldenNode>& nodes, const std::string& strings)
{
    GoldenBytes bytes(bigEndian);
    bytes.U32(uint32_t(nodes.size())).U32(uint32_t(strings.size()));
    for (const GoldenNode& node : nodes)
    {
        bytes.U16(node.version).U8(node.level).U8(node.typeFlags).U32(node.type).U32(node.name);
        bytes.U32(uint32_t(node.byteSize)).U32(uint32_t(node.index)).U32(node.metaFlag).U64(0);
    }
    bytes.Raw(std::vector<uint8_t>(strings.begin(), strings.end()));
    return bytes.Bytes();
}

std::vector<uint8_t> GameObjectTree(bool bigEndian)
{
    // Own strings: "m_Component" 0, "ComponentPair" 12, "component" 26, "m_FileID" 36, "m_PathID" 45,
    // "m_Layer" 54, "m_Tag" 62, "m_IsActive" 68.
    const std::string strings("m_Component\0ComponentPair\0component\0m_FileID\0m_PathID\0m_Layer\0m_Tag\0m_IsActive\0",
                              79);
    constexpr uint32_t kLinks = 0x10000041;
    return GoldenTree(bigEndian,
                      {{6, 0, 0, kCommonGameObject, kCommonBase, -1, 0, 0x8000},
                       {1, 1, 0, kCommonVector, 0, -1, 1, kLinks | 0x4000},
                       {1, 2, 1, kCommonArray, kCommonArray, -1, 2, kLinks},
                       {1, 3, 0, kCommonInt, kCommonSize, 4, 3, kLinks},
                       {1, 3, 0, 12, kCommonData, 12, 4, kLinks},
                       {1, 4, 0, kCommonComponentReference, 26, 12, 5, kLinks},
                       {1, 5, 0, kCommonInt, 36, 4, 6, kLinks},
                       {1, 5, 0, kCommonSInt64, 45, 8, 7, kLinks},
                       {1, 1, 0, kCommonUnsignedInt, 54, 4, 8, 0},
                       {1, 1, 0, kCommonString, kCommonName, -1, 9, 0x8000},
                       {1, 2, 1, kCommonArray, kCommonArray, -1, 10, 0x4001},
                       {1, 3, 0, kCommonInt, kCommonSize, 4, 11, 0x1},
                       {1, 3, 0, kCommonChar, kCommonData, 1, 12, 0x1},
                       {1, 1, 0, kCommonUInt16, 62, 2, 13, 0},
                       {1, 1, 0, kCommonBool, 68, 1, 14, 0}},
                      strings);
}

std::vector<uint8_t> ComponentTree(bool bigEndian)
{
    return GoldenTree(bigEndian,
                      {{1, 0, 0, kCommonComponent, kCommonBase, 12, 0, 0},
                       {1, 1, 0, kCommonGameObjectReference, kCommonGameObjectField, 12, 1, 0x41},
                       {1, 2, 0, kCommonInt, 0, 4, 2, 0x41},
                       {1, 2, 0, kCommonSInt64, 9, 8, 3, 0x41}},
                      std::string("m_FileID\0m_PathID\0", 18));
}

// A type record with no script type: id, not stripped, script index -1, layout hash (of the tree's
// little-endian form), tree, no dependencies.
void AppendTypeRecord(GoldenBytes& bytes, uint32_t persistentTypeID, const std::vector<uint8_t>& tree,
                      const std::vector<uint8_t>& littleEndianTree)
{
    bytes.U32(persistentTypeID).U8(0).U16(0xFFFF);
    const Hash128 hash = ComputeHash128(littleEndianTree.data(), littleEndianTree.size());
    for (uint32_t word : hash.u32)
        bytes.U32(word);
    bytes.Raw(tree).U32(0);
}

// The file of Tests/Fixtures/TwoObjects.txt.
std::vector<uint8_t> TwoObjectsFile(bool bigEndian)
{
    GoldenBytes metadata(bigEndian);
    metadata.Str(kSerializedFileEngineVersion).U32(9).U8(1);
    metadata.U32(2);
    AppendTypeRecord(metadata, 1, GameObjectTree(bigEndian), GameObjectTree(false));
    AppendTypeRecord(metadata, 2, ComponentTree(bigEndian), ComponentTree(false));
    // The game object (path id 2, type 0) takes 31 bytes from 0; the component (5, type 1) 12 from 32.
    metadata.U32(2);
    metadata.Align4().U64(2).U64(0).U32(31).U32(0);
    metadata.Align4().U64(5).U64(32).U32(12).U32(1);
    metadata.U32(0);
    // The external: an unused string, its GUID (each word's digits lowest nibble first), type, path.
    metadata.U32(1).Str("").U32(0x76543210).U32(0xFEDCBA98).U32(0x76543210).U32(0xFEDCBA98).U32(2);
    metadata.Str("sharedassets0.assets");
    metadata.U32(0).Str("");

    GoldenBytes data(bigEndian);
    // m_Component: one reference to path id 5 here; m_Layer 3; m_Name "Cube"; m_Tag 0; m_IsActive.
    data.U32(1).U32(0).U64(5).U32(3).U32(4).Raw({'C', 'u', 'b', 'e'}).U16(0).U8(1);
    // The component starts at a multiple of 8; its m_GameObject is path id 2 here.
    data.U8(0);
    data.U32(0).U64(2);

    const uint64_t dataOffset = (48 + metadata.Size() + 15) / 16 * 16;
    GoldenBytes file(true);
    file.U32(0).U32(0).U32(22).U32(0).U64(metadata.Size()).U64(dataOffset + data.Size()).U64(dataOffset);
    file.U8(bigEndian ? 1 : 0).Raw({0, 0, 0, 0, 0, 0, 0});
    file.Raw(metadata.Bytes());
    while (file.Size() < dataOffset)
        file.U8(0);
    file.Raw(data.Bytes());
    return file.Bytes();
}

// The tool's folder holds the tool and the fixtures the build wrote.
std::string DataWriterBuildPath(const char* name)
{
    return std::string(TestEnvironmentPath("OXLEN_DATAWRITER_DIR")) + "/" + name;
}

class DataWriterFileTest : public DataWriterTest
{
};

TEST_F(DataWriterFileTest, AFileMatchesItsDecodingByHandInEitherByteOrder)
{
    const std::string written = ReadRawFile(DataWriterBuildPath("Fixtures/TwoObjects.assets"));
    EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.end()), TwoObjectsFile(false));

    std::string text = ReadRawFile(DataWriterBuildPath("Fixtures/TwoObjects.txt"));
    const size_t format = text.find("format 22\n");
    ASSERT_NE(format, std::string::npos);
    text.replace(format, 10, "format 22 big-endian\n");
    dynamic_array<uint8_t> file(kMemTempAlloc);
    DataWriterError error;
    ASSERT_TRUE(BuildDataWriterText(text, file, error)) << error.line << ": " << error.message;
    EXPECT_EQ(ToVector(file), TwoObjectsFile(true));
}

TEST_F(DataWriterFileTest, TheEngineReadsTheMetadataBack)
{
    const std::string written = ReadRawFile(DataWriterBuildPath("Fixtures/TwoObjects.assets"));
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(written.data());
    SerializedFileHeader header;
    ASSERT_EQ(ReadSerializedFileHeader(bytes, written.size(), header), kSerializedFileHeaderValid);
    SerializedFileLayout layout;
    ASSERT_TRUE(ComputeSerializedFileLayout(header, 0, written.size(), layout));
    SerializedFileMetadata metadata(kMemTempAlloc);
    ASSERT_EQ(ReadSerializedFileMetadata(bytes + layout.m_MetadataOffset, size_t(layout.m_MetadataSize),
                                         header.m_Version, false, layout, metadata),
              kSerializedFileMetadataValid);
    ASSERT_EQ(metadata.m_Objects.size(), 2u);
    EXPECT_EQ(metadata.m_Objects[0].pathID, 2);
    EXPECT_EQ(metadata.m_Objects[1].pathID, 5);
    ASSERT_EQ(metadata.m_Types.size(), 2u);
    EXPECT_EQ(metadata.m_Types[0].GetPersistentTypeID(), 1);
    EXPECT_EQ(metadata.m_Types[1].GetPersistentTypeID(), 2);
    ASSERT_EQ(metadata.m_Externals.size(), 1u);
    EXPECT_EQ(metadata.m_Externals[0].pathName, "sharedassets0.assets");
}

struct ToolRun
{
    int exitStatus;
    std::string errors;
};

// `options` go before the input and output paths.
ToolRun RunDataWriter(const std::string& input, const std::string& output, const std::string& errors,
                      const std::string& options = "")
{
    const std::string command = DataWriterBuildPath("oxlen-datawriter") + " " + options + " '" + input + "' '" +
                                output + "' 2> '" + errors + "'";
    int status = -1;
    RunWithDeadline(std::chrono::seconds(60), [&] { status = std::system(command.c_str()); });
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadRawFile(errors)};
}

TEST(DataWriterTool, AFaultInTheTextIsReportedWithItsLineAndNothingIsWritten)
{
    TemporaryDirectory temp;
    const std::string input = temp.Path("bad.txt");
    const std::string output = temp.Path("out.assets");
    const struct
    {
        std::string text;
        std::string error;
    } cases[] = {
        {"object 1 GameObject\n  m_Layer: 0\n", ":1: GameObject needs field \"m_Component\" (vector)\n"},
        {"format 22\n\nobject 1 Component\n  m_GameObject: {file: 0, id: 1}\n  m_Extra: 5\n",
         ":5: Component has no field \"m_Extra\"\n"},
        {"object 1 Component\n  m_GameObject: \"x\n", ":2: the string does not end on its line\n"},
        {"object 1 Component\n  m_GameObject: {file: 0,\n    id: 7}\n",
         ":3: the reference names path id 7, which this file does not hold\n"},
    };
    for (const auto& c : cases)
    {
        WriteRawFile(input, c.text);
        const ToolRun run = RunDataWriter(input, output, temp.Path("errors.txt"));
        EXPECT_EQ(run.exitStatus, 1) << c.text;
        EXPECT_EQ(run.errors, input + c.error);
        EXPECT_FALSE(RawExists(output));
    }
    const ToolRun missing = RunDataWriter(temp.Path("missing.txt"), output, temp.Path("errors.txt"));
    EXPECT_EQ(missing.exitStatus, 1);
    EXPECT_EQ(missing.errors, temp.Path("missing.txt") + ": cannot be read\n");
}

TEST_F(DataWriterFileTest, TheCommandLineChoosesTheFormatVersionAndByteOrderOverTheText)
{
    TemporaryDirectory temp;
    const std::string input = DataWriterBuildPath("Fixtures/TwoObjects.txt");
    const std::string text = ReadRawFile(input);
    const size_t format = text.find("format 22\n");
    ASSERT_NE(format, std::string::npos);
    const struct
    {
        std::string options;
        std::string formatLine;
    } cases[] = {
        {"--format 15 --big-endian", "format 15 big-endian\n"},
        {"--big-endian", "format 22 big-endian\n"},
        {"--format 9", "format 9\n"},
        {"--little-endian --format 21", "format 21\n"},
    };
    for (const auto& c : cases)
    {
        const std::string output = temp.Path("out.assets");
        const ToolRun run = RunDataWriter(input, output, temp.Path("errors.txt"), c.options);
        EXPECT_EQ(run.exitStatus, 0) << c.options << ": " << run.errors;
        std::string expectedText = text;
        expectedText.replace(format, 10, c.formatLine);
        dynamic_array<uint8_t> expected(kMemTempAlloc);
        DataWriterError error;
        ASSERT_TRUE(BuildDataWriterText(expectedText, expected, error)) << error.message;
        const std::string written = ReadRawFile(output);
        EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.end()), ToVector(expected)) << c.options;
    }
    // A big-endian text is written little-endian when asked.
    const std::string bigEndianInput = temp.Path("big.txt");
    std::string bigEndianText = text;
    bigEndianText.replace(format, 10, "format 22 big-endian\n");
    WriteRawFile(bigEndianInput, bigEndianText);
    const ToolRun little =
        RunDataWriter(bigEndianInput, temp.Path("little.assets"), temp.Path("errors.txt"), "--little-endian");
    EXPECT_EQ(little.exitStatus, 0) << little.errors;
    EXPECT_EQ(ReadRawFile(temp.Path("little.assets")), ReadRawFile(DataWriterBuildPath("Fixtures/TwoObjects.assets")));
}

TEST(DataWriterTool, AWrongCommandLineExitsWithTheUsageAndAVersionItDoesNotWriteIsRefused)
{
    TemporaryDirectory temp;
    const std::string input = temp.Path("in.txt");
    const std::string output = temp.Path("out.assets");
    WriteRawFile(input, "object 1 Component\n  m_GameObject: {file: 0, id: 0}\n");
    const std::string usage =
        "usage: oxlen-datawriter [--format <version>] [--big-endian | --little-endian] <input text> <output file>\n";
    for (const char* options : {"--format", "--format x", "--format -1", "--format 15 --format 16",
                                "--big-endian --little-endian", "--bogus", "extra.txt"})
    {
        const ToolRun run = RunDataWriter(input, output, temp.Path("errors.txt"), options);
        EXPECT_EQ(run.exitStatus, 2) << options;
        EXPECT_EQ(run.errors, usage) << options;
        EXPECT_FALSE(RawExists(output)) << options;
    }
    for (const char* version : {"8", "23"})
    {
        const ToolRun run = RunDataWriter(input, output, temp.Path("errors.txt"), std::string("--format ") + version);
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.errors, input + ": format " + version + " is not written: the writer writes 9 to 22\n");
        EXPECT_FALSE(RawExists(output));
    }
}
} // namespace
