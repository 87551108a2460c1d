// The "OxlenFS" encoding: header sizes, the bytes the writers produce, what the readers refuse, and
// where the sections lie.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageHeader.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/Tests/ArchiveTestSupport.h"

using namespace ArchiveStorageHeader;

namespace
{
// A header with every field set to something recognisable.
Header SampleHeader()
{
    Header header;
    header.engineVersion = "1.2.3";
    header.size = 0x0102030405060708ull;
    header.compressedBlocksInfoSize = 0x11;
    header.uncompressedBlocksInfoSize = 0x22;
    header.flags = 0x240;
    return header;
}

std::vector<uint8_t> SampleHeaderBytes()
{
    return ArchiveBytes()
        .String("OxlenFS")
        .U32(8)
        .String("5.x.x")
        .String("1.2.3")
        .U64(0x0102030405060708ull)
        .U32(0x11)
        .U32(0x22)
        .U32(0x240)
        .bytes;
}

ReadResult ReadSampleHeader(std::vector<uint8_t> bytes, Header& header)
{
    ArchiveBufferFile buffer(bytes);
    if (ReadHeaderSignature(buffer.file, header) != 0)
        return kReadInvalid;
    return ReadHeader(buffer.file, header);
}

TEST(ArchiveStorageHeader, ADefaultHeaderTakes64BytesAndTheSameFieldsInVersion6Take49)
{
    Header header;
    EXPECT_EQ(header.signature, "OxlenFS");
    EXPECT_EQ(header.version, 8u);
    EXPECT_EQ(header.compatibleVersion, "5.x.x");
    EXPECT_EQ(header.engineVersion.size(), 10u);
    EXPECT_EQ(GetHeaderSize(header), 64u);
    header.version = 6;
    EXPECT_EQ(GetHeaderSize(header), 49u);
}

TEST(ArchiveStorageHeader, WritesTheFormatsBytesAndReadsThemBack)
{
    BlocksInfo blocksInfo;
    blocksInfo.uncompressedDataHash.bytes[15] = 0xAB;
    blocksInfo.blocks.push_back({0x10000, 0x8000, 0x42});
    DirectoryInfo directory;
    Node& node = directory.nodes.emplace_back();
    node.offset = 3;
    node.size = 0x100000000ull;
    node.flags = kNodeSerializedFile;
    node.path = "Data/level0";

    ArchiveScratchFile scratch;
    ASSERT_TRUE(WriteHeader(scratch.file, SampleHeader()));
    ASSERT_TRUE(WriteBlocksInfo(scratch.file, blocksInfo));
    ASSERT_TRUE(WriteDirectoryInfo(scratch.file, directory));
    std::vector<uint8_t> hash(16, 0);
    hash[15] = 0xAB;
    const std::vector<uint8_t> expected = ArchiveBytes()
                                              .Bytes(SampleHeaderBytes())
                                              .Bytes(hash)
                                              .U32(1)
                                              .U32(0x10000)
                                              .U32(0x8000)
                                              .U16(0x42)
                                              .U32(1)
                                              .U64(3)
                                              .U64(0x100000000ull)
                                              .U32(4)
                                              .String("Data/level0")
                                              .bytes;
    std::vector<uint8_t> written = scratch.Contents();
    ASSERT_EQ(written, expected);

    ArchiveBufferFile buffer(written);
    Header header;
    BlocksInfo readBlocks;
    DirectoryInfo readDirectory;
    ASSERT_EQ(ReadHeaderSignature(buffer.file, header), 0);
    ASSERT_EQ(ReadHeader(buffer.file, header), kReadOk);
    ASSERT_EQ(ReadBlocksInfo(buffer.file, header, readBlocks), kReadOk);
    ASSERT_EQ(ReadDirectoryInfo(buffer.file, header, readDirectory), kReadOk);
    EXPECT_EQ(header.engineVersion, "1.2.3");
    EXPECT_EQ(header.size, 0x0102030405060708ull);
    EXPECT_EQ(header.flags, 0x240u);
    EXPECT_EQ(readBlocks.uncompressedDataHash, blocksInfo.uncompressedDataHash);
    ASSERT_EQ(readBlocks.blocks.size(), 1u);
    EXPECT_EQ(readBlocks.blocks[0].compressedSize, 0x8000u);
    ASSERT_EQ(readDirectory.nodes.size(), 1u);
    EXPECT_EQ(readDirectory.nodes[0].size, 0x100000000ull);
    EXPECT_EQ(readDirectory.nodes[0].path, "Data/level0");
    EXPECT_EQ(buffer.file.Position(), buffer.file.Size());
}

TEST(ArchiveStorageHeader, NewerVersionsAndLargerCompressedSectionsAreInvalidAndCutHeadersIncomplete)
{
    Header header;
    EXPECT_EQ(ReadSampleHeader(SampleHeaderBytes(), header), kReadOk);

    std::vector<uint8_t> newer = SampleHeaderBytes();
    newer[11] = 9;
    EXPECT_EQ(ReadSampleHeader(newer, header), kReadInvalid);

    std::vector<uint8_t> larger = SampleHeaderBytes();
    // The compressed size's last byte, above the uncompressed 0x22.
    larger[8 + 4 + 6 + 6 + 8 + 3] = 0x23;
    EXPECT_EQ(ReadSampleHeader(larger, header), kReadInvalid);

    const std::vector<uint8_t> whole = SampleHeaderBytes();
    // Cut inside the version, a string (no terminator), a number and the flags.
    for (size_t length : {size_t(10), size_t(14), size_t(20), size_t(30), whole.size() - 1})
    {
        const std::vector<uint8_t> cut(whole.begin(), whole.begin() + ptrdiff_t(length));
        EXPECT_EQ(ReadSampleHeader(cut, header), kReadIncomplete) << length;
    }
}

TEST(ArchiveStorageHeader, SectionsLieWhereTheFlagsSay)
{
    Header header = SampleHeader();
    header.version = 6;
    header.compressedBlocksInfoSize = 0x11;
    // 49 bytes of fields, less the default engine version's 10 characters, plus "1.2.3".
    EXPECT_EQ(GetHeaderSize(header), 44u);
    EXPECT_EQ(GetBlocksInfoOffset(header), 44u);
    EXPECT_EQ(GetDataOffset(header), 44u + 0x20);
    header.flags = kArchiveDirectoryInBlocksInfo;
    EXPECT_EQ(GetDataOffset(header), 44u + 0x11);
    EXPECT_EQ(GetSizeRequiredToParseHeaderAndBlocksInfo(header), 44u + 0x11);

    header.flags = kArchiveBlocksInfoTrailing;
    header.size = 1000;
    EXPECT_EQ(GetBlocksInfoOffset(header), 1000u - 0x11);
    EXPECT_EQ(GetDataOffset(header), 44u);
    EXPECT_EQ(GetSizeRequiredToParseHeaderAndBlocksInfo(header), 1000u);
    header.size = 0;
    EXPECT_EQ(GetBlocksInfoOffset(header), UINT64_MAX);
    EXPECT_EQ(GetSizeRequiredToParseHeaderAndBlocksInfo(header), 0u);
}

TEST(ArchiveStorageHeader, OnlyTheFourSignaturesAreArchives)
{
    for (const char* signature : {"OxlenFS", "OxlenWeb", "OxlenRaw", "OxlenArchive", "OxlenFs", "Oxlen", ""})
    {
        std::vector<uint8_t> bytes = ArchiveBytes().String(signature).U32(3).bytes;
        ArchiveBufferFile buffer(bytes);
        const std::string text = signature;
        EXPECT_EQ(IsArchiveFile(buffer.file),
                  text == "OxlenFS" || text == "OxlenWeb" || text == "OxlenRaw" || text == "OxlenArchive")
            << signature;
    }
}

TEST(ArchiveStorageReader, ATrailingBlocksInfoOfAnArchiveOfUnknownSizeCannotBeOpened)
{
    TestArchive archive = MakeTestArchive(MakeTestFiles({100}, 1), TestBlockKind::Raw, 4096);
    archive.blocksInfoLast = true;
    archive.engineVersion = "1.2.3";
    std::vector<uint8_t> bytes = archive.Serialize();
    // The size field follows the signature, the version and the two strings.
    const size_t sizeField = 8 + 4 + 6 + 6;
    std::fill(bytes.begin() + ptrdiff_t(sizeField), bytes.begin() + ptrdiff_t(sizeField + 8), 0);
    int result = 0;
    ArchiveReaderHandle reader = OpenArchiveBuffer(bytes, result);
    EXPECT_EQ(result, kReadIncomplete);
}

TEST(ArchiveStorageReader, AnArchiveWithoutADirectoryInItsBlocksInfoHasNoNodes)
{
    TestArchive archive = MakeTestArchive(MakeTestFiles({300}, 2), TestBlockKind::Raw, 4096);
    archive.directoryInBlocksInfo = false;
    int result = -1;
    ArchiveReaderHandle reader = OpenArchiveBuffer(archive.Serialize(), result);
    ASSERT_EQ(result, 0);
    EXPECT_TRUE(reader->IsDirectoryRead());
    EXPECT_TRUE(reader->GetDirectory().nodes.empty());
    EXPECT_EQ(reader->GetUncompressedSize(), 300u);
}
} // namespace
