// Archive streams converted or copied as they arrive, whole or in pieces, on the caller's thread or
// on the converter's own, and streams that are refused.
#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageConverter.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/IArchiveStorageConverterListener.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/Tests/ArchiveTestSupport.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/RingBufferMemoryFileData.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

using namespace ArchiveStorageHeader;

namespace
{
const char kConvertedPath[] = "mem:/converted.oxlen3d";

// Chooses the target when the blocks info was read, and counts what it was told.
class ConversionListener final : public IArchiveStorageConverterListener
{
public:
    explicit ConversionListener(CompressionType targetType, std::string targetPath = kConvertedPath)
        : type(targetType), path(std::move(targetPath))
    {
    }

    bool OnArchiveStorageBlocksInfoProcessed(ArchiveStorageConverter* converter, ArchiveStorageReader*) override
    {
        ++blocksInfoReports;
        if (inspect)
            inspect(*converter);
        const bool chosen =
            acceptBlocksInfo &&
            converter->InitializeTargetArchive(path.c_str(), type, chunkSize, kCompressionLevelNormal, crcRequested);
        targetChosen.Signal();
        return chosen;
    }
    bool OnArchiveStorageDirectoryInfoProcessed(ArchiveStorageConverter*, ArchiveStorageReader*) override
    {
        ++directoryReports;
        return acceptDirectory;
    }

    CompressionType type;
    std::string path;
    uint32_t chunkSize = 65536;
    uint32_t crcRequested = 1;
    bool acceptBlocksInfo = true;
    bool acceptDirectory = true;
    std::function<void(ArchiveStorageConverter&)> inspect;
    // Signalled once the target was chosen, on the converter's thread when it has one.
    Semaphore targetChosen;
    int blocksInfoReports = 0;
    int directoryReports = 0;
};

// Feeds the bytes in pieces of the size and finalises; false as soon as a step fails.
bool FeedConverter(ArchiveStorageConverter& converter, const std::vector<uint8_t>& bytes, size_t pieceSize,
                   uint32_t* crc = nullptr)
{
    for (size_t at = 0; at < bytes.size(); at += pieceSize)
    {
        if (converter.ProcessData(bytes.data() + at, std::min(pieceSize, bytes.size() - at)) < 0)
            return false;
    }
    return converter.FinalizeTargetArchive(crc);
}

struct ConversionSource
{
    std::string name;
    std::vector<uint8_t> bytes;
    // The uncompressed data stream.
    std::vector<uint8_t> data;
    size_t nodeCount;
};

const std::vector<TestFile>& ConversionFiles()
{
    static const std::vector<TestFile> files = MakeTestFiles({70000, 5, 180001, 0, 33333}, 70);
    return files;
}

ConversionSource OneLzmaStream()
{
    const std::vector<TestFile>& files = ConversionFiles();
    return {"one LZMA stream", MakeTestArchive(files, TestBlockKind::LzmaStreams, 1u << 30).Serialize(),
            ConcatenatedData(files), files.size()};
}

std::vector<ConversionSource> LzmaSources()
{
    const std::vector<TestFile>& files = ConversionFiles();
    const OlderArchive web = MakeOlderArchive(true, 5);
    TestArchive sectionLast = MakeTestArchive(files, TestBlockKind::LzmaStreams, 90000);
    sectionLast.blocksInfoLast = true;
    sectionLast.blocksInfoCompression = kCompressionLzma;
    return {
        OneLzmaStream(),
        {"LZMA streams", MakeTestArchive(files, TestBlockKind::LzmaStreams, 90000).Serialize(), ConcatenatedData(files),
         files.size()},
        {"LZMA streams, compressed section last", sectionLast.Serialize(), ConcatenatedData(files), files.size()},
        {"older web stream", web.bytes, web.uncompressed, kOlderArchivePaths.size()},
    };
}

class ArchiveConverterTest : public FileSystemTest
{
protected:
    void SetUp() override { GetFileSystem().MountMemoryFileSystem(); }
    void TearDown() override
    {
        GetFileSystem().Delete(kConvertedPath, false);
        GetFileSystem().Delete("mem:/source.oxlen3d", false);
        GetFileSystem().UnmountMemoryFileSystem();
    }

    static ArchiveReaderHandle OpenConverted()
    {
        ArchiveReaderHandle reader(OXLEN_NEW(ArchiveStorageReader, kMemFile)(kMemFile));
        EXPECT_EQ(reader->Initialize(core::string(kConvertedPath), 0), 0);
        return reader;
    }
};

TEST_F(ArchiveConverterTest, LzmaStreamsBecomeLz4ChunksWhetherFedWholeOrInPiecesOnEitherThread)
{
    struct Feeding
    {
        size_t pieceSize;
        bool threaded;
    };
    const Feeding feedings[] = {{SIZE_MAX, false}, {1, false}, {7777, false}, {SIZE_MAX, true}, {1, true}};
    for (const ConversionSource& source : LzmaSources())
    {
        const uint32_t expectedCrc = CRCDone(CRCFeed(CRCBegin(), source.data.data(), source.data.size()));
        std::vector<uint8_t> first;
        for (const Feeding& feeding : feedings)
        {
            const std::string name = source.name + ", pieces of " + std::to_string(feeding.pieceSize) +
                                     (feeding.threaded ? ", threaded" : "");
            ConversionListener listener(kCompressionLz4);
            ArchiveStorageConverter converter(&listener, feeding.threaded);
            uint32_t crc = 0;
            ASSERT_TRUE(FeedConverter(converter, source.bytes, std::min(feeding.pieceSize, source.bytes.size()), &crc))
                << name;
            EXPECT_EQ(crc, expectedCrc) << name;
            EXPECT_EQ(listener.blocksInfoReports, 1) << name;
            EXPECT_EQ(listener.directoryReports, 1) << name;
            const std::vector<uint8_t> converted = ReadVirtualFile(kConvertedPath);
            if (first.empty())
                first = converted;
            EXPECT_EQ(converted, first) << name;

            ArchiveReaderHandle reader = OpenConverted();
            EXPECT_EQ(ReadAllData(*reader), source.data) << name;
            EXPECT_EQ(CountMismatchingRandomReads(*reader, source.data, 8), 0) << name;
            const dynamic_array<StorageBlock>& blocks = reader->GetBlocksInfo().blocks;
            for (size_t i = 0; i < blocks.size(); ++i)
            {
                EXPECT_EQ(blocks[i].flags, uint16_t(kCompressionLz4)) << name;
                EXPECT_EQ(blocks[i].uncompressedSize, i + 1 < blocks.size() ? 65536u : source.data.size() % 65536)
                    << name;
            }
            const dynamic_array<Node>& nodes = reader->GetDirectory().nodes;
            const DirectoryInfo* sourceDirectory = converter.GetDirectoryInfo();
            ASSERT_NE(sourceDirectory, nullptr);
            ASSERT_EQ(nodes.size(), source.nodeCount) << name;
            ASSERT_EQ(sourceDirectory->nodes.size(), source.nodeCount) << name;
            for (size_t i = 0; i < nodes.size(); ++i)
            {
                const Node& original = sourceDirectory->nodes[i];
                EXPECT_EQ(nodes[i].path, original.path) << name;
                EXPECT_EQ(nodes[i].offset, original.offset) << name;
                EXPECT_EQ(nodes[i].size, original.size) << name;
                EXPECT_EQ(nodes[i].flags, original.flags) << name;
            }
        }
    }
}

TEST_F(ArchiveConverterTest, ConvertedWithoutCompressionAStreamBecomesOneUncompressedStreamedBlock)
{
    const ConversionSource source = OneLzmaStream();
    ConversionListener listener(kCompressionNone);
    ArchiveStorageConverter converter(&listener, false);
    EXPECT_EQ(converter.GetProgress(), 0.0f);
    EXPECT_EQ(converter.GetOriginalArchiveSize(), 0u);
    EXPECT_EQ(converter.GetDirectoryInfo(), nullptr);
    ASSERT_TRUE(FeedConverter(converter, source.bytes, 5000));
    EXPECT_EQ(converter.GetProgress(), 1.0f);
    EXPECT_EQ(converter.GetOriginalArchiveSize(), source.bytes.size());
    // The source has one block, as the converted archive: the estimate is its size.
    EXPECT_EQ(converter.GetUncompressedArchiveSize(), ReadVirtualFile(kConvertedPath).size());

    ArchiveReaderHandle reader = OpenConverted();
    const dynamic_array<StorageBlock>& blocks = reader->GetBlocksInfo().blocks;
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].flags, uint16_t(kBlockStreamed));
    EXPECT_EQ(blocks[0].uncompressedSize, source.data.size());
    EXPECT_EQ(ReadAllData(*reader), source.data);
}

TEST_F(ArchiveConverterTest, AnArchiveOfLz4ChunksAskedForLz4IsCopiedByteForByte)
{
    const std::vector<TestFile> files = MakeTestFiles({100000, 3000}, 71);
    ASSERT_TRUE(WriteCreatedArchive("mem:/source.oxlen3d", files, {kCompressionLz4, false, 16384}));
    const std::vector<uint8_t> bytes = ReadVirtualFile("mem:/source.oxlen3d");
    for (CompressionType type : {kCompressionLz4, kCompressionLz4HC})
    {
        ConversionListener listener(type);
        ArchiveStorageConverter converter(&listener, type == kCompressionLz4HC);
        uint32_t crc = 1;
        ASSERT_TRUE(FeedConverter(converter, bytes, 1000, &crc)) << type;
        EXPECT_EQ(crc, 0u);
        EXPECT_EQ(converter.GetProgress(), 1.0f);
        EXPECT_EQ(ReadVirtualFile(kConvertedPath), bytes) << type;
    }
}

TEST_F(ArchiveConverterTest, AnArchiveNeedsConversionUnlessItsBlocksHaveTheWantedForm)
{
    const std::vector<TestFile> files = MakeTestFiles({40000}, 72);
    const auto created = [&](const CreatedBlocks& blocks)
    {
        EXPECT_TRUE(WriteCreatedArchive("mem:/source.oxlen3d", files, blocks));
        return ReadVirtualFile("mem:/source.oxlen3d");
    };
    struct RequirementCase
    {
        const char* name;
        std::vector<uint8_t> bytes;
        // For types 0 to 3.
        std::vector<bool> needed;
    };
    const RequirementCase cases[] = {
        {"raw chunks", created({kCompressionNone, false, 8192}), {false, true, true, true}},
        {"raw stream", created({kCompressionNone, true, 0}), {false, true, true, true}},
        {"LZ4 chunks", created({kCompressionLz4, false, 8192}), {true, true, false, false}},
        {"LZMA streams",
         MakeTestArchive(files, TestBlockKind::LzmaStreams, 8192).Serialize(),
         {true, true, true, true}},
        {"no blocks", TestArchive().Serialize(), {false, false, false, false}},
    };
    for (const RequirementCase& c : cases)
    {
        ConversionListener listener(kCompressionLz4);
        listener.acceptBlocksInfo = false;
        listener.inspect = [&](ArchiveStorageConverter& converter)
        {
            for (uint32_t type = 0; type < 4; ++type)
                EXPECT_EQ(converter.ArchiveRequiresConversion(CompressionType(type)), c.needed[type])
                    << c.name << ", type " << type;
        };
        ArchiveStorageConverter converter(&listener, false);
        EXPECT_FALSE(FeedConverter(converter, c.bytes, c.bytes.size()));
        EXPECT_EQ(listener.blocksInfoReports, 1) << c.name;
    }
}

TEST_F(ArchiveConverterTest, AStreamWhoseDeclaredSizeDoesNotHoldItIsRefusedBeforeAnythingIsCopied)
{
    TestArchive archive = MakeTestArchive(MakeTestFiles({5000}, 73), TestBlockKind::Lz4Chunks, 1024);
    const size_t goodSize = archive.Serialize().size();
    struct SizeCase
    {
        uint64_t size;
        const char* error;
    };
    const SizeCase cases[] = {
        {0, "Archive stream does not declare a size that holds its contents: 0"},
        {40, "Archive stream does not declare a size that holds its contents: 40"},
        {goodSize - 1, "Archive stream does not declare a size that holds its contents: "},
    };
    for (const SizeCase& c : cases)
    {
        archive.sizeOverride = int64_t(c.size);
        const std::vector<uint8_t> bytes = archive.Serialize();
        ConversionListener listener(kCompressionLz4);
        ArchiveStorageConverter converter(&listener, false);
        LogCapture log;
        log.Expect(LogType_Error, c.error);
        EXPECT_FALSE(FeedConverter(converter, bytes, bytes.size())) << c.size;
        EXPECT_EQ(converter.ProcessData(bytes.data(), 1), ArchiveStorageConverter::kProcessFailed);
        EXPECT_EQ(listener.blocksInfoReports, 0);
        EXPECT_FALSE(FileSystemEntry(kConvertedPath).Exists());
    }
}

TEST_F(ArchiveConverterTest, AStreamThatIsNoArchiveIsRefusedOnceItsFirstBytesCanBeRead)
{
    const std::vector<uint8_t> garbage = MakeTestData(40000, 74);
    {
        ConversionListener listener(kCompressionLz4);
        ArchiveStorageConverter converter(&listener, false);
        LogCapture log;
        log.Expect(LogType_Error, "Unable to read header from archive stream");
        int result = 0;
        size_t fed = 0;
        for (; fed < garbage.size() && result >= 0; fed += 1000)
            result = converter.ProcessData(garbage.data() + fed, 1000);
        EXPECT_EQ(result, ArchiveStorageConverter::kProcessFailed);
        EXPECT_LT(fed, garbage.size());
    }
    ConversionListener listener(kCompressionLz4);
    ArchiveStorageConverter converter(&listener, false);
    EXPECT_EQ(converter.ProcessData(garbage.data(), 13), ArchiveStorageConverter::kProcessNeedsMoreData);
    LogCapture log;
    log.Expect(LogType_Error, "Unable to read header from archive stream");
    EXPECT_FALSE(converter.FinalizeTargetArchive(nullptr));
}

TEST_F(ArchiveConverterTest, AListenerThatRefusesStopsTheConversion)
{
    const ConversionSource source = OneLzmaStream();
    for (bool refuseDirectory : {false, true})
    {
        ConversionListener listener(kCompressionLz4);
        listener.acceptBlocksInfo = refuseDirectory;
        listener.acceptDirectory = !refuseDirectory;
        ArchiveStorageConverter converter(&listener, false);
        EXPECT_FALSE(FeedConverter(converter, source.bytes, source.bytes.size()));
        EXPECT_EQ(converter.ProcessData(source.bytes.data(), 1), ArchiveStorageConverter::kProcessFailed);
        EXPECT_EQ(listener.directoryReports, refuseDirectory ? 1 : 0);
    }
}

TEST_F(ArchiveConverterTest, TargetsThatCannotBeWrittenAreReported)
{
    const std::vector<uint8_t> lzma = OneLzmaStream().bytes;
    const std::vector<TestFile> files = MakeTestFiles({5000}, 75);
    ASSERT_TRUE(WriteCreatedArchive("mem:/source.oxlen3d", files, {kCompressionLz4, false, 1024}));
    const std::vector<uint8_t> lz4 = ReadVirtualFile("mem:/source.oxlen3d");
    const std::string missing = temp.Path("missing/target.oxlen3d");
    struct TargetCase
    {
        const std::vector<uint8_t>* source;
        std::string path;
        CompressionType type;
        uint32_t chunkSize;
        std::vector<std::string> errors;
    };
    const TargetCase cases[] = {
        {&lz4, missing, kCompressionLz4, 65536, {"Unable to open archive file for writing: '" + missing + "'"}},
        {&lzma,
         missing,
         kCompressionLz4,
         65536,
         {"Unable to open archive file for writing: '" + missing + "', error: 1",
          "Failed to initialize storage creator for file: '" + missing + "'",
          "Failed to write archive for block based file: '" + missing + "'"}},
        {&lzma,
         kConvertedPath,
         kCompressionLz4HC,
         65536,
         {"Compressing this format (3) is not supported on this platform.",
          "Failed to write archive for block based file: 'mem:/converted.oxlen3d'"}},
        {&lzma,
         kConvertedPath,
         kCompressionNone,
         0,
         {"Failed to write archive for stream based file: 'mem:/converted.oxlen3d'"}},
    };
    for (const TargetCase& c : cases)
    {
        ConversionListener listener(c.type, c.path);
        listener.chunkSize = c.chunkSize;
        ArchiveStorageConverter converter(&listener, false);
        LogCapture log;
        for (const std::string& error : c.errors)
            log.Expect(LogType_Error, error);
        EXPECT_FALSE(FeedConverter(converter, *c.source, c.source->size())) << c.errors.back();
        EXPECT_EQ(log.Count(LogType_Error), c.errors.size());
    }
}

// The bounded buffer of a threaded conversion must hold a whole stored chunk, also one that claims
// to decode to fewer bytes than it stores: the conversion then fails instead of waiting for ever.
TEST_F(ArchiveConverterTest, AThreadedConversionOfAChunkStoredLargerThanItDecodesFails)
{
    TestArchive archive;
    archive.blocks = {{1000, 400000, uint16_t(kCompressionLz4)}};
    archive.nodes = {{0, 1000, 0, "large"}};
    archive.storedData = MakeTestData(400000, 77, false);
    const std::vector<uint8_t> bytes = archive.Serialize();
    ConversionListener listener(kCompressionNone);
    ArchiveStorageConverter converter(&listener, true);
    LogCapture log;
    log.Expect(LogType_Error, "Unable to read data from archive stream");
    // One whole block of the buffer holds the tables; the rest comes once the buffer is bounded.
    const size_t tables = size_t(RingBufferMemoryFileData::kDefaultBlockSize);
    ASSERT_EQ(converter.ProcessData(bytes.data(), tables), ArchiveStorageConverter::kProcessAccepted);
    listener.targetChosen.WaitForSignal();
    for (size_t at = tables; at < bytes.size(); at += 10000)
        converter.ProcessData(bytes.data() + at, std::min<size_t>(10000, bytes.size() - at));
    EXPECT_FALSE(converter.FinalizeTargetArchive(nullptr));
}

// Damaged copies of good archives of every kind, bytes flipped or cut off, fed in pieces of random
// sizes to converters on either thread, with a fixed seed: each is converted or refused, never read
// outside its buffers (the sanitizers of the check and asan builds watch) and never left waiting.
TEST_F(ArchiveConverterTest, DamagedStreamsFedInPiecesAreConvertedOrRefused)
{
    std::vector<std::vector<uint8_t>> originals = MakeArchivesToDamage(MakeTestFiles({1500, 700}, 76));
    originals.push_back(MakeOlderArchive(true, 5).bytes);
    LogCapture log;
    log.Expect(LogType_Error, "");
    std::mt19937 random(78);
    for (int round = 0; round < 400; ++round)
    {
        const std::vector<uint8_t> bytes = DamagedCopy(originals[size_t(round) % originals.size()], round, random);
        ConversionListener listener(round % 3 == 0 ? kCompressionNone : kCompressionLz4);
        listener.chunkSize = 1000;
        bool copied = false;
        listener.inspect = [&](ArchiveStorageConverter& converter)
        { copied = !converter.ArchiveRequiresConversion(listener.type); };
        ArchiveStorageConverter converter(&listener, round % 4 == 0);
        // What the creator wrote is always a good archive, whatever it was made from.
        if (FeedConverter(converter, bytes, 1 + random() % 3000) && !copied)
        {
            ArchiveReaderHandle reader = OpenConverted();
            EXPECT_EQ(ReadAllData(*reader).size(), reader->GetUncompressedSize()) << round;
        }
    }
}
} // namespace
