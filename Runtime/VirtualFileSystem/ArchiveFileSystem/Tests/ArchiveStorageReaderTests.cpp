// Reads of an archive's uncompressed data through every block kind and layout, from many threads,
// at block and window boundaries, and the reader's use of its file.
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Compression/CompressionTypes.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/Tests/ArchiveTestSupport.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

using namespace ArchiveStorageHeader;

namespace
{
const std::vector<size_t> kFileSizes = {70000, 5, 180001, 0, 33333};

const char* KindName(TestBlockKind kind)
{
    switch (kind)
    {
        case TestBlockKind::Raw:
            return "raw";
        case TestBlockKind::Lz4Chunks:
            return "LZ4";
        case TestBlockKind::Lz4HCChunks:
            return "LZ4HC";
        case TestBlockKind::LzmaStreams:
            return "LZMA";
    }
    return "";
}

TEST(ArchiveStorageReader, ReadsTheDataOfEveryBlockKindAndLayoutWholeAndInPieces)
{
    const std::vector<TestFile> files = MakeTestFiles(kFileSizes, 10);
    const std::vector<uint8_t> expected = ConcatenatedData(files);
    const uint32_t sectionCompressions[] = {kCompressionNone, kCompressionLz4, kCompressionLzma};
    int variant = 0;
    for (TestBlockKind kind :
         {TestBlockKind::Raw, TestBlockKind::Lz4Chunks, TestBlockKind::Lz4HCChunks, TestBlockKind::LzmaStreams})
    {
        for (bool last : {false, true})
        {
            TestArchive archive = MakeTestArchive(files, kind, 100000);
            archive.blocksInfoLast = last;
            archive.blocksInfoCompression = sectionCompressions[variant++ % 3];
            const std::string name = std::string(KindName(kind)) + (last ? ", section last" : ", section first");
            int result = -1;
            ArchiveReaderHandle reader = OpenArchiveBuffer(archive.Serialize(), result);
            ASSERT_EQ(result, 0) << name;
            ASSERT_EQ(reader->GetDirectory().nodes.size(), files.size()) << name;
            EXPECT_EQ(ReadAllData(*reader), expected) << name;
            EXPECT_EQ(ReadAllData(*reader, FileReadFlags(1)), expected) << name;
            // Pieces that start and end inside blocks and windows.
            std::vector<uint8_t> pieces(expected.size());
            for (size_t at = 0; at < pieces.size(); at += 7777)
            {
                const size_t size = std::min<size_t>(7777, pieces.size() - at);
                uint64_t actual = 0;
                ASSERT_TRUE(reader->Read(at, size, pieces.data() + at, &actual, kFileReadNoFlags)) << name << at;
                ASSERT_EQ(actual, size) << name;
            }
            EXPECT_EQ(pieces, expected) << name;
            EXPECT_EQ(reader->HasStreamBlocks(), kind == TestBlockKind::LzmaStreams) << name;
        }
    }
}

TEST(ArchiveStorageReader, RandomRangesReadFromEightThreadsEqualTheSource)
{
    const std::vector<TestFile> files = MakeTestFiles({400000, 123457}, 20);
    const std::vector<uint8_t> expected = ConcatenatedData(files);
    for (TestBlockKind kind : {TestBlockKind::Lz4Chunks, TestBlockKind::LzmaStreams})
    {
        int result = -1;
        // Fewer cache slots than threads: some reads decode into blocks of their own.
        ArchiveReaderHandle reader = OpenArchiveBuffer(MakeTestArchive(files, kind, 90000).Serialize(), result, 3);
        ASSERT_EQ(result, 0);
        EXPECT_EQ(CountMismatchingRandomReads(*reader, expected, 8), 0) << KindName(kind);
        EXPECT_LE(reader->GetCachedBlockCount(), 3u) << KindName(kind);
    }
}

TEST(ArchiveStorageReader, AReadPastTheEndFailsAndAReadOfNothingInsideSucceeds)
{
    int result = -1;
    ArchiveReaderHandle reader =
        OpenArchiveBuffer(MakeTestArchive(MakeTestFiles({1000}, 3), TestBlockKind::Lz4Chunks, 300).Serialize(), result);
    ASSERT_EQ(result, 0);
    uint8_t buffer[16] = {};
    uint64_t actual = 99;
    EXPECT_FALSE(reader->Read(995, 6, buffer, &actual, kFileReadNoFlags));
    EXPECT_EQ(actual, 0u);
    EXPECT_FALSE(reader->Read(UINT64_MAX, 2, buffer, &actual, kFileReadNoFlags));
    for (uint64_t offset : {0u, 300u, 1000u})
    {
        EXPECT_TRUE(reader->Read(offset, 0, buffer, &actual, kFileReadNoFlags)) << offset;
        EXPECT_EQ(actual, 0u);
    }
    EXPECT_FALSE(reader->Read(1001, 0, buffer, &actual, kFileReadNoFlags));
    EXPECT_EQ(reader->GetCachedBlockCount(), 0u);
}

TEST(ArchiveStorageReader, AReadFromTheEndOfAStreamWindowGoesOnInTheSameCachedBlock)
{
    const std::vector<TestFile> files = MakeTestFiles({200000}, 4);
    const std::vector<uint8_t> expected = ConcatenatedData(files);
    int result = -1;
    ArchiveReaderHandle reader =
        OpenArchiveBuffer(MakeTestArchive(files, TestBlockKind::LzmaStreams, 200000).Serialize(), result);
    ASSERT_EQ(result, 0);
    std::vector<uint8_t> first(65536);
    std::vector<uint8_t> next(1000);
    uint64_t actual = 0;
    ASSERT_TRUE(reader->Read(0, first.size(), first.data(), &actual, FileReadFlags(1)));
    ASSERT_TRUE(reader->Read(65536, next.size(), next.data(), &actual, kFileReadNoFlags));
    EXPECT_EQ(reader->GetCachedBlockCount(), 1u);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), expected.begin()));
    EXPECT_TRUE(std::equal(next.begin(), next.end(), expected.begin() + 65536));
    // Going back restarts the stream in the same block.
    ASSERT_TRUE(reader->Read(10, next.size(), next.data(), &actual, kFileReadNoFlags));
    EXPECT_TRUE(std::equal(next.begin(), next.end(), expected.begin() + 10));
    EXPECT_EQ(reader->GetCachedBlockCount(), 1u);
}

TEST(ArchiveStorageReader, AStreamWhoseHeaderNamesA4GBDictionaryDecodesWithOneAsLargeAsItsBlock)
{
    const std::vector<TestFile> files = MakeTestFiles({200000}, 9);
    const std::vector<uint8_t> expected = ConcatenatedData(files);
    TestArchive archive = MakeTestArchive(files, TestBlockKind::LzmaStreams, 200000);
    // Bytes 1 to 4 of the stream's properties: the dictionary size.
    std::fill(archive.storedData.begin() + 1, archive.storedData.begin() + 5, uint8_t(0xFF));
    int result = -1;
    ArchiveReaderHandle reader = OpenArchiveBuffer(archive.Serialize(), result);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(ReadAllData(*reader), expected);
    const size_t before = GetMemoryManagerPtr()->GetAllocatedMemory(kMemFile);
    std::vector<uint8_t> part(1000);
    uint64_t actual = 0;
    ASSERT_TRUE(reader->Read(150000, part.size(), part.data(), &actual, FileReadFlags(1)));
    EXPECT_TRUE(std::equal(part.begin(), part.end(), expected.begin() + 150000));
    // The cached block keeps its decoder and so its dictionary.
    EXPECT_LT(GetMemoryManagerPtr()->GetAllocatedMemory(kMemFile) - before, size_t(1) << 20);
}

TEST(ArchiveStorageReader, AChunkClaimingStoredBytesBeyondTheFileGetsNoBufferForThem)
{
    // The declared size holds the claim, as a download's does before its data has arrived.
    TestArchive archive;
    archive.blocks = {{1000, 3000000000u, uint16_t(kCompressionLz4)}};
    archive.nodes = {{0, 1000, 0, "claimed"}};
    archive.storedData.assign(100, 0);
    archive.sizeOverride = int64_t(1) << 32;
    int result = -1;
    ArchiveReaderHandle reader = OpenArchiveBuffer(archive.Serialize(), result);
    ASSERT_EQ(result, 0);
    const size_t before = GetMemoryManagerPtr()->GetAllocatedMemory(kMemFile);
    std::vector<uint8_t> part(1000);
    for (FileReadFlags flags : {kFileReadNoFlags, FileReadFlags(1)})
    {
        uint64_t actual = 1;
        reader->Read(0, part.size(), part.data(), &actual, flags);
        EXPECT_EQ(actual, 0u) << flags;
    }
    EXPECT_LT(GetMemoryManagerPtr()->GetAllocatedMemory(kMemFile) - before, size_t(1) << 20);
}

TEST(ArchiveStorageReader, CorruptBlocksFailTheirReads)
{
    const std::vector<TestFile> files = MakeTestFiles({100000}, 5);
    for (TestBlockKind kind : {TestBlockKind::Lz4Chunks, TestBlockKind::LzmaStreams})
    {
        TestArchive archive = MakeTestArchive(files, kind, 100000);
        for (size_t i = 5; i < archive.storedData.size(); i += 97)
            archive.storedData[i] ^= 0x5A;
        int result = -1;
        ArchiveReaderHandle reader = OpenArchiveBuffer(archive.Serialize(), result);
        ASSERT_EQ(result, 0);
        EXPECT_TRUE(ReadAllData(*reader).empty()) << KindName(kind);
        std::vector<uint8_t> part(5000);
        uint64_t actual = 0;
        reader->Read(50000, part.size(), part.data(), &actual, kFileReadNoFlags);
        EXPECT_LT(actual, part.size()) << KindName(kind);
    }
}

TEST(ArchiveStorageReader, AnEstimateOfTheLargestBlockFollowsTheBlocks)
{
    const std::vector<TestFile> files = MakeTestFiles({300000}, 6);
    int result = -1;
    ArchiveReaderHandle raw = OpenArchiveBuffer(MakeTestArchive(files, TestBlockKind::Raw, 100000).Serialize(), result);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(raw->GetMaxBlockSizeEstimate(), 100000u);
    TestArchive empty;
    ArchiveReaderHandle none = OpenArchiveBuffer(empty.Serialize(), result);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(none->GetMaxBlockSizeEstimate(), 0u);
    // A block stored larger than it decodes does not shrink the estimate below what it stores.
    TestArchive expanding;
    expanding.blocks = {{1000, 400000, uint16_t(kCompressionLz4)}};
    expanding.storedData.assign(400000, 0);
    ArchiveReaderHandle large = OpenArchiveBuffer(expanding.Serialize(), result);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(large->GetMaxBlockSizeEstimate(), 400000u);
}

class ArchiveStorageFileTest : public FileSystemTest
{
protected:
    std::string WriteArchive(const TestArchive& archive, const char* name = "archive.oxlen3d")
    {
        const std::string path = temp.Path(name);
        WriteBinaryFile(path, archive.Serialize());
        return path;
    }
    ArchiveReaderHandle Open(const std::string& path, int& result)
    {
        ArchiveReaderHandle reader(OXLEN_NEW(ArchiveStorageReader, kMemFile)(kMemFile));
        result = reader->Initialize(core::string(path.c_str()), 0);
        return reader;
    }
};

TEST_F(ArchiveStorageFileTest, FilesThatDoNotOpenOrDoNotHoldAnArchiveAreReported)
{
    LogCapture log;
    const std::string missing = temp.Path("missing.oxlen3d");
    log.Expect(LogType_Error, "Unable to open archive file: " + missing);
    int result = 0;
    ArchiveReaderHandle first = Open(missing, result);
    EXPECT_EQ(result, -1);

    const std::string garbage = temp.Path("garbage.oxlen3d");
    WriteRawFile(garbage, "this is no archive at all");
    log.Expect(LogType_Error, "Unable to read header from archive file: " + garbage);
    ArchiveReaderHandle second = Open(garbage, result);
    EXPECT_EQ(result, kReadInvalid);
}

TEST_F(ArchiveStorageFileTest, TheFileReopensOnUseAndAChangedFileIsRefused)
{
    const std::vector<TestFile> files = MakeTestFiles({5000}, 7);
    const std::string path = WriteArchive(MakeTestArchive(files, TestBlockKind::Lz4Chunks, 1000));
    int result = -1;
    ArchiveReaderHandle reader = Open(path, result);
    ASSERT_EQ(result, 0);
    reader->MakeStorageUnused();
    ASSERT_TRUE(reader->MakeStorageUsed(true));
    EXPECT_EQ(ReadAllData(*reader), ConcatenatedData(files));
    reader->MakeStorageUnused();

    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::hours(1));
    LogCapture log;
    log.Expect(LogType_Error, "Archive file was modified while it was opened, and can no longer be accessed: " + path);
    EXPECT_FALSE(reader->MakeStorageUsed(true));
    reader->MakeStorageUnused();
}

TEST_F(ArchiveStorageFileTest, ALocalArchiveGivesTheSpanOfANodeInRawBlocks)
{
    const std::vector<TestFile> files = MakeTestFiles({3000, 4000}, 8);
    TestArchive archive = MakeTestArchive(files, TestBlockKind::Raw, 2500);
    const std::string path = WriteArchive(archive);
    int result = -1;
    ArchiveReaderHandle reader = Open(path, result);
    ASSERT_EQ(result, 0);
    const Node& second = reader->GetDirectory().nodes[1];
    core::string localPath;
    VFS::FileSize offset = 0;
    VFS::FileSize size = 0;
    ASSERT_TRUE(reader->ToLocal(second, localPath, offset, size));
    EXPECT_EQ(std::string(localPath.c_str()), path);
    EXPECT_EQ(size, 4000u);
    const std::string bytes = ReadRawFile(path);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + ptrdiff_t(offset), bytes.begin() + ptrdiff_t(offset + size)),
              files[1].data);

    Node outside = second;
    outside.offset = 7000;
    EXPECT_FALSE(reader->ToLocal(outside, localPath, offset, size));
    reader->MakeStorageUnused();

    int compressedResult = -1;
    ArchiveReaderHandle compressed =
        Open(WriteArchive(MakeTestArchive(files, TestBlockKind::Lz4Chunks, 2500), "lz4.oxlen3d"), compressedResult);
    ASSERT_EQ(compressedResult, 0);
    EXPECT_FALSE(compressed->ToLocal(compressed->GetDirectory().nodes[1], localPath, offset, size));
    compressed->MakeStorageUnused();

    int memoryResult = -1;
    ArchiveReaderHandle memory = OpenArchiveBuffer(archive.Serialize(), memoryResult);
    ASSERT_EQ(memoryResult, 0);
    EXPECT_FALSE(memory->ToLocal(memory->GetDirectory().nodes[1], localPath, offset, size));
}
} // namespace
