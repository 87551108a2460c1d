// Copying and moving files and trees, within one handler and between two (the streamed paths).
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Testing/LogCapture.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/LocalFileSystemPosix.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

namespace
{
class MoveAndCopyTest : public FileSystemTest
{
protected:
    // A tree with a nested file, an empty folder and an empty file.
    void MakeTree(const std::string& root)
    {
        std::filesystem::create_directories(root + "/sub/deeper");
        std::filesystem::create_directories(root + "/empty");
        WriteRawFile(root + "/top.txt", "top");
        WriteRawFile(root + "/sub/deeper/leaf.bin", std::string(70000, 'L'));
        WriteRawFile(root + "/sub/zero", "");
    }
    void ExpectTree(const std::string& root)
    {
        EXPECT_EQ(ReadRawFile(root + "/top.txt"), "top");
        EXPECT_EQ(ReadRawFile(root + "/sub/deeper/leaf.bin"), std::string(70000, 'L'));
        EXPECT_TRUE(std::filesystem::is_regular_file(root + "/sub/zero"));
        EXPECT_TRUE(std::filesystem::is_directory(root + "/empty"));
    }
    // An entry of the path owned by another handler, as a path of another file system would be.
    FileSystemEntry Foreign(const std::string& path)
    {
        FileSystemEntry entry(path.c_str());
        other.InitializeFileEntry(entry);
        return entry;
    }

    LocalFileSystemPosix other;
};

// The local files under one folder, whose atomic moves fail once the allowed number was made.
class MoveLimitedFileSystem : public LocalFileSystemPosix
{
public:
    MoveLimitedFileSystem(const std::string& root, int moves) : m_Root(root), m_MovesLeft(moves) {}

    bool CanHandle(core::string_ref path) const override { return path.starts_with(m_Root.c_str()); }
    bool AtomicMove(FileEntryData& from, FileEntryData& to) override
    {
        if (m_MovesLeft == 0)
        {
            from.m_lastError = kFileSystemErrorAccessDenied;
            return false;
        }
        --m_MovesLeft;
        return LocalFileSystemPosix::AtomicMove(from, to);
    }

private:
    std::string m_Root;
    int m_MovesLeft;
};

TEST_F(MoveAndCopyTest, CopiesFilesAndTrees)
{
    MakeTree(temp.Path("tree"));
    FileSystemEntry source(temp.Path("tree"));
    FileSystemEntry destination(temp.Path("copy"));
    ASSERT_TRUE(source.CopyTo(destination, kFileSystemCopyMoveNone));
    ExpectTree(temp.Path("copy"));
    ExpectTree(temp.Path("tree"));

    FileSystemEntry file(temp.Path("tree/top.txt"));
    FileSystemEntry fileCopy(temp.Path("top-copy.txt"));
    ASSERT_TRUE(file.CopyTo(fileCopy, kFileSystemCopyMoveNone));
    EXPECT_EQ(ReadRawFile(temp.Path("top-copy.txt")), "top");
}

TEST_F(MoveAndCopyTest, CopyFlagsSkipExistingFilesOrClearTheDestination)
{
    WriteRawFile(temp.Path("source"), "new");
    WriteRawFile(temp.Path("existing"), "old");
    FileSystemEntry source(temp.Path("source"));
    FileSystemEntry existing(temp.Path("existing"));
    ASSERT_TRUE(source.CopyTo(existing, kFileSystemCopyMoveSkipExisting));
    EXPECT_EQ(ReadRawFile(temp.Path("existing")), "old");

    MakeTree(temp.Path("tree"));
    std::filesystem::create_directories(temp.Path("target"));
    WriteRawFile(temp.Path("target/stale"), "stale");
    FileSystemEntry tree(temp.Path("tree"));
    FileSystemEntry target(temp.Path("target"));
    ASSERT_TRUE(tree.CopyTo(target, kFileSystemCopyMoveDeleteDestination));
    ExpectTree(temp.Path("target"));
    EXPECT_FALSE(RawExists(temp.Path("target/stale")));
}

TEST_F(MoveAndCopyTest, StreamsBetweenHandlers)
{
    MakeTree(temp.Path("tree"));
    FileSystemEntry source(temp.Path("tree"));
    FileSystemEntry destination = Foreign(temp.Path("copy"));
    ASSERT_TRUE(source.CopyTo(destination, kFileSystemCopyMoveNone));
    ExpectTree(temp.Path("copy"));

    WriteRawFile(temp.Path("empty"), "");
    FileSystemEntry empty(temp.Path("empty"));
    FileSystemEntry emptyCopy = Foreign(temp.Path("empty-copy"));
    ASSERT_TRUE(empty.CopyTo(emptyCopy, kFileSystemCopyMoveNone));
    EXPECT_TRUE(std::filesystem::is_regular_file(temp.Path("empty-copy")));
    EXPECT_EQ(ReadRawFile(temp.Path("empty-copy")), "");

    FileSystemEntry missing(temp.Path("missing"));
    FileSystemEntry missingCopy = Foreign(temp.Path("missing-copy"));
    EXPECT_FALSE(missing.CopyTo(missingCopy, kFileSystemCopyMoveNone));
}

TEST_F(MoveAndCopyTest, MovesFilesAndTreesWithinOneHandler)
{
    MakeTree(temp.Path("tree"));
    FileSystemEntry tree(temp.Path("tree"));
    FileSystemEntry moved(temp.Path("moved"));
    ASSERT_TRUE(tree.Move(moved, kFileSystemCopyMoveNone));
    EXPECT_FALSE(RawExists(temp.Path("tree")));
    ExpectTree(temp.Path("moved"));

    FileSystemEntry lower(temp.Path("moved/top.txt"));
    FileSystemEntry upper(temp.Path("moved/TOP.txt"));
    ASSERT_TRUE(lower.Move(upper, kFileSystemCopyMoveNone));
    EXPECT_EQ(ReadRawFile(temp.Path("moved/TOP.txt")), "top");

    FileSystemEntry missing(temp.Path("missing"));
    FileSystemEntry nowhere(temp.Path("nowhere"));
    EXPECT_FALSE(missing.Move(nowhere, kFileSystemCopyMoveNone));
    EXPECT_EQ(missing.m_lastError, kFileSystemErrorNotFound);
}

TEST_F(MoveAndCopyTest, MovesBetweenHandlersByCopying)
{
    MakeTree(temp.Path("tree"));
    FileSystemEntry tree(temp.Path("tree"));
    FileSystemEntry destination = Foreign(temp.Path("moved"));
    ASSERT_TRUE(tree.Move(destination, kFileSystemCopyMoveNone));
    EXPECT_FALSE(RawExists(temp.Path("tree")));
    EXPECT_FALSE(RawExists(temp.Path("tree.tmp")));
    ExpectTree(temp.Path("moved"));

    WriteRawFile(temp.Path("file"), "content");
    FileSystemEntry file(temp.Path("file"));
    FileSystemEntry fileDestination = Foreign(temp.Path("file-moved"));
    ASSERT_TRUE(file.Move(fileDestination, kFileSystemCopyMoveNone));
    EXPECT_FALSE(RawExists(temp.Path("file")));
    EXPECT_EQ(ReadRawFile(temp.Path("file-moved")), "content");
}

TEST_F(MoveAndCopyTest, AReplacingMoveLeavesNoBackupBehind)
{
    WriteRawFile(temp.Path("new"), "new");
    WriteRawFile(temp.Path("old"), "old");
    FileSystemEntry source(temp.Path("new"));
    FileSystemEntry destination(temp.Path("old"));
    ASSERT_TRUE(source.Move(destination, kFileSystemCopyMoveBackupDestination));
    EXPECT_EQ(ReadRawFile(temp.Path("old")), "new");
    EXPECT_FALSE(RawExists(temp.Path("old.bak")));

    // Between handlers the destination is first kept aside, then dropped.
    WriteRawFile(temp.Path("newer"), "newer");
    FileSystemEntry newer = Foreign(temp.Path("newer"));
    FileSystemEntry local(temp.Path("old"));
    ASSERT_TRUE(newer.Move(local, kFileSystemCopyMoveBackupDestination));
    EXPECT_EQ(ReadRawFile(temp.Path("old")), "newer");
    EXPECT_FALSE(RawExists(temp.Path("old.bak")));
    EXPECT_FALSE(RawExists(temp.Path("newer")));
}

TEST_F(MoveAndCopyTest, AFailedReplacingMoveRestoresTheDestination)
{
    std::filesystem::create_directories(temp.Path("old"));
    WriteRawFile(temp.Path("old/keep"), "keep");
    FileSystemEntry missing = Foreign(temp.Path("missing"));
    FileSystemEntry destination(temp.Path("old"));
    LogCapture log;
    // The copy failed before it wrote anything, so there is nothing to clean up.
    log.Expect(LogType_Error, "Unable to cleanup copied data after failed file move operation");
    EXPECT_FALSE(missing.Move(destination, kFileSystemCopyMoveBackupDestination));
    EXPECT_EQ(ReadRawFile(temp.Path("old/keep")), "keep");
    EXPECT_FALSE(RawExists(temp.Path("old.bak")));
}

TEST_F(MoveAndCopyTest, AFailedRollbackIsAnErrorThatNamesTheBackup)
{
    WriteRawFile(temp.Path("old"), "old");
    // The destination may go to its backup, but not come back.
    MoveLimitedFileSystem limited(temp.Path(), 1);
    ASSERT_TRUE(GetFileSystem().MountHandler(&limited));
    {
        FileSystemEntry missing = Foreign(temp.Path("missing"));
        FileSystemEntry destination(temp.Path("old"));
        LogCapture log;
        log.Expect(LogType_Error, "Unable to cleanup copied data");
        log.Expect(LogType_Error, "Error while rolling data back");
        EXPECT_FALSE(missing.Move(destination, kFileSystemCopyMoveBackupDestination));
        const std::string paths = "from '" + temp.Path("missing") + "' to '" + temp.Path("old") + "'";
        EXPECT_EQ(
            log.Texts(LogType_Error),
            (std::vector<std::string>{"Unable to cleanup copied data after failed file move operation " + paths + ".\n",
                                      "Error while rolling data back after failed file move operation " + paths +
                                          ". Backup is located at '" + temp.Path("old.bak") + "'\n"}));
    }
    EXPECT_TRUE(GetFileSystem().UnmountHandler(&limited));
    EXPECT_EQ(ReadRawFile(temp.Path("old.bak")), "old");
}
} // namespace
