// Archives written by the creator read back through the reader in every block kind and layout, and
// the creator's layout rules, node rules and refusals.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Utilities/CRC32.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageCreator.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/Tests/ArchiveTestSupport.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

using namespace ArchiveStorageHeader;

namespace
{
class ArchiveCreatorTest : public FileSystemTest
{
protected:
    void SetUp() override { GetFileSystem().MountMemoryFileSystem(); }
    void TearDown() override { GetFileSystem().UnmountMemoryFileSystem(); }

    ArchiveReaderHandle OpenCreated(const std::string& path)
    {
        ArchiveReaderHandle reader(OXLEN_NEW(ArchiveStorageReader, kMemFile)(kMemFile));
        EXPECT_EQ(reader->Initialize(core::string(path.c_str()), 0), 0) << path;
        return reader;
    }

    ArchiveStorageCreator creator;
};

struct CreatedCase
{
    const char* name;
    CreatedBlocks blocks;
};

const CreatedCase kCreatedCases[] = {
    {"raw stream", {kCompressionNone, true, 0}},
    {"raw chunks", {kCompressionNone, false, 65536}},
    {"LZ4 chunks", {kCompressionLz4, false, 65536}},
};

TEST_F(ArchiveCreatorTest, ArchivesOfEveryBlockKindAndLayoutReadBackAsWritten)
{
    const std::vector<TestFile> files = MakeTestFiles({70000, 5, 180001, 0, 33333}, 50);
    const std::vector<uint8_t> expected = ConcatenatedData(files);
    for (const CreatedCase& c : kCreatedCases)
    {
        for (bool first : {false, true})
        {
            const std::string name = std::string(c.name) + (first ? ", section first" : ", section last");
            ASSERT_TRUE(WriteCreatedArchive("mem:/created.oxlen3d", files, c.blocks, first)) << name;
            EXPECT_FALSE(FileSystemEntry("mem:/created.oxlen3d.tmp").Exists()) << name;
            ArchiveReaderHandle reader = OpenCreated("mem:/created.oxlen3d");
            EXPECT_EQ(reader->GetHeader().size, ReadVirtualFile("mem:/created.oxlen3d").size()) << name;
            const dynamic_array<Node>& nodes = reader->GetDirectory().nodes;
            ASSERT_EQ(nodes.size(), files.size()) << name;
            uint64_t offset = 0;
            for (size_t i = 0; i < files.size(); ++i)
            {
                EXPECT_EQ(std::string(nodes[i].path.c_str()), files[i].path) << name;
                EXPECT_EQ(nodes[i].offset, offset) << name;
                EXPECT_EQ(nodes[i].size, files[i].data.size()) << name;
                offset += files[i].data.size();
            }
            EXPECT_EQ(ReadAllData(*reader), expected) << name;
            EXPECT_EQ(CountMismatchingRandomReads(*reader, expected, 8), 0) << name;
        }
    }
}

TEST_F(ArchiveCreatorTest, TheHeaderAreaDependsOnTheEngineVersionAndTheDataFollowsTheAlignedSection)
{
    const std::vector<uint8_t> data(100, 7);
    for (bool zeroVersion : {false, true})
    {
        ASSERT_TRUE(creator.Initialize("mem:/versions.oxlen3d", true, zeroVersion, 0));
        ASSERT_TRUE(creator.BeginStreamBlock(kCompressionNone, kCompressionLevelNormal));
        ASSERT_TRUE(creator.AppendNode("node", NodeFlags(0), data.size()));
        ASSERT_TRUE(creator.AppendData(data.data(), data.size()));
        ASSERT_TRUE(creator.Finalize(nullptr));
        ArchiveReaderHandle reader = OpenCreated("mem:/versions.oxlen3d");
        const uint64_t headerArea = zeroVersion ? 48 : 64;
        EXPECT_EQ(GetHeaderSize(reader->GetHeader()), headerArea);
        // The section: hash, one block, one node of 4 characters.
        const uint64_t section = 20 + 10 + 4 + 21 + 4;
        EXPECT_EQ(reader->GetHeader().compressedBlocksInfoSize, section);
        EXPECT_EQ(reader->GetDataStart(), headerArea + (section + 15) / 16 * 16);
        EXPECT_EQ(ReadAllData(*reader), data);
    }
}

TEST_F(ArchiveCreatorTest, NodesAppendedFromFilesStartAtMultiplesOf16InUncompressedStreams)
{
    const std::vector<TestFile> files = MakeTestFiles({17, 1, 4099, 32}, 51);
    ASSERT_TRUE(FileSystemEntry("mem:/sources").CreateAsDir());
    for (size_t i = 0; i < files.size(); ++i)
    {
        FileAccessor file;
        ASSERT_TRUE(file.Open(("mem:/sources/" + std::to_string(i)).c_str(), kWritePermission, kNormalBehavior));
        uint64_t written = 0;
        ASSERT_TRUE(file.Write(files[i].data.size(), files[i].data.data(), &written));
    }
    for (bool first : {false, true})
    {
        ASSERT_TRUE(creator.Initialize("mem:/aligned.oxlen3d", first, false, 0));
        ASSERT_TRUE(creator.BeginStreamBlock(kCompressionNone, kCompressionLevelNormal));
        ASSERT_TRUE(creator.AppendDataFromFile("mem:/sources", "sources", NodeFlags(0)));
        for (size_t i = 0; i < files.size(); ++i)
            ASSERT_TRUE(creator.AppendDataFromFile(("mem:/sources/" + std::to_string(i)).c_str(), files[i].path.c_str(),
                                                   kNodeSerializedFile));
        ASSERT_TRUE(creator.Finalize(nullptr));

        ArchiveReaderHandle reader = OpenCreated("mem:/aligned.oxlen3d");
        const dynamic_array<Node>& nodes = reader->GetDirectory().nodes;
        ASSERT_EQ(nodes.size(), files.size() + 1);
        EXPECT_EQ(nodes[0].flags, uint32_t(kNodeDirectory));
        EXPECT_EQ(nodes[0].size, 0u);
        for (size_t i = 0; i < files.size(); ++i)
        {
            const Node& node = nodes[i + 1];
            EXPECT_EQ((reader->GetDataStart() + node.offset) % 16, 0u) << first << " " << i;
            EXPECT_EQ(node.flags, uint32_t(kNodeSerializedFile));
            std::vector<uint8_t> read(size_t(node.size));
            uint64_t actual = 0;
            ASSERT_TRUE(reader->Read(node.offset, node.size, read.data(), &actual, kFileReadNoFlags));
            EXPECT_EQ(read, files[i].data) << first << " " << i;
        }
    }
}

TEST_F(ArchiveCreatorTest, AChunkThatDoesNotCompressIsStoredRaw)
{
    std::vector<uint8_t> data = MakeTestData(4096, 52, false);
    const std::vector<uint8_t> text = MakeTestData(4096, 53);
    data.insert(data.end(), text.begin(), text.end());
    ASSERT_TRUE(WriteCreatedArchive("mem:/noise.oxlen3d", {{"noise", data}}, {kCompressionLz4, false, 4096}));
    ArchiveReaderHandle reader = OpenCreated("mem:/noise.oxlen3d");
    const dynamic_array<StorageBlock>& blocks = reader->GetBlocksInfo().blocks;
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].flags, uint16_t(kCompressionNone));
    EXPECT_EQ(blocks[0].compressedSize, 4096u);
    EXPECT_EQ(blocks[1].flags, uint16_t(kCompressionLz4));
    EXPECT_LT(blocks[1].compressedSize, 4096u);
    EXPECT_EQ(ReadAllData(*reader), data);
}

TEST_F(ArchiveCreatorTest, AnEmptyStreamedBlockLeavesNoRecord)
{
    const std::vector<uint8_t> data = MakeTestData(1000, 54);
    ASSERT_TRUE(creator.Initialize("mem:/empty.oxlen3d", false, false, 0));
    ASSERT_TRUE(creator.BeginStreamBlock(kCompressionNone, kCompressionLevelNormal));
    ASSERT_TRUE(creator.BeginBlock(kCompressionLz4, kCompressionLevelNormal, 600));
    ASSERT_TRUE(creator.AppendNode("data", NodeFlags(0), data.size()));
    ASSERT_TRUE(creator.AppendData(data.data(), data.size()));
    ASSERT_TRUE(creator.BeginStreamBlock(kCompressionNone, kCompressionLevelNormal));
    ASSERT_TRUE(creator.Finalize(nullptr));
    ArchiveReaderHandle reader = OpenCreated("mem:/empty.oxlen3d");
    const dynamic_array<StorageBlock>& blocks = reader->GetBlocksInfo().blocks;
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].uncompressedSize, 600u);
    EXPECT_EQ(blocks[1].uncompressedSize, 400u);
    EXPECT_EQ(ReadAllData(*reader), data);
}

TEST_F(ArchiveCreatorTest, TheCrcCoversTheDataWhenRequestedAndAlwaysWithTheSectionFirst)
{
    const std::vector<TestFile> files = MakeTestFiles({3000, 200}, 55);
    const std::vector<uint8_t> data = ConcatenatedData(files);
    const uint32_t expected = CRCDone(CRCFeed(CRCBegin(), data.data(), data.size()));
    for (const CreatedCase& c : kCreatedCases)
    {
        uint32_t crc = 0;
        ASSERT_TRUE(WriteCreatedArchive("mem:/crc.oxlen3d", files, c.blocks, false, &crc));
        EXPECT_EQ(crc, expected) << c.name;
    }
    struct CrcCase
    {
        bool first;
        uint32_t requested;
        uint32_t expected;
    };
    for (const CrcCase& c : {CrcCase{false, 0, 0}, CrcCase{true, 0, expected}})
    {
        ASSERT_TRUE(creator.Initialize("mem:/crc.oxlen3d", c.first, false, c.requested));
        ASSERT_TRUE(creator.BeginBlock(kCompressionLz4, kCompressionLevelNormal, 1000));
        ASSERT_TRUE(creator.AppendData(data.data(), data.size()));
        uint32_t crc = 1;
        ASSERT_TRUE(creator.Finalize(&crc));
        EXPECT_EQ(crc, c.expected) << c.first;
    }
}

struct NodeCase
{
    std::string path;
    uint64_t offset;
    uint64_t size;
    // Empty when the node is taken.
    std::string error;
};

TEST_F(ArchiveCreatorTest, ANodeNamedTwiceOrOverlappingAnotherIsRefused)
{
    const NodeCase cases[] = {
        {"first", 100, 50, ""},
        {"first", 500, 10, "Node 'first' already exists in the archive"},
        {"before", 60, 41, "Node 'before' overlaps with existing node 'first' in the archive"},
        {"inside", 120, 0, "Node 'inside' overlaps with existing node 'first' in the archive"},
        {"around", 0, 1000, "Node 'around' overlaps with existing node 'first' in the archive"},
        {"touching", 150, 30, ""},
        {"empty at the start", 100, 0, ""},
        {"after", 179, 2, "Node 'after' overlaps with existing node 'touching' in the archive"},
        {"far", UINT64_MAX - 1, 10, ""},
    };
    ASSERT_TRUE(creator.Initialize("mem:/nodes.oxlen3d", false, false, 0));
    for (const NodeCase& c : cases)
    {
        LogCapture log;
        if (!c.error.empty())
            log.Expect(LogType_Error, c.error);
        EXPECT_EQ(creator.AppendRawNode(c.path.c_str(), NodeFlags(0), c.offset, c.size), c.error.empty()) << c.path;
    }
}

TEST_F(ArchiveCreatorTest, ADirectoryThatTheReaderWouldRefuseIsNotWritten)
{
    const NodeCase cases[] = {
        {"../outside", 0, 4, ""},
        {"/absolute", 0, 4, ""},
        {"", 0, 4, ""},
        {std::string(2000, 'p'), 0, 4, ""},
        {std::string("nul\0inside", 10), 0, 4, ""},
        {"beyond", 2, 4, ""},
    };
    const std::vector<uint8_t> data(4, 1);
    for (const NodeCase& c : cases)
    {
        ASSERT_TRUE(creator.Initialize("mem:/refused.oxlen3d", false, false, 0));
        ASSERT_TRUE(creator.BeginBlock(kCompressionNone, kCompressionLevelNormal, 16));
        ASSERT_TRUE(creator.AppendData(data.data(), data.size()));
        ASSERT_TRUE(creator.AppendRawNode(core::string(c.path.data(), c.path.size()), NodeFlags(0), c.offset, c.size));
        LogCapture log;
        log.Expect(LogType_Error, "Unable to write directory to archive file: 'mem:/refused.oxlen3d'");
        EXPECT_FALSE(creator.Finalize(nullptr)) << c.path;
    }
}

TEST_F(ArchiveCreatorTest, BlocksThatCannotBeWrittenAreRefused)
{
    struct BeginCase
    {
        bool streamed;
        CompressionType type;
        uint32_t chunkSize;
        const char* error;
    };
    const BeginCase cases[] = {
        {false, kCompressionLzma, 1024, "Compressing this format (1) is not supported on this platform."},
        {false, kCompressionLz4HC, 1024, "Compressing this format (3) is not supported on this platform."},
        {false, kCompressionLz4, 0, "Chunk size must not be 0 in the archive 'mem:/blocks.oxlen3d'"},
        {true, kCompressionLz4, 0,
         "Streamed blocks of compression type 2 cannot be written to the archive 'mem:/blocks.oxlen3d'"},
        {true, kCompressionLzma, 0,
         "Streamed blocks of compression type 1 cannot be written to the archive 'mem:/blocks.oxlen3d'"},
    };
    ASSERT_TRUE(creator.Initialize("mem:/blocks.oxlen3d", false, false, 0));
    for (const BeginCase& c : cases)
    {
        LogCapture log;
        log.Expect(LogType_Error, c.error);
        EXPECT_FALSE(c.streamed ? creator.BeginStreamBlock(c.type, kCompressionLevelNormal)
                                : creator.BeginBlock(c.type, kCompressionLevelNormal, c.chunkSize))
            << c.error;
    }
    LogCapture log;
    log.Expect(LogType_Error, "BeginBlock must be called before adding any data to the archive 'mem:/blocks.oxlen3d'!");
    EXPECT_FALSE(creator.AppendData("x", 1));
}

TEST_F(ArchiveCreatorTest, AnOutputThatCannotBeOpenedIsReported)
{
    const std::string path = temp.Path("missing/archive.oxlen3d");
    LogCapture log;
    log.Expect(LogType_Error, "Unable to open archive file for writing: '" + path + ".tmp', error: 1");
    EXPECT_FALSE(creator.Initialize(path.c_str(), true, false, 0));
}

TEST_F(ArchiveCreatorTest, AnOutputThatDoesNotHaveTheExpectedSizeIsReportedWithBothSizes)
{
    const std::string path = temp.Path("grown.oxlen3d");
    const std::vector<uint8_t> data = MakeTestData(1000, 56);
    ASSERT_TRUE(creator.Initialize(path.c_str(), false, false, 0));
    ASSERT_TRUE(creator.BeginStreamBlock(kCompressionNone, kCompressionLevelNormal));
    ASSERT_TRUE(creator.AppendNode("data", NodeFlags(0), data.size()));
    ASSERT_TRUE(creator.AppendData(data.data(), data.size()));
    // Another writer makes the file longer than the header, data and section the creator writes.
    std::ofstream(path, std::ios::binary | std::ios::app) << std::string(4096, 'x');
    const uint64_t headerArea = GetHeaderSize(Header());
    const uint64_t expected = headerArea + data.size() + (20 + 10 + 4 + 21 + 4);
    LogCapture log;
    log.Expect(LogType_Error, "Mismatching archive size: '" + path + "'. Expected " + std::to_string(expected) +
                                  ", got " + std::to_string(headerArea + data.size() + 4096));
    EXPECT_FALSE(creator.Finalize(nullptr));
}
} // namespace
