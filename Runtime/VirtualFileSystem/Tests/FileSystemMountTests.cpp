// Mounted handlers: which handler a path reaches, path conversions through them, the counted mount of
// the memory files, and mounting while other threads look paths up.
#include <atomic>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Threads/Thread.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/LocalFileSystemHandler.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileSystem.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

namespace
{
// A prefix handler that converts paths and has a physical form of them, each when asked to.
class ConvertingHandler : public PrefixHandler
{
public:
    using PrefixHandler::PrefixHandler;
    bool CanConvertToAbsolutePath(core::string_ref) override { return converts; }
    core::string ToPhysicalPath(core::string_ref) override { return core::string(physical.c_str(), kMemTempAlloc); }

    bool converts = false;
    std::string physical;
};

class FileSystemMountTest : public FileSystemTest
{
protected:
    void TearDown() override
    {
        GetFileSystem().UnmountHandler(&older);
        GetFileSystem().UnmountHandler(&newer);
    }
    static FileSystemHandler* Local() { return GetFileSystem().LocalFileSystem(); }

    ConvertingHandler older{"Older", "vfs:/"};
    ConvertingHandler newer{"Newer", "vfs:/"};
};

TEST_F(FileSystemMountTest, TheLastMountedHandlerWinsAndUnmountingGivesThePathBack)
{
    FileSystem& fileSystem = GetFileSystem();
    EXPECT_EQ(fileSystem.GetHandlerForPath("vfs:/file"), Local());
    ASSERT_TRUE(fileSystem.MountHandler(&older));
    EXPECT_EQ(fileSystem.GetHandlerForPath("vfs:/file"), &older);
    ASSERT_TRUE(fileSystem.MountHandler(&newer));
    EXPECT_EQ(FileSystemEntry("vfs:/file").m_handler, &newer);
    EXPECT_EQ(fileSystem.GetHandlerForPath("other/file"), Local());
    ASSERT_TRUE(fileSystem.UnmountHandler(&newer));
    EXPECT_EQ(fileSystem.GetHandlerForPath("vfs:/file"), &older);
    ASSERT_TRUE(fileSystem.UnmountHandler(&older));
    EXPECT_EQ(FileSystemEntry("vfs:/file").m_handler, Local());
}

TEST_F(FileSystemMountTest, MountingIsRefusedForNullAndTwiceAndUnmountingForWhatIsNotMounted)
{
    FileSystem& fileSystem = GetFileSystem();
    EXPECT_FALSE(fileSystem.MountHandler(nullptr));
    EXPECT_FALSE(fileSystem.UnmountHandler(nullptr));
    EXPECT_FALSE(fileSystem.UnmountHandler(&older));
    ASSERT_TRUE(fileSystem.MountHandler(&older));
    EXPECT_FALSE(fileSystem.MountHandler(&older));
    ASSERT_TRUE(fileSystem.UnmountHandler(&older));
    EXPECT_FALSE(fileSystem.UnmountHandler(&older));
}

TEST_F(FileSystemMountTest, PathsAreMadeAbsoluteByTheNewestHandlerThatAnswers)
{
    const core::string previous = GetFileSystem().SetCurrentDirectory(temp.Path().c_str());
    ASSERT_TRUE(GetFileSystem().MountHandler(&older));
    ASSERT_TRUE(GetFileSystem().MountHandler(&newer));
    const struct
    {
        bool olderAbsolute, olderConverts, newerAbsolute, newerConverts;
        std::string expected;
    } cases[] = {
        {false, true, false, true, "Newer|rel"},
        {false, true, false, false, "Older|rel"},
        // A handler that calls the path absolute keeps it, before an older one may convert it.
        {true, false, false, false, "rel"},
        {false, true, true, false, "rel"},
        {false, false, false, false, temp.Path("rel")},
    };
    for (const auto& c : cases)
    {
        older.absolute = c.olderAbsolute;
        older.converts = c.olderConverts;
        newer.absolute = c.newerAbsolute;
        newer.converts = c.newerConverts;
        EXPECT_EQ(std::string(GetFileSystem().ToAbsolute("rel").c_str()), c.expected) << c.expected;
        EXPECT_EQ(GetFileSystem().IsAbsoluteFilePath("rel"), c.olderAbsolute || c.newerAbsolute) << c.expected;
    }
    EXPECT_TRUE(GetFileSystem().IsAbsoluteFilePath("/local"));
    GetFileSystem().SetCurrentDirectory(previous);
}

TEST_F(FileSystemMountTest, APhysicalPathComesFromTheNewestClaimingHandlerOrIsThePathItself)
{
    older.physical = "/older/physical";
    newer.physical = "/newer/physical";
    ASSERT_TRUE(GetFileSystem().MountHandler(&older));
    EXPECT_EQ(std::string(GetFileSystem().ToPhysicalPath("vfs:/a").c_str()), "/older/physical");
    ASSERT_TRUE(GetFileSystem().MountHandler(&newer));
    EXPECT_EQ(std::string(GetFileSystem().ToPhysicalPath("vfs:/a").c_str()), "/newer/physical");
    newer.physical.clear();
    EXPECT_EQ(std::string(GetFileSystem().ToPhysicalPath("vfs:/a").c_str()), "vfs:/a");
    EXPECT_EQ(std::string(GetFileSystem().ToPhysicalPath("/local/b").c_str()), "/local/b");
}

TEST_F(FileSystemMountTest, TheLocalNameOfAPathComesFromTheHandlerThatOwnsIt)
{
    WriteRawFile(temp.Path("file"), "12345");
    const core::string previous = GetFileSystem().SetCurrentDirectory(temp.Path().c_str());
    core::string localPath(kMemTempAlloc);
    uint64_t offset = 9;
    uint64_t size = 9;
    EXPECT_TRUE(GetLocalFileSystemName("file", localPath, offset, size));
    EXPECT_EQ(std::string(localPath.c_str()), temp.Path("file"));
    EXPECT_EQ(offset, 0u);
    EXPECT_EQ(size, 5u);

    // A missing file and a handler without local files leave the outputs as they were.
    offset = 9;
    EXPECT_FALSE(GetLocalFileSystemName("missing", localPath, offset, size));
    older.absolute = true;
    ASSERT_TRUE(GetFileSystem().MountHandler(&older));
    EXPECT_FALSE(GetLocalFileSystemName("vfs:/file", localPath, offset, size));
    EXPECT_EQ(offset, 9u);
    GetFileSystem().SetCurrentDirectory(previous);
}

// One thread mounts and unmounts a handler while others look a path up: each lookup sees the
// handler or the local file system, never anything else.
struct MountRace
{
    ConvertingHandler* handler;
    // What the local file system makes of the path.
    std::string localAbsolute;
    std::atomic<bool> mounting{true};
    std::atomic<int> wrongAnswers{0};
    std::atomic<int> lookups{0};
};

void* MountAndUnmountRepeatedly(void* data)
{
    MountRace& race = *static_cast<MountRace*>(data);
    for (int i = 0; i < 2000; ++i)
    {
        if (!GetFileSystem().MountHandler(race.handler) || !GetFileSystem().UnmountHandler(race.handler))
            race.wrongAnswers.fetch_add(1);
    }
    race.mounting.store(false);
    return nullptr;
}

void* LookUpWhileMounting(void* data)
{
    MountRace& race = *static_cast<MountRace*>(data);
    FileSystemHandler* local = GetFileSystem().LocalFileSystem();
    // At least a few lookups each, however quickly the mounting ends.
    for (int i = 0; race.mounting.load() || i < 100; ++i)
    {
        FileSystemHandler* found = GetFileSystem().GetHandlerForPath("vfs:/race");
        const core::string absolute = GetFileSystem().ToAbsolute("vfs:/race");
        const std::string converted(absolute.c_str());
        if ((found != race.handler && found != local) ||
            (converted != "Older|vfs:/race" && converted != race.localAbsolute))
            race.wrongAnswers.fetch_add(1);
        race.lookups.fetch_add(1);
    }
    return nullptr;
}

TEST_F(FileSystemMountTest, TheMemoryFilesAreMountedUntilTheLastMountIsUndone)
{
    FileSystem& fileSystem = GetFileSystem();
    EXPECT_EQ(fileSystem.GetHandlerForPath("mem:/file"), Local());
    MemoryFileSystem* memory = fileSystem.MountMemoryFileSystem();
    EXPECT_EQ(fileSystem.MountMemoryFileSystem(), memory);
    fileSystem.UnmountMemoryFileSystem();
    EXPECT_EQ(fileSystem.GetHandlerForPath("mem:/file"), memory);
    FileAccessor writer;
    ASSERT_TRUE(writer.Open("mem:/file", kWritePermission, kNormalBehavior));
    uint64_t written = 0;
    EXPECT_TRUE(writer.Write(4, "data", &written));
    EXPECT_TRUE(writer.Close());
    EXPECT_EQ(FileSystemEntry("mem:/file").Size(), 4u);
    fileSystem.UnmountMemoryFileSystem();
    EXPECT_EQ(fileSystem.GetHandlerForPath("mem:/file"), Local());
}

TEST_F(FileSystemMountTest, LookupsDuringMountingSeeEitherState)
{
    const core::string previous = GetFileSystem().SetCurrentDirectory(temp.Path().c_str());
    older.converts = true;
    MountRace race;
    race.handler = &older;
    race.localAbsolute = temp.Path("vfs:/race");
    Thread readers[3];
    for (Thread& reader : readers)
    {
        reader.SetName("VFS.LookupRace");
        ASSERT_TRUE(reader.Run(&LookUpWhileMounting, &race, 0));
    }
    Thread writer;
    writer.SetName("VFS.MountRace");
    ASSERT_TRUE(writer.Run(&MountAndUnmountRepeatedly, &race, 0));
    writer.WaitForExit(false);
    for (Thread& reader : readers)
        reader.WaitForExit(false);
    EXPECT_EQ(race.wrongAnswers.load(), 0);
    EXPECT_GE(race.lookups.load(), 300);
    EXPECT_EQ(GetFileSystem().GetHandlerForPath("vfs:/race"), GetFileSystem().LocalFileSystem());
    GetFileSystem().SetCurrentDirectory(previous);
}
} // namespace
