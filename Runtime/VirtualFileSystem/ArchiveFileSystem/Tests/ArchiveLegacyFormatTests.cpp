// The older formats, read and never written: web and raw files with one streamed block whose data
// begins with the directory, the version-6 web file that has the current layout, and the archive
// of version 5 with its own table.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Core/Compression/CompressionTypes.h"
#include "Runtime/Core/Compression/Tests/CompressionTestSupport.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/Tests/ArchiveTestSupport.h"

using namespace ArchiveStorageHeader;

namespace
{
void ExpectOlderDirectory(const ArchiveStorageReader& reader)
{
    const DirectoryInfo& directory = reader.GetDirectory();
    ASSERT_EQ(directory.nodes.size(), kOlderArchivePaths.size());
    const uint32_t expectedFlags[] = {kNodeSerializedFile, kNodeSerializedFile, kNodeSerializedFile, 0, 0};
    for (size_t i = 0; i < kOlderArchivePaths.size(); ++i)
    {
        EXPECT_EQ(std::string(directory.nodes[i].path.c_str()), kOlderArchivePaths[i]);
        EXPECT_EQ(directory.nodes[i].flags, expectedFlags[i]) << kOlderArchivePaths[i];
    }
}

TEST(ArchiveLegacyFormats, AnOlderWebFileIsOneLzmaStreamThatBringsItsDirectory)
{
    for (uint32_t version : {3u, 5u})
    {
        const OlderArchive archive = MakeOlderArchive(true, version);
        int result = -1;
        ArchiveReaderHandle reader = OpenArchiveBuffer(archive.bytes, result);
        ASSERT_EQ(result, 0) << version;
        ASSERT_EQ(reader->GetBlocksInfo().blocks.size(), 1u);
        EXPECT_EQ(reader->GetBlocksInfo().blocks[0].flags, uint16_t(kBlockStreamed) | uint16_t(kCompressionLzma));
        EXPECT_TRUE(reader->HasStreamBlocks());
        EXPECT_FALSE(reader->IsDirectoryRead());
        // A first piece too short for the directory; the next one completes it.
        std::vector<uint8_t> data(archive.uncompressed.size());
        uint64_t actual = 0;
        ASSERT_TRUE(reader->Read(0, 10, data.data(), &actual, kFileReadNoFlags));
        EXPECT_FALSE(reader->IsDirectoryRead());
        ASSERT_TRUE(reader->Read(10, data.size() - 10, data.data() + 10, &actual, kFileReadNoFlags));
        EXPECT_EQ(data, archive.uncompressed) << version;
        EXPECT_TRUE(reader->IsDirectoryRead());
        ExpectOlderDirectory(*reader);
    }
}

TEST(ArchiveLegacyFormats, AnOlderRawFileIsReadWithItsDirectory)
{
    const OlderArchive archive = MakeOlderArchive(false, 3);
    int result = -1;
    ArchiveReaderHandle reader = OpenArchiveBuffer(archive.bytes, result);
    ASSERT_EQ(result, 0);
    EXPECT_TRUE(reader->IsDirectoryRead());
    EXPECT_FALSE(reader->HasStreamBlocks());
    ExpectOlderDirectory(*reader);
    EXPECT_EQ(ReadAllData(*reader), archive.uncompressed);
}

TEST(ArchiveLegacyFormats, AVersion6WebFileHasTheCurrentLayout)
{
    const std::vector<TestFile> files = MakeTestFiles({5000, 300}, 51);
    TestArchive archive = MakeTestArchive(files, TestBlockKind::Lz4Chunks, 2048);
    archive.signature = "OxlenWeb";
    archive.version = 6;
    int result = -1;
    ArchiveReaderHandle reader = OpenArchiveBuffer(archive.Serialize(), result);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(reader->GetHeader().signature, "OxlenFS");
    EXPECT_TRUE(reader->GetHeader().flags & kArchiveLegacyWebHeader);
    // A 9-byte signature, "5.x.x", the engine version and the numbers.
    EXPECT_EQ(GetHeaderSize(reader->GetHeader()), 9u + 6 + reader->GetHeader().engineVersion.size() + 1 + 24);
    EXPECT_EQ(ReadAllData(*reader), ConcatenatedData(files));
}

// A version-5 archive of two raw blocks holding two files, or of no blocks and two empty files.
std::vector<uint8_t> OxlenArchiveBytes(uint32_t version, uint32_t blockCount, const std::vector<uint8_t>& data)
{
    const bool filled = blockCount != 0;
    const uint32_t dataOffset = 256;
    ArchiveBytes bytes;
    bytes.String("OxlenArchive").U64(21);
    bytes.U32(version).String("5.x.x").String("3.4.0").Zeros(16).U32(0).U32(0).U32(48);
    bytes.Zeros(21 + 48 - bytes.bytes.size());
    bytes.U32(dataOffset).U32(2);
    bytes.U64(0).U64(filled ? 100 : 0).U32(kNodeSerializedFile).String("first");
    bytes.U64(filled ? 100 : 0).U64(filled ? 50 : 0).U32(0).String("second.resource");
    bytes.U32(blockCount);
    if (filled)
    {
        bytes.U64(0).U64(100).U64(150);
        bytes.U64(0).U32(0).U32(0).U64(100).U32(0).U32(0).U64(150).U32(0).U32(0);
    }
    bytes.Zeros(dataOffset - bytes.bytes.size());
    return bytes.Bytes(filled ? data : std::vector<uint8_t>()).bytes;
}

TEST(ArchiveLegacyFormats, AVersion5ArchiveIsReadFromItsTable)
{
    const std::vector<uint8_t> data = MakeTestData(150, 52);
    int result = -1;
    ArchiveReaderHandle reader = OpenArchiveBuffer(OxlenArchiveBytes(5, 2, data), result);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(reader->GetHeader().flags, uint32_t(kArchiveDirectoryInBlocksInfo | kArchiveDataAligned));
    EXPECT_EQ(reader->GetDataStart(), 256u);
    ASSERT_EQ(reader->GetDirectory().nodes.size(), 2u);
    EXPECT_EQ(reader->GetDirectory().nodes[1].path, "second.resource");
    EXPECT_EQ(ReadAllData(*reader), data);

    ArchiveReaderHandle empty = OpenArchiveBuffer(OxlenArchiveBytes(5, 0, {}), result);
    ASSERT_EQ(result, 0);
    EXPECT_TRUE(empty->GetBlocksInfo().blocks.empty());
    EXPECT_EQ(empty->GetDirectory().nodes.size(), 2u);

    LogCapture log;
    log.Expect(LogType_Error, "Unable to read header from archive file: ");
    ArchiveReaderHandle older = OpenArchiveBuffer(OxlenArchiveBytes(4, 2, data), result);
    EXPECT_EQ(result, kReadInvalid);
}
} // namespace
