// The file system object: path creation and deletion, and the profiler counters of file activity.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/FileCounters.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

namespace
{
class FileSystemObjectTest : public FileSystemTest
{
};

TEST_F(FileSystemObjectTest, CreatePathCreatesEveryMissingLevel)
{
    const std::string path = temp.Path("a/b/c/d");
    EXPECT_FALSE(FileSystemEntry(temp.Path("a/b")).Exists());
    EXPECT_TRUE(GetFileSystem().CreatePath(path.c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_TRUE(GetFileSystem().CreatePath(path.c_str()));
    EXPECT_TRUE(GetFileSystem().CreatePath((temp.Path("x//y/")).c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(temp.Path("x/y")));

    WriteRawFile(temp.Path("file"), "x");
    EXPECT_FALSE(GetFileSystem().CreatePath(temp.Path("file/below").c_str()));
}

TEST_F(FileSystemObjectTest, CreatePathOfAPathTooLongToNameFailsAfterCreatingWhatFits)
{
    std::string path = temp.Path();
    while (path.size() < 4000)
        path += "/abcdefgh";
    LogCapture log;
    log.Expect(LogType_Error, "longer than the file system's limit");
    EXPECT_FALSE(GetFileSystem().CreatePath(path.c_str()));
    EXPECT_LE(log.Count(LogType_Error), 2u);
}

TEST_F(FileSystemObjectTest, DeleteAndEnumerateGoThroughTheOwningHandler)
{
    std::filesystem::create_directories(temp.Path("dir/sub"));
    WriteRawFile(temp.Path("dir/sub/file"), "x");
    dynamic_block_array<FileEntryInfo, 32> entries(kMemTempAlloc);
    EXPECT_TRUE(GetFileSystem().Enumerate(temp.Path("dir").c_str(), &entries, true, kEnumerateAll));
    EXPECT_EQ(entries.size(), 2u);
    EXPECT_FALSE(GetFileSystem().Delete(temp.Path("dir").c_str(), false));
    EXPECT_TRUE(GetFileSystem().Delete(temp.Path("dir").c_str(), true));
    EXPECT_FALSE(RawExists(temp.Path("dir")));
    EXPECT_FALSE(GetFileSystem().Enumerate(std::string(1100, '/').c_str(), &entries, false, kEnumerateAll));
}

TEST_F(FileSystemObjectTest, StartingTwiceKeepsTheFileSystem)
{
    FileSystem* before = &GetFileSystem();
    FileSystem::Start();
    EXPECT_EQ(&GetFileSystem(), before);
}

// Each test starts the profiler and the counters and ends both.
class FileCountersTest : public FileSystemTest
{
protected:
    static uint64_t Value(uint16_t category, const char* name) { return FileCountersScope::Value(category, name); }
    static uint64_t FileIO(const char* name) { return Value(profiling::kProfilerCategoryFileIO, name); }

    FileCountersScope counters;
};

TEST_F(FileCountersTest, CountTheWorkOfTheLocalFileSystem)
{
    const std::string path = temp.Path("data");
    FileAccessor file;
    ASSERT_TRUE(file.Open(path.c_str(), kReadWritePermission, kNormalBehavior));
    uint64_t count = 0;
    ASSERT_TRUE(file.Write(6, "abcdef", &count));
    char buffer[8];
    ASSERT_TRUE(file.Read(0, 8, buffer, &count, kFileReadNoFlags));
    EXPECT_FALSE(file.Read(8, buffer, &count, kFileReadNoFlags));
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(FileIO("Files Opened"), 1u);
    EXPECT_EQ(FileIO("Files Closed"), 1u);
    EXPECT_EQ(FileIO("File Bytes Written"), 6u);
    EXPECT_EQ(FileIO("File Bytes Read"), 6u);
    EXPECT_EQ(FileIO("File Seeks"), 1u);
    EXPECT_EQ(FileIO("File Reads Started"), 2u);
    EXPECT_EQ(FileIO("File Reads Finished"), 2u);
    for (const char* name : {"Other Reads", "Texture Reads", "Virtual Texture Reads", "Mesh Reads", "Audio Reads",
                             "Scripting Reads", "Entities Reads"})
        EXPECT_EQ(Value(profiling::kProfilerCategoryLoading, name), 0u) << name;
}

TEST_F(FileCountersTest, TheProfilerFlushStartsANewFrameOfCounts)
{
    WriteRawFile(temp.Path("a"), "a");
    {
        FileAccessor file;
        ASSERT_TRUE(file.Open(temp.Path("a").c_str(), kReadPermission, kNormalBehavior));
        char c;
        uint64_t count = 0;
        ASSERT_TRUE(file.Read(1, &c, &count, kFileReadNoFlags));
    }
    EXPECT_EQ(FileIO("Files Opened"), 1u);
    profiler_flush_counters();
    for (const char* name : {"Files Opened", "Files Closed", "File Reads Started", "File Reads Finished",
                             "File Bytes Read", "File Handles Open", "Reads in Flight"})
        EXPECT_EQ(FileIO(name), 0u) << name;
}

TEST_F(FileCountersTest, FlushPublishesTheRunningTotals)
{
    // A listener on the marker sees the value each flush publishes.
    struct Listener
    {
        static void Record(const profiling::Marker*, uint16_t, uint16_t count, const ProfilerMarkerData* values,
                           void* userData)
        {
            if (count == 1)
                static_cast<std::vector<uint64_t>*>(userData)->push_back(*static_cast<const uint64_t*>(values[0].ptr));
        }
    };
    std::vector<uint64_t> published;
    profiling::ProfilerManager* manager = profiling::GetProfilerManagerPtr();
    profiling::Marker* marker = manager->GetMarker(profiling::kProfilerCategoryFileIO, "File Handles Open");
    ASSERT_NE(marker, nullptr);
    profiling::Marker::Callback node{&Listener::Record, &published, {nullptr}};
    manager->RegisterMarkerCallback(&node, marker);

    WriteRawFile(temp.Path("a"), "a");
    FileAccessor first;
    FileAccessor second;
    ASSERT_TRUE(first.Open(temp.Path("a").c_str(), kReadPermission, kNormalBehavior));
    ASSERT_TRUE(second.Open(temp.Path("a").c_str(), kReadPermission, kNormalBehavior));
    FileCounters::Flush();
    // A handle closed during a frame still counts for that frame.
    ASSERT_TRUE(first.Close());
    FileCounters::Flush();
    FileCounters::Flush();
    ASSERT_TRUE(second.Close());
    FileCounters::Flush();
    FileCounters::Flush();
    manager->UnregisterMarkerCallback(&node, marker);
    EXPECT_EQ(published, (std::vector<uint64_t>{2, 2, 1, 1, 0}));
}

TEST(FileCountersWithoutProfiler, CountingWithoutCountersDoesNothing)
{
    EXPECT_EQ(FileCounters::s_FileCounters.load(), nullptr);
    FileCounters::AddFileOpened();
    FileCounters::AddBytesRead(10);
    FileCounters::Flush();
    FileCounters::Cleanup();
}
} // namespace
