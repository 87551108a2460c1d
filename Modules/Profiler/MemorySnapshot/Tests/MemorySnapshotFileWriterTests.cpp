// Memory snapshot files as a reader sees them: layout of an empty file, chunking of blocks, the
// three chapter formats, streamed entries, one open file per writer, and where files may be written.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "External/platkit/Tests/TestDeadline.h"
#include "Modules/Profiler/MemorySnapshot/MemorySnapshotFileFormat.h"
#include "Modules/Profiler/MemorySnapshot/MemorySnapshotFileWriter.h"
#include "Modules/Profiler/MemorySnapshot/MemorySnapshotPaths.h"
#include "Modules/Profiler/MemorySnapshot/Tests/MemorySnapshotReader.h"
#include "Modules/Profiler/Public/BufferSerializeHelper.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

namespace
{
using namespace memoryprofiling;
using snapshottest::ReadSnapshotFile;
using snapshottest::ReadWholeFile;
using snapshottest::Snapshot;

class MemorySnapshotFileWriterTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { FileSystem::Start(); }
    static void TearDownTestSuite() { FileSystem::Shutdown(); }
    void SetUp() override
    {
        MemoryManager::InitializeMemoryLazily();
        SetSnapshotFolders(core::string(folder.Path().c_str()), core::string());
    }
    void TearDown() override { SetSnapshotFolders(core::string(), core::string()); }

    std::string Path(const std::string& name) const { return folder.Path(name); }

    TemporaryDirectory folder;
    TemporaryDirectory elsewhere;
};

std::string Bytes(size_t count, uint32_t seed)
{
    std::mt19937 random(seed);
    std::string bytes(count, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}
} // namespace

TEST_F(MemorySnapshotFileWriterTest, AFileWithoutEntriesHasAnEmptyBlockSectionAndADirectoryOfZeros)
{
    MemorySnapshotFileWriter writer(kMemProfiler, 4096);
    ASSERT_TRUE(writer.OpenFile(core::string(Path("empty.snap").c_str()), nullptr));
    EXPECT_TRUE(writer.Close());

    const std::string bytes = ReadWholeFile(Path("empty.snap"));
    ASSERT_EQ(bytes.size(), 4u + 8u + (4 + 4 + 8 + 4 + 88 * 8) + 12u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\xCD\xCD\xAB\xAE", 4));
    EXPECT_EQ(bytes.substr(12, 4), std::string("\xAB\xAE\xCD\xCD", 4));
    EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string("\xAE\xCD\xCD\xAB", 4));
    const Snapshot snapshot = snapshottest::ReadSnapshot(bytes);
    ASSERT_TRUE(snapshot.Ok()) << snapshot.error;
    EXPECT_EQ(snapshot.blockSectionPosition, 4u);
    EXPECT_EQ(snapshot.blockSectionVersion, 0x20170724u);
    EXPECT_TRUE(snapshot.blocks.empty());
    EXPECT_EQ(snapshot.directoryPosition, 12u);
    EXPECT_EQ(snapshot.chapterSectionVersion, 0x20170724u);
    EXPECT_EQ(snapshot.chapterCount, 88u);
    EXPECT_EQ(snapshot.chapterPositions, std::vector<uint64_t>(88, 0));
}

TEST_F(MemorySnapshotFileWriterTest, BlocksAreWrittenInChunksOf4096Bytes)
{
    MemorySnapshotFileWriter writer(kMemProfiler, 4096);
    ASSERT_TRUE(writer.OpenFile(core::string(Path("chunks.snap").c_str()), nullptr));
    const std::string exact = Bytes(4096, 1);
    const std::string oneMore = Bytes(4097, 2);
    writer.AddEntry(kEntryNativeObjectName, exact.data(), exact.size());
    writer.AddEntry(kEntryNativeTypeName, oneMore.data(), oneMore.size());
    ASSERT_TRUE(writer.Close());

    const Snapshot snapshot = ReadSnapshotFile(Path("chunks.snap"));
    ASSERT_TRUE(snapshot.Ok()) << snapshot.error;
    ASSERT_EQ(snapshot.blocks.size(), 2u);
    EXPECT_EQ(snapshot.blocks[0].chunkSize, 4096u);
    EXPECT_EQ(snapshot.blocks[0].totalBytes, 4096u);
    EXPECT_EQ(snapshot.blocks[0].chunkPositions.size(), 1u);
    EXPECT_EQ(snapshot.blocks[1].totalBytes, 4097u);
    ASSERT_EQ(snapshot.blocks[1].chunkPositions.size(), 2u);
    // The first full chunk of block 1 went to the file before the single byte left at close.
    EXPECT_EQ(snapshot.blocks[1].chunkPositions[0], 4u + 4096u);
    EXPECT_EQ(snapshot.blocks[1].chunkPositions[1], 4u + 4096u + 4096u);
    EXPECT_EQ(snapshot.Entry(kEntryNativeObjectName), exact);
    EXPECT_EQ(snapshot.Entry(kEntryNativeTypeName), oneMore);
}

TEST_F(MemorySnapshotFileWriterTest, TheThreeChapterFormatsReadBackAsWritten)
{
    MemorySnapshotFileWriter writer(kMemProfiler, 4096);
    ASSERT_TRUE(writer.OpenFile(core::string(Path("formats.snap").c_str()), nullptr));
    // Single values share a block; the latest entry of a type counts.
    const uint32_t firstVersion = 15;
    const uint32_t version = 16;
    const int64_t time = 0x0123456789ABCDEF;
    writer.AddEntry(kEntryVersion, &firstVersion, sizeof(firstVersion));
    writer.AddEntry(kEntryCaptureTime, &time, sizeof(time));
    writer.AddEntry(kEntryVersion, &version, sizeof(version));
    const uint64_t sizes[] = {10, 20, 30};
    for (uint64_t size : sizes)
        writer.AddEntry(kEntryAllocatorAllocatedBytes, &size, sizeof(size));
    // A dynamic array with empty entries, one of them last.
    writer.AddEntry(kEntryAllocatorName, "first", 5);
    writer.AddEntryArray(kEntryAllocatorName, nullptr, 1, 0);
    writer.AddEntry(kEntryAllocatorName, "third", 5);
    writer.AddEntryArray(kEntryAllocatorName, nullptr, 1, 0);
    ASSERT_TRUE(writer.Close());

    const Snapshot snapshot = ReadSnapshotFile(Path("formats.snap"));
    ASSERT_TRUE(snapshot.Ok()) << snapshot.error;
    ASSERT_EQ(snapshot.blocks.size(), 3u);
    const auto& versionChapter = snapshot.chapters.at(kEntryVersion);
    EXPECT_EQ(versionChapter.format, 1u);
    EXPECT_EQ(versionChapter.blockIndex, snapshot.chapters.at(kEntryCaptureTime).blockIndex);
    EXPECT_EQ(versionChapter.entrySize, 4u);
    EXPECT_EQ(snapshot.Value<uint32_t>(kEntryVersion), 16u);
    EXPECT_EQ(snapshot.Value<int64_t>(kEntryCaptureTime), time);

    const auto& sizeChapter = snapshot.chapters.at(kEntryAllocatorAllocatedBytes);
    EXPECT_EQ(sizeChapter.format, 2u);
    EXPECT_EQ(sizeChapter.entrySize, 8u);
    EXPECT_EQ(snapshot.Values<uint64_t>(kEntryAllocatorAllocatedBytes), std::vector<uint64_t>({10, 20, 30}));

    const auto& names = snapshot.chapters.at(kEntryAllocatorName);
    EXPECT_EQ(names.format, 3u);
    EXPECT_EQ(names.offsets, std::vector<uint64_t>({0, 5, 5, 10}));
    EXPECT_EQ(names.totalSize, 10u);
    EXPECT_EQ(snapshot.Entries(kEntryAllocatorName), std::vector<std::string>({"first", "", "third", ""}));
    // Chapter records follow entry-type order; types without entries have none.
    EXPECT_LT(snapshot.chapterPositions[kEntryVersion], snapshot.chapterPositions[kEntryAllocatorName]);
    EXPECT_EQ(snapshot.chapterPositions[kEntryMetadata], 0u);
}

TEST_F(MemorySnapshotFileWriterTest, InterleavedEntriesOfManyTypesReadBackExactly)
{
    MemorySnapshotFileWriter writer(kMemProfiler, 4096);
    ASSERT_TRUE(writer.OpenFile(core::string(Path("mixed.snap").c_str()), nullptr));
    const EntryType dynamicTypes[] = {kEntryNativeObjectName, kEntryManagedHeapSectionBytes, kEntryFieldName};
    std::vector<std::vector<std::string>> expected(3);
    std::vector<uint64_t> addresses;
    std::mt19937 random(5);
    for (int i = 0; i < 700; ++i)
    {
        const int which = static_cast<int>(random() % 3);
        const std::string bytes = Bytes(random() % (which == 1 ? 9000 : 300), static_cast<uint32_t>(i));
        writer.AddEntry(dynamicTypes[which], bytes.data(), bytes.size());
        expected[which].push_back(bytes);
        const uint64_t address = random();
        writer.AddEntry(kEntryNativeObjectAddress, &address, sizeof(address));
        addresses.push_back(address);
    }
    ASSERT_TRUE(writer.Close());

    const Snapshot snapshot = ReadSnapshotFile(Path("mixed.snap"));
    ASSERT_TRUE(snapshot.Ok()) << snapshot.error;
    for (int which = 0; which < 3; ++which)
        EXPECT_TRUE(snapshot.Entries(dynamicTypes[which]) == expected[which]) << which;
    EXPECT_EQ(snapshot.Values<uint64_t>(kEntryNativeObjectAddress), addresses);
}

TEST_F(MemorySnapshotFileWriterTest, StreamedEntriesComeFromTheRingInStagingPieces)
{
    RunWithDeadline(std::chrono::seconds(60),
                    [&]
                    {
                        MemorySnapshotFileWriter writer(kMemProfiler, 4096);
                        ASSERT_TRUE(writer.OpenFile(core::string(Path("streamed.snap").c_str()), nullptr));
                        const std::string bytes = Bytes(3 * MemorySnapshotFileWriter::kStagingSize + 17, 9);
                        BufferDeserializeState ring(1000, kMemProfiler);
                        std::thread producer(
                            [&]
                            {
                                size_t sent = 0;
                                while (sent < bytes.size())
                                {
                                    sent += ring.Write(bytes.data() + sent, bytes.size() - sent);
                                    std::this_thread::yield();
                                }
                                // A second entry that falls short.
                                ring.Write("abc", 3);
                                ring.Finish();
                            });
                        EXPECT_TRUE(writer.StreamEntryData(ring, bytes.size(), kEntryManagedHeapSectionBytes));
                        EXPECT_FALSE(writer.StreamEntryData(ring, 10, kEntryManagedHeapSectionBytes));
                        producer.join();
                        EXPECT_TRUE(writer.Close());

                        const Snapshot snapshot = ReadSnapshotFile(Path("streamed.snap"));
                        ASSERT_TRUE(snapshot.Ok()) << snapshot.error;
                        ASSERT_EQ(snapshot.Count(kEntryManagedHeapSectionBytes), 1u);
                        EXPECT_TRUE(snapshot.Entry(kEntryManagedHeapSectionBytes) == bytes);
                    });
}

TEST_F(MemorySnapshotFileWriterTest, ASecondOpenFileIsRefusedAndTheFirstFileStaysIntact)
{
    MemorySnapshotFileWriter writer(kMemProfiler, 4096);
    ASSERT_TRUE(writer.OpenFile(core::string(Path("first.snap").c_str()), nullptr));
    const uint32_t version = 16;
    writer.AddEntry(kEntryVersion, &version, sizeof(version));
    {
        LogCapture log;
        log.Expect(LogType_Error, "Only one memory snapshot writer can be open at a given time.");
        core::string exception;
        EXPECT_FALSE(writer.OpenFile(core::string(Path("second.snap").c_str()), &exception));
        EXPECT_EQ(std::string(exception.c_str()), "Only one memory snapshot writer can be open at a given time.");
    }
    EXPECT_FALSE(std::filesystem::exists(Path("second.snap")));
    ASSERT_TRUE(writer.Close());
    const Snapshot snapshot = ReadSnapshotFile(Path("first.snap"));
    ASSERT_TRUE(snapshot.Ok()) << snapshot.error;
    EXPECT_EQ(snapshot.Value<uint32_t>(kEntryVersion), 16u);

    // Closed, the writer may open a file again, from a clean start.
    ASSERT_TRUE(writer.OpenFile(core::string(Path("second.snap").c_str()), nullptr));
    ASSERT_TRUE(writer.Close());
    const Snapshot second = ReadSnapshotFile(Path("second.snap"));
    ASSERT_TRUE(second.Ok()) << second.error;
    EXPECT_TRUE(second.blocks.empty());
}

TEST_F(MemorySnapshotFileWriterTest, AnEarlierSnapshotIsReplaced)
{
    WriteRawFile(Path("old.snap"), std::string("\xCD\xCD\xAB\xAE old contents", 17));
    MemorySnapshotFileWriter writer(kMemProfiler, 4096);
    ASSERT_TRUE(writer.OpenFile(core::string(Path("old.snap").c_str()), nullptr));
    ASSERT_TRUE(writer.Close());
    EXPECT_TRUE(ReadSnapshotFile(Path("old.snap")).Ok());
}

// A path from a script or a tool must not make the writer delete or write anything outside the
// application's data folders, nor delete a file that is not a snapshot.
TEST_F(MemorySnapshotFileWriterTest, PathsOutsideTheDataFoldersOrNamingOtherFilesAreRefused)
{
    WriteRawFile(elsewhere.Path("victim.txt"), "precious");
    WriteRawFile(Path("notes.txt"), "precious too");
    std::filesystem::create_directory(Path("sub"));
    std::filesystem::create_directory_symlink(elsewhere.Path(), Path("outside"));
    std::filesystem::create_symlink(elsewhere.Path("victim.txt"), Path("link.snap"));
    const std::string relativeOutside =
        std::filesystem::relative(elsewhere.Path("victim.txt"), std::filesystem::current_path()).string();

    struct Case
    {
        std::string path;
        std::string reason;
    };
    const std::string kOutside = "is not inside the application's temporary or persistent data folder.";
    const std::string kNotSnapshot = "names an existing file that is not a memory snapshot.";
    const std::vector<Case> cases = {
        {elsewhere.Path("victim.txt"), kOutside},
        {Path("sub/../../") + std::filesystem::path(elsewhere.Path()).filename().string() + "/victim.txt", kOutside},
        {Path("outside/victim.txt"), kOutside},
        {relativeOutside, kOutside},
        {Path("missing-folder/new.snap"), kOutside},
        {Path(".."), kOutside},
        {"", kOutside},
        {Path("notes.txt"), kNotSnapshot},
        {Path("link.snap"), kNotSnapshot},
        {Path("sub"), kNotSnapshot},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.path);
        LogCapture log;
        log.Expect(LogType_Error, test.reason);
        MemorySnapshotFileWriter writer(kMemProfiler, 4096);
        core::string exception;
        EXPECT_FALSE(writer.OpenFile(core::string(test.path.c_str()), &exception));
        EXPECT_NE(std::string(exception.c_str()).find(test.reason), std::string::npos) << exception.c_str();
        EXPECT_FALSE(writer.IsOpen());
    }
    EXPECT_EQ(ReadWholeFile(elsewhere.Path("victim.txt")), "precious");
    EXPECT_EQ(ReadWholeFile(Path("notes.txt")), "precious too");
    EXPECT_TRUE(std::filesystem::is_symlink(Path("link.snap")));

    // Inside the folder, through a relative path and a sub folder, a new file is fine.
    MemorySnapshotFileWriter writer(kMemProfiler, 4096);
    ASSERT_TRUE(writer.OpenFile(core::string(Path("sub/../sub/new.snap").c_str()), nullptr));
    ASSERT_TRUE(writer.Close());
    EXPECT_TRUE(ReadSnapshotFile(Path("sub/new.snap")).Ok());
}

TEST_F(MemorySnapshotFileWriterTest, WithoutDataFoldersNothingIsWritten)
{
    SetSnapshotFolders(core::string(), core::string());
    LogCapture log;
    log.Expect(LogType_Error, "is not inside the application's temporary or persistent data folder.");
    MemorySnapshotFileWriter writer(kMemProfiler, 4096);
    EXPECT_FALSE(writer.OpenFile(core::string(Path("any.snap").c_str()), nullptr));
    EXPECT_FALSE(std::filesystem::exists(Path("any.snap")));
}

TEST_F(MemorySnapshotFileWriterTest, TheTemporaryFolderServesAsWell)
{
    SetSnapshotFolders(core::string(), core::string(elsewhere.Path().c_str()));
    MemorySnapshotFileWriter writer(kMemProfiler, 4096);
    EXPECT_TRUE(writer.OpenFile(core::string(elsewhere.Path("cache.snap").c_str()), nullptr));
    EXPECT_TRUE(writer.Close());
    EXPECT_TRUE(ReadSnapshotFile(elsewhere.Path("cache.snap")).Ok());
}
