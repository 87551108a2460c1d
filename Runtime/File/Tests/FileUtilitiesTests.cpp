// The helpers over the virtual file system: whole-file reads and writes, folders, moves and listings.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/File/FileUtilities.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

namespace
{
class FileUtilitiesTest : public FileSystemTest
{
protected:
    core::string P(const std::string& relative) { return core::string(temp.Path(relative).c_str()); }
};

std::string ToStd(const core::string& text)
{
    return std::string(text.c_str(), text.size());
}

TEST_F(FileUtilitiesTest, WholeFilesRoundTripAndAreCounted)
{
    std::string content;
    for (int i = 0; i < 100000; ++i)
        content.push_back(char(i * 7));
    const FileStats& stats = FileAccessor::ms_Stats;
    const uint64_t opens = stats.successfulOpens, closes = stats.successfulCloses;
    const uint64_t written = stats.bytesWritten, read = stats.bytesRead;

    ASSERT_TRUE(WriteBytesToFile(content.data(), content.size(), P("blob")));
    EXPECT_EQ(ReadRawFile(temp.Path("blob")), content);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ASSERT_TRUE(ReadBufferFromFile(bytes, P("blob")));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()), content);
    core::string text(kMemTempAlloc);
    ASSERT_TRUE(ReadStringFromFile(text, P("blob")));
    EXPECT_EQ(ToStd(text), content);

    EXPECT_EQ(stats.successfulOpens - opens, 3u);
    EXPECT_EQ(stats.successfulCloses - closes, 3u);
    EXPECT_EQ(stats.bytesWritten - written, content.size());
    EXPECT_EQ(stats.bytesRead - read, 2 * content.size());
}

TEST_F(FileUtilitiesTest, EmptyAndMissingFiles)
{
    WriteRawFile(temp.Path("empty"), "");
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.push_back(1);
    ASSERT_TRUE(ReadBufferFromFile(bytes, P("empty")));
    EXPECT_TRUE(bytes.empty());

    bytes.push_back(7);
    EXPECT_FALSE(ReadBufferFromFile(bytes, P("missing")));
    ASSERT_EQ(bytes.size(), 1u);
    EXPECT_EQ(bytes[0], 7);
    core::string text("kept", kMemTempAlloc);
    EXPECT_FALSE(ReadStringFromFile(text, P("missing")));
    EXPECT_EQ(ToStd(text), "kept");

    ASSERT_TRUE(WriteBytesToFile(nullptr, 0, P("written-empty")));
    EXPECT_TRUE(std::filesystem::is_regular_file(temp.Path("written-empty")));
    EXPECT_FALSE(WriteBytesToFile("x", 1, P("missing-folder/file")));
}

TEST_F(FileUtilitiesTest, ReadFromFileDeliversExactlyTheAskedSpan)
{
    WriteRawFile(temp.Path("data"), "0123456789");
    char buffer[8] = {};
    ASSERT_TRUE(ReadFromFile(P("data"), buffer, 3, 4));
    EXPECT_EQ(std::string(buffer, 4), "3456");
    // Fewer bytes than asked for is a failure, not a half-filled buffer reported as read.
    EXPECT_FALSE(ReadFromFile(P("data"), buffer, 8, 4));
    EXPECT_FALSE(ReadFromFile(P("data"), buffer, 20, 1));
    EXPECT_TRUE(ReadFromFile(P("data"), buffer, 0, 0));
    EXPECT_FALSE(ReadFromFile(P("missing"), buffer, 0, 1));
}

TEST_F(FileUtilitiesTest, ExistenceQueries)
{
    WriteRawFile(temp.Path("file"), "abc");
    std::filesystem::create_directories(temp.Path("dir"));
    EXPECT_TRUE(IsFileCreated(P("file")));
    EXPECT_FALSE(IsFileCreated(P("dir")));
    EXPECT_FALSE(IsFileCreated(""));
    EXPECT_TRUE(IsDirectoryCreated(P("dir")));
    EXPECT_FALSE(IsDirectoryCreated(P("file")));
    EXPECT_TRUE(IsPathCreated(P("dir")));
    EXPECT_FALSE(IsPathCreated(P("missing")));
    EXPECT_FALSE(IsPathCreated(""));
    EXPECT_TRUE(IsParentDirectoryCreated(P("dir/new")));
    EXPECT_FALSE(IsParentDirectoryCreated(P("missing/new")));
    EXPECT_TRUE(IsParentDirectoryCreated("name"));
    EXPECT_EQ(GetFileLength(P("file")), 3u);
    EXPECT_TRUE(SetFileFlags(P("file"), kAllFileFlags, kFileFlagTemporary));
    EXPECT_TRUE(IsAbsoluteFilePath("/x"));
    EXPECT_FALSE(IsAbsoluteFilePath("x"));
    EXPECT_EQ(ToStd(PathToAbsolutePath("/a/b")), "/a/b");
}

TEST_F(FileUtilitiesTest, InUseWhileAnotherEntryHoldsALock)
{
    std::filesystem::create_directories(temp.Path("dir/sub"));
    WriteRawFile(temp.Path("dir/sub/file"), "x");
    EXPECT_FALSE(IsFileOrDirectoryInUse(P("dir")));
    FileSystemEntry holder(temp.Path("dir/sub/file"));
    ASSERT_TRUE(holder.Lock(kExclusive));
    EXPECT_TRUE(IsFileOrDirectoryInUse(P("dir/sub/file")));
    EXPECT_TRUE(IsFileOrDirectoryInUse(P("dir")));
    EXPECT_TRUE(holder.Lock(kNoLock));
    EXPECT_FALSE(IsFileOrDirectoryInUse(P("dir")));
}

TEST_F(FileUtilitiesTest, CreateDirectoryAcceptsExistingFoldersAndReportsFailures)
{
    EXPECT_TRUE(CreateDirectory(P("new")));
    EXPECT_TRUE(std::filesystem::is_directory(temp.Path("new")));
    EXPECT_TRUE(CreateDirectory(P("new")));
    WriteRawFile(temp.Path("file"), "x");
    EXPECT_FALSE(CreateDirectory(P("file")));

    const core::string previous = GetFileSystem().SetCurrentDirectory(temp.Path().c_str());
    LogCapture log;
    EXPECT_FALSE(CreateDirectory(P("missing/child")));
    EXPECT_EQ(log.Texts(LogType_Debug), std::vector<std::string>{"CreateDirectory '" + temp.Path("missing/child") +
                                                                 "' failed:  (current dir: " + temp.Path() + ")\n"});
    GetFileSystem().SetCurrentDirectory(previous);
}

TEST_F(FileUtilitiesTest, CreateDirectoryRecursiveCreatesTheMissingParentsInOrder)
{
    std::filesystem::create_directories(temp.Path("a"));
    ASSERT_TRUE(CreateDirectoryRecursive(P("a/b/c")));
    EXPECT_TRUE(std::filesystem::is_directory(temp.Path("a/b/c")));
    ASSERT_TRUE(CreateDirectoryRecursive(P("x/y/z/")));
    EXPECT_TRUE(std::filesystem::is_directory(temp.Path("x/y/z")));
    WriteRawFile(temp.Path("file"), "x");
    EXPECT_FALSE(CreateDirectoryRecursive(P("file/below/deeper")));
}

TEST_F(FileUtilitiesTest, CreateDirectoryRecursiveOfAnEnormousPathFailsCleanly)
{
    // Far more components than a call stack would hold frames for.
    std::string path = temp.Path();
    while (path.size() < 400000)
        path += "/d";
    LogCapture log;
    log.Expect(LogType_Error, "longer than the file system's limit");
    EXPECT_FALSE(CreateDirectoryRecursive(path.c_str()));
    EXPECT_LE(log.Count(LogType_Error), 2u);
    // What fits was created.
    EXPECT_TRUE(std::filesystem::is_directory(temp.Path("d/d/d/d")));
}

TEST_F(FileUtilitiesTest, CreateIfNotExists)
{
    WriteRawFile(temp.Path("file"), "x");
    std::filesystem::create_directories(temp.Path("dir"));
    EXPECT_FALSE(CreateAsFileIfNotExists(P("dir")));
    EXPECT_TRUE(CreateAsFileIfNotExists(P("file")));
    EXPECT_EQ(ReadRawFile(temp.Path("file")), "x");
    EXPECT_TRUE(CreateAsFileIfNotExists(P("new")));
    EXPECT_TRUE(std::filesystem::is_regular_file(temp.Path("new")));

    EXPECT_TRUE(CreateAsDirectoryIfNotExists(P("dir"), false));
    EXPECT_FALSE(CreateAsDirectoryIfNotExists(P("file"), false));
    EXPECT_FALSE(CreateAsDirectoryIfNotExists(P("p/q"), false));
    EXPECT_TRUE(CreateAsDirectoryIfNotExists(P("p/q"), true));
    EXPECT_TRUE(std::filesystem::is_directory(temp.Path("p/q")));
}

TEST_F(FileUtilitiesTest, DeleteHelpers)
{
    std::filesystem::create_directories(temp.Path("tree/sub"));
    WriteRawFile(temp.Path("tree/sub/file"), "x");
    WriteRawFile(temp.Path("file"), "x");
    EXPECT_FALSE(DeleteFile(P("tree")));
    EXPECT_TRUE(DeleteFile(P("file")));
    EXPECT_FALSE(DeleteFileOrDirectoryIfExists(P("file"), false));
    EXPECT_FALSE(DeleteFileOrDirectoryIfExists(P("tree"), false));
    EXPECT_TRUE(DeleteFileOrDirectoryIfExists(P("tree/sub"), true));
    EXPECT_TRUE(DeleteFileOrDirectory(P("tree")));
    EXPECT_FALSE(RawExists(temp.Path("tree")));
}

TEST_F(FileUtilitiesTest, MoveRefusesMissingParentsAndExistingFolders)
{
    WriteRawFile(temp.Path("file"), "content");
    std::filesystem::create_directories(temp.Path("folder"));
    EXPECT_FALSE(MoveFileOrDirectory(P("file"), P("missing/parent/file")));
    EXPECT_EQ(ReadRawFile(temp.Path("file")), "content");
    EXPECT_FALSE(MoveFileOrDirectory(P("file"), P("folder")));
    EXPECT_EQ(ReadRawFile(temp.Path("file")), "content");
    EXPECT_FALSE(MoveFileOrDirectory("", P("other")));
}

TEST_F(FileUtilitiesTest, MovesFilesOverFilesAndRenamesFolders)
{
    WriteRawFile(temp.Path("new"), "new");
    WriteRawFile(temp.Path("old"), "old");
    ASSERT_TRUE(MoveFileOrDirectory(P("new"), P("old")));
    EXPECT_EQ(ReadRawFile(temp.Path("old")), "new");
    EXPECT_FALSE(RawExists(temp.Path("new")));
    EXPECT_FALSE(RawExists(temp.Path("old.bak")));

    std::filesystem::create_directories(temp.Path("Folder/sub"));
    WriteRawFile(temp.Path("Folder/sub/file"), "x");
    ASSERT_TRUE(MoveFileOrDirectory(P("Folder"), P("folder")));
    EXPECT_EQ(ReadRawFile(temp.Path("folder/sub/file")), "x");
    ASSERT_TRUE(MoveFileOrDirectory(P("folder"), P("moved")));
    EXPECT_EQ(ReadRawFile(temp.Path("moved/sub/file")), "x");
}

TEST_F(FileUtilitiesTest, UniqueTempDirectoriesAreNamedByAGuid)
{
    EXPECT_EQ(ToStd(CreateUniqueTempDirectory(P("cache/tmp-"), 0)), "");

    const std::string created = ToStd(CreateUniqueTempDirectory(P("cache/tmp-"), 1));
    const std::string prefix = temp.Path("cache/tmp-");
    ASSERT_EQ(created.size(), prefix.size() + 32) << created;
    EXPECT_EQ(created.compare(0, prefix.size(), prefix), 0);
    EXPECT_EQ(created.find_first_not_of("0123456789abcdef", prefix.size()), std::string::npos) << created;
    EXPECT_TRUE(std::filesystem::is_directory(created));
    EXPECT_NE(ToStd(CreateUniqueTempDirectory(P("cache/tmp-"), 1)), created);

    WriteRawFile(temp.Path("file"), "x");
    LogCapture log;
    log.Expect(LogType_Warning, "Failed to create temporary cache directory '" + temp.Path("file/x"));
    EXPECT_EQ(ToStd(CreateUniqueTempDirectory(P("file/x"), 2)), "");
    EXPECT_EQ(log.Count(LogType_Warning), 2u);
}

TEST_F(FileUtilitiesTest, FolderContentsInEachPathMode)
{
    std::filesystem::create_directories(temp.Path("root/sub"));
    WriteRawFile(temp.Path("root/a.txt"), "x");
    WriteRawFile(temp.Path("root/sub/b.txt"), "x");
    const core::string previous = GetFileSystem().SetCurrentDirectory(temp.Path().c_str());

    std::set<core::string> names;
    EXPECT_TRUE(
        GetFolderContentsAtPath("root", kEnumerateAll, names, kFolderContentsRelativeToCurrentDirectory, "", true));
    std::vector<std::string> listed;
    for (const core::string& name : names)
        listed.push_back(ToStd(name));
    EXPECT_EQ(listed, (std::vector<std::string>{"root/a.txt", "root/sub", "root/sub/b.txt"}));

    names.clear();
    const std::string base = temp.Path("root");
    EXPECT_TRUE(GetFolderContentsAtPath(P("root"), kEnumerateAll, names, kFolderContentsRelativeToBasePath,
                                        base.c_str(), false));
    listed.clear();
    for (const core::string& name : names)
        listed.push_back(ToStd(name));
    EXPECT_EQ(listed, (std::vector<std::string>{"a.txt", "sub"}));

    names.clear();
    EXPECT_TRUE(GetFolderContentsAtPath(P("root/sub"), kEnumerateAll, names, kFolderContentsAbsolute, "", false));
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(ToStd(*names.begin()), temp.Path("root/sub/b.txt"));

    names.clear();
    EXPECT_TRUE(GetFolderContentsAtPath(P("missing"), kEnumerateAll, names, kFolderContentsAbsolute, "", true));
    EXPECT_TRUE(names.empty());
    GetFileSystem().SetCurrentDirectory(previous);
}
} // namespace
