// Binding paths to handlers, the path-level queries and operations, and advisory locks.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Testing/LogCapture.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/LocalFileSystemHandler.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

namespace
{
class FileSystemEntryTest : public FileSystemTest
{
};

TEST_F(FileSystemEntryTest, BindsEveryPathToTheLocalFileSystemWithForwardSlashes)
{
    for (const char* path : {"/tmp/x", "relative\\name", "mem:/inside", "archive:/bundle/file", ""})
    {
        FileSystemEntry entry(path);
        EXPECT_EQ(entry.m_handler, GetFileSystem().LocalFileSystem()) << path;
        EXPECT_EQ(entry.m_ioHandler, GetFileSystem().LocalFileSystem()) << path;
        EXPECT_EQ(std::string(entry.Path()).find('\\'), std::string::npos) << path;
    }
    EXPECT_STREQ(FileSystemEntry("a\\b\\c").Path(), "a/b/c");
}

TEST_F(FileSystemEntryTest, FilenameIsTheLastComponent)
{
    const struct
    {
        const char* path;
        const char* filename;
    } cases[] = {{"/a/b/c.txt", "c.txt"}, {"name", "name"}, {"dir/", ""}, {"/top", "top"}, {"a\\b", "b"}};
    for (const auto& c : cases)
        EXPECT_STREQ(FileSystemEntry(c.path).Filename(), c.filename) << c.path;
}

TEST_F(FileSystemEntryTest, APathThatDoesNotFitWholeIsLoggedAndNamesNothing)
{
    // A prefix of the long path names an existing folder: a shortened path would reach it.
    std::string longPath = temp.Path() + "/";
    longPath.append(kMaxEntryPathLength + 1 - longPath.size(), '/');
    longPath += "x";
    {
        LogCapture log;
        log.Expect(LogType_Error, "longer than the file system's limit of 1039");
        FileSystemEntry entry(longPath.c_str());
        EXPECT_EQ(entry.m_handler, nullptr);
        EXPECT_STREQ(entry.Path(), "");
        EXPECT_FALSE(entry.Exists());
        EXPECT_FALSE(entry.IsDir());
        EXPECT_FALSE(entry.Delete(true));
        EXPECT_FALSE(entry.CreateAsDir());
    }
    EXPECT_TRUE(std::filesystem::is_directory(temp.Path()));

    const std::string withNul = temp.Path() + std::string("\0/evil", 6);
    LogCapture log;
    log.Expect(LogType_Error, "File path contains a NUL character");
    FileSystemEntry entry(core::string_ref(withNul.data(), withNul.size()));
    EXPECT_FALSE(entry.Exists());
    EXPECT_FALSE(entry.Delete(true));
}

TEST_F(FileSystemEntryTest, APathOfExactlyTheLimitIsBound)
{
    std::string path = temp.Path() + "/";
    path.append(kMaxEntryPathLength - path.size(), 'a');
    FileSystemEntry entry(path.c_str());
    EXPECT_NE(entry.m_handler, nullptr);
    EXPECT_EQ(std::string(entry.Path()), path);
}

TEST_F(FileSystemEntryTest, QueriesTellFilesFoldersAndMissingPathsApart)
{
    WriteRawFile(temp.Path("file"), "abc");
    const struct
    {
        std::string path;
        bool exists, isDir, isFile;
        VFS::FileSize size;
    } cases[] = {
        {temp.Path(), true, true, false, 0},
        {temp.Path("file"), true, false, true, 3},
        {temp.Path("missing"), false, false, false, 0},
    };
    for (const auto& c : cases)
    {
        FileSystemEntry entry(c.path.c_str());
        EXPECT_EQ(entry.Exists(), c.exists) << c.path;
        EXPECT_EQ(entry.IsDir(), c.isDir) << c.path;
        EXPECT_EQ(entry.IsFile(), c.isFile) << c.path;
        EXPECT_EQ(entry.FolderExists(), c.isDir) << c.path;
        if (!c.isDir)
        {
            EXPECT_EQ(entry.Size(), c.size) << c.path;
        }
    }
}

TEST_F(FileSystemEntryTest, CreatesFilesAndFoldersOnlyWhereNothingIs)
{
    FileSystemEntry folder(temp.Path("folder"));
    EXPECT_TRUE(folder.CreateAsDir());
    EXPECT_EQ(folder.m_lastError, kFileSystemErrorNone);
    EXPECT_TRUE(folder.IsDir());
    EXPECT_FALSE(folder.CreateAsDir());
    EXPECT_EQ(folder.m_lastError, kFileSystemErrorAlreadyExists);

    FileSystemEntry file(temp.Path("folder/file"));
    EXPECT_TRUE(file.CreateAsFile());
    EXPECT_EQ(file.Size(), 0u);
    WriteRawFile(file.Path(), "keep");
    EXPECT_FALSE(file.CreateAsFile());
    EXPECT_EQ(ReadRawFile(file.Path()), "keep");

    FileSystemEntry orphan(temp.Path("missing/child"));
    EXPECT_FALSE(orphan.CreateAsDir());
    EXPECT_EQ(orphan.m_lastError, kFileSystemErrorNotFound);
}

TEST_F(FileSystemEntryTest, DeleteRemovesFilesAndWholeTreesOnlyWhenAsked)
{
    std::filesystem::create_directories(temp.Path("tree/a/b"));
    WriteRawFile(temp.Path("tree/a/b/file"), "x");
    WriteRawFile(temp.Path("tree/.hidden"), "x");
    std::filesystem::create_directories(temp.Path("tree/empty"));

    EXPECT_FALSE(FileSystemEntry(temp.Path("missing")).Delete(false));
    EXPECT_FALSE(FileSystemEntry(temp.Path("tree")).Delete(false));
    EXPECT_TRUE(RawExists(temp.Path("tree/a/b/file")));
    EXPECT_TRUE(FileSystemEntry(temp.Path("tree/empty")).Delete(false));
    EXPECT_TRUE(FileSystemEntry(temp.Path("tree")).Delete(true));
    EXPECT_FALSE(RawExists(temp.Path("tree")));
}

TEST_F(FileSystemEntryTest, DeletingALinkToAFolderKeepsWhatItPointsTo)
{
    std::filesystem::create_directories(temp.Path("target"));
    WriteRawFile(temp.Path("target/precious"), "x");
    std::filesystem::create_directory_symlink(temp.Path("target"), temp.Path("link"));
    std::filesystem::create_directories(temp.Path("tree"));
    std::filesystem::create_directory_symlink(temp.Path("target"), temp.Path("tree/link"));

    EXPECT_TRUE(FileSystemEntry(temp.Path("link")).Delete(true));
    EXPECT_TRUE(FileSystemEntry(temp.Path("tree")).Delete(true));
    EXPECT_FALSE(RawExists(temp.Path("link")));
    EXPECT_FALSE(RawExists(temp.Path("tree")));
    EXPECT_EQ(ReadRawFile(temp.Path("target/precious")), "x");
}

TEST_F(FileSystemEntryTest, AnExclusiveLockExcludesOtherEntriesUntilReleased)
{
    WriteRawFile(temp.Path("file"), "data");
    FileSystemEntry first(temp.Path("file"));
    FileSystemEntry second(temp.Path("file"));
    EXPECT_FALSE(first.IsLocked());
    ASSERT_TRUE(first.Lock(kExclusive));
    EXPECT_NE(first.m_file, nullptr);
    EXPECT_FALSE(second.Lock(kExclusive));
    EXPECT_EQ(second.m_file, nullptr);
    EXPECT_TRUE(second.IsLocked());
    EXPECT_TRUE(FileSystemEntry(temp.Path()).IsLocked());
    EXPECT_TRUE(first.Lock(kNoLock));
    EXPECT_EQ(first.m_file, nullptr);
    EXPECT_FALSE(second.IsLocked());
    EXPECT_TRUE(second.Lock(kExclusive));
    EXPECT_TRUE(second.Lock(kNoLock));
    EXPECT_FALSE(first.Lock(kNoLock));
    EXPECT_EQ(ReadRawFile(temp.Path("file")), "data");
}

TEST_F(FileSystemEntryTest, TheAccessorOfALockWritesThroughTheLockedFile)
{
    FileSystemEntry entry(temp.Path("locked"));
    FileAccessor accessor;
    ASSERT_TRUE(entry.Lock(kExclusive, &accessor));
    uint64_t written = 0;
    EXPECT_TRUE(accessor.Write(4, "data", &written));
    EXPECT_EQ(written, 4u);
    EXPECT_TRUE(accessor.Close());
    // Closing the accessor leaves the file to the lock.
    FileSystemEntry other(temp.Path("locked"));
    EXPECT_FALSE(other.Lock(kExclusive));
    EXPECT_TRUE(entry.Lock(kNoLock));
    EXPECT_EQ(ReadRawFile(temp.Path("locked")), "data");
    EXPECT_TRUE(other.Lock(kExclusive));
    EXPECT_TRUE(other.Lock(kNoLock));
}

TEST_F(FileSystemEntryTest, LockingAMissingFileCreatesIt)
{
    FileSystemEntry entry(temp.Path("lockfile"));
    ASSERT_TRUE(entry.Lock(kExclusive));
    EXPECT_TRUE(RawExists(temp.Path("lockfile")));
    EXPECT_TRUE(entry.Lock(kNoLock));
}

TEST_F(FileSystemEntryTest, ACopyOfAnOpenEntryIsClosed)
{
    FileSystemEntry locked(temp.Path("file"));
    ASSERT_TRUE(locked.Lock(kExclusive));
    const FileSystemEntry copy(locked);
    EXPECT_EQ(copy.m_file, nullptr);
    EXPECT_EQ(copy.m_handler, locked.m_handler);
    EXPECT_STREQ(copy.Path(), locked.Path());
    FileSystemEntry assigned;
    assigned = locked;
    EXPECT_EQ(assigned.m_file, nullptr);
    const FileSystemEntry& self = locked;
    locked = self;
    EXPECT_NE(locked.m_file, nullptr);
    EXPECT_TRUE(locked.Lock(kNoLock));
}

TEST_F(FileSystemEntryTest, AnUnboundEntryFailsEverything)
{
    FileSystemEntry entry;
    EXPECT_FALSE(entry.Exists());
    EXPECT_FALSE(entry.IsFile());
    EXPECT_FALSE(entry.CreateAsFile());
    EXPECT_FALSE(entry.SetFlags(kAllFileFlags, 1));
    EXPECT_FALSE(entry.IsLocked());
    EXPECT_FALSE(entry.Lock(kExclusive));
    EXPECT_EQ(entry.Size(), 0u);
    FileSystemEntry destination(temp.Path("x"));
    EXPECT_FALSE(entry.Move(destination, kFileSystemCopyMoveNone));
    EXPECT_FALSE(entry.CopyTo(destination, kFileSystemCopyMoveNone));
}
} // namespace
