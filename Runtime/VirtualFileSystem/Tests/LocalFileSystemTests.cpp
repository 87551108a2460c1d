// The local handler's own answers: enumeration and its filters, absolute paths, copies and the user
// folder.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "Runtime/Testing/LogCapture.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/LocalFileSystemPosix.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

namespace
{
class LocalFileSystemTest : public FileSystemTest
{
protected:
    LocalFileSystemPosix& Local() { return *static_cast<LocalFileSystemPosix*>(GetFileSystem().LocalFileSystem()); }

    // The names listed under the temporary folder, relative to it, sorted.
    std::vector<std::string> List(FileEnumerationFlag flags, bool recursive)
    {
        dynamic_block_array<FileEntryInfo, 32> entries(kMemTempAlloc);
        EXPECT_TRUE(GetFileSystem().Enumerate(temp.Path().c_str(), &entries, recursive, flags));
        std::vector<std::string> names;
        for (size_t i = 0; i < entries.size(); ++i)
            names.push_back(std::string(entries[i].path).substr(temp.Path().size() + 1));
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(LocalFileSystemTest, EnumerationFiltersSkipWhatTheyName)
{
    for (const char* name : {".svn", ".git", "folder~", "cvs", "dir.tmp", "sub"})
        std::filesystem::create_directories(temp.Path(name));
    for (const char* name : {".ds_store", ".hiddenFile.txt", "file~", "afile.txt", "blah.txt.tmp", "blah.txt.tMP",
                             "tmp.txt", "sub/inner", "CVS"})
        WriteRawFile(temp.Path(name), "x");

    typedef std::vector<std::string> Names;
    const struct
    {
        FileEnumerationFlag flags;
        bool recursive;
        Names names;
    } cases[] = {
        {kEnumerateSkipBlacklist, false, {"afile.txt", "blah.txt.tMP", "blah.txt.tmp", "dir.tmp", "sub", "tmp.txt"}},
        // Only files: a folder whose name ends in ".tmp" stays.
        {kEnumerateSkipTmp,
         false,
         {".ds_store", ".git", ".hiddenFile.txt", ".svn", "CVS", "afile.txt", "cvs", "dir.tmp", "file~", "folder~", "sub",
          "tmp.txt"}},
        // Each skip bit names one kind: visible files do not hide hidden ones, nor folders hidden folders.
        {FileEnumerationFlag(kEnumerateSkipFiles | kEnumerateSkipHiddenDirectories),
         false,
         {".ds_store", ".hiddenFile.txt", "cvs", "dir.tmp", "folder~", "sub"}},
        {FileEnumerationFlag(kEnumerateSkipHiddenFiles | kEnumerateSkipDirectories),
         false,
         {".git", ".svn", "CVS", "afile.txt", "blah.txt.tMP", "blah.txt.tmp", "file~", "tmp.txt"}},
        // Skipped folders are not descended into: "sub/inner" is missing.
        {kEnumerateSkipDirectories,
         true,
         {".ds_store", ".git", ".hiddenFile.txt", ".svn", "CVS", "afile.txt", "blah.txt.tMP", "blah.txt.tmp", "file~",
          "tmp.txt"}},
        {kEnumerateSkipHiddenDirectories,
         true,
         {".ds_store", ".hiddenFile.txt", "CVS", "afile.txt", "blah.txt.tMP", "blah.txt.tmp", "cvs", "dir.tmp", "file~",
          "folder~", "sub", "sub/inner", "tmp.txt"}},
        {kEnumerateSizeOnly, true, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(List(c.flags, c.recursive), c.names) << "flags " << c.flags << (c.recursive ? ", recursive" : "");
    EXPECT_EQ(List(kEnumerateAll, true).size(), 15u);
}

TEST_F(LocalFileSystemTest, EnumerationLeavesOutEntriesWhoseStatusCannotBeRead)
{
    WriteRawFile(temp.Path("file"), "x");
    std::filesystem::create_symlink(temp.Path("nowhere"), temp.Path("dangling"));
    std::filesystem::create_symlink(temp.Path("file"), temp.Path("link"));
    EXPECT_EQ(List(kEnumerateAll, true), (std::vector<std::string>{"file", "link"}));
    // A folder holding such an entry can still be deleted.
    std::filesystem::create_directories(temp.Path("tree"));
    std::filesystem::create_symlink(temp.Path("nowhere"), temp.Path("tree/dangling"));
    EXPECT_TRUE(FileSystemEntry(temp.Path("tree")).Delete(true));
    EXPECT_FALSE(RawExists(temp.Path("tree")));
}

TEST_F(LocalFileSystemTest, EnumerationReportsWhenEachEntryLastChanged)
{
    WriteRawFile(temp.Path("file"), "x");
    FileSystemEntry file(temp.Path("file"));
    const DateTime stamp(2010, 6, 7, 8, 9, 10, 0);
    ASSERT_TRUE(Local().SetFileTimeStamp(file, stamp));
    dynamic_block_array<FileEntryInfo, 32> entries(kMemTempAlloc);
    ASSERT_TRUE(GetFileSystem().Enumerate(temp.Path().c_str(), &entries, false, kEnumerateAll));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].m_lastModified, stamp);
}

TEST_F(LocalFileSystemTest, EnumerationReportsKindsAndSumsSizesOnRequest)
{
    std::filesystem::create_directories(temp.Path("dir"));
    WriteRawFile(temp.Path("dir/five"), "12345");
    WriteRawFile(temp.Path(".three"), "123");
    dynamic_block_array<FileEntryInfo, 32> entries(kMemTempAlloc);
    void* cookie = nullptr;
    EXPECT_TRUE(Local().Enumerate(temp.Path().c_str(), &entries, true, &cookie, kEnumerateSizeOnly));
    EXPECT_EQ(entries.size(), 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(cookie), 8u);

    EXPECT_TRUE(Local().Enumerate(temp.Path().c_str(), &entries, false, &cookie, kEnumerateAll));
    ASSERT_EQ(entries.size(), 2u);
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const bool isDir = std::string(entries[i].path) == temp.Path("dir");
        EXPECT_EQ(entries[i].m_isDir, isDir);
        EXPECT_EQ(entries[i].m_isHidden, !isDir);
        EXPECT_FALSE(entries[i].m_isSymLink);
    }
    EXPECT_FALSE(Local().Enumerate(temp.Path("missing").c_str(), &entries, false, &cookie, kEnumerateAll));
}

TEST_F(LocalFileSystemTest, ARecursiveEnumerationDoesNotFollowLinkCycles)
{
    std::filesystem::create_directories(temp.Path("a"));
    WriteRawFile(temp.Path("a/file"), "x");
    std::filesystem::create_directory_symlink(temp.Path(), temp.Path("a/up"));
    std::filesystem::create_directory_symlink(temp.Path("a"), temp.Path("a/self"));
    dynamic_block_array<FileEntryInfo, 32> entries(kMemTempAlloc);
    EXPECT_TRUE(GetFileSystem().Enumerate(temp.Path().c_str(), &entries, true, kEnumerateAll));
    EXPECT_EQ(List(kEnumerateAll, true), (std::vector<std::string>{"a", "a/file", "a/self", "a/up"}));
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const std::string name = std::string(entries[i].path).substr(temp.Path().size() + 1);
        EXPECT_EQ(entries[i].m_isSymLink, name == "a/up" || name == "a/self") << name;
    }
}

TEST_F(LocalFileSystemTest, EntriesTooLongToNameAreLeftOutOfListings)
{
    // A name that fits the system but not an entry once joined to the folder.
    std::string folder = temp.Path();
    while (folder.size() < kMaxEntryPathLength - 200)
    {
        folder += "/" + std::string(100, 'd');
        std::filesystem::create_directory(folder);
    }
    const std::string longName(250, 'n');
    WriteRawFile(folder + "/" + longName, "x");
    WriteRawFile(folder + "/short", "x");

    LogCapture log;
    log.Expect(LogType_Error, "its path is longer than 1039 characters");
    dynamic_block_array<FileEntryInfo, 32> entries(kMemTempAlloc);
    EXPECT_TRUE(GetFileSystem().Enumerate(folder.c_str(), &entries, false, kEnumerateAll));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(std::string(entries[0].path), folder + "/short");
    // The folder cannot be emptied, so deleting it fails instead of deleting something else.
    EXPECT_FALSE(FileSystemEntry(folder.c_str()).Delete(true));
    EXPECT_TRUE(RawExists(folder + "/" + longName));
}

TEST_F(LocalFileSystemTest, ToAbsoluteKeepsAbsolutePathsExpandsHomeAndJoinsTheCurrentDirectory)
{
    const core::string previous = GetFileSystem().SetCurrentDirectory(temp.Path().c_str());
    const char* home = getenv("HOME");
    const std::string savedHome = home != nullptr ? home : "";
    setenv("HOME", "/home/tester", 1);
    LocalFileSystemPosix local;
    const struct
    {
        std::string path;
        std::string absolute;
    } cases[] = {
        {"/abs/path", "/abs/path"},
        {"~/notes", "/home/tester/notes"},
        {"rel/file", temp.Path("rel/file")},
        {"", temp.Path()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(local.ToAbsolute(c.path.c_str()).c_str()), c.absolute) << c.path;
    EXPECT_TRUE(local.IsAbsoluteFilePath("/x"));
    EXPECT_FALSE(local.IsAbsoluteFilePath("x"));
    EXPECT_FALSE(local.IsAbsoluteFilePath(""));
    if (home != nullptr)
        setenv("HOME", savedHome.c_str(), 1);
    else
        unsetenv("HOME");
    GetFileSystem().SetCurrentDirectory(previous);
}

TEST_F(LocalFileSystemTest, ACurrentDirectoryTooLongToKeepIsRefused)
{
    const core::string previous = GetFileSystem().SetCurrentDirectory(temp.Path().c_str());
    LogCapture log;
    log.Expect(LogType_Error, "cannot be kept");
    GetFileSystem().SetCurrentDirectory(std::string(2000, 'x').c_str());
    EXPECT_EQ(std::string(GetFileSystem().CurrentDirectory().c_str()), temp.Path());
    GetFileSystem().SetCurrentDirectory(previous);
}

TEST_F(LocalFileSystemTest, CopyKeepsTheBytesAndThePermissions)
{
    const std::string source = temp.Path("script.sh");
    std::string content;
    for (int i = 0; i < 200000; ++i)
        content.push_back(char('a' + i % 26));
    WriteRawFile(source, content);
    chmod(source.c_str(), 0750);
    FileSystemEntry from(source.c_str());
    FileSystemEntry to(temp.Path("copy.sh"));
    ASSERT_TRUE(Local().Copy(from, to));
    EXPECT_EQ(ReadRawFile(temp.Path("copy.sh")), content);
    struct stat status;
    ASSERT_EQ(stat(temp.Path("copy.sh").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0750u);

    FileSystemEntry missing(temp.Path("missing"));
    EXPECT_FALSE(Local().Copy(missing, to));
}

TEST_F(LocalFileSystemTest, TheUserConfigFolderIsCreatedOnFirstRequest)
{
    const char* home = getenv("HOME");
    const std::string savedHome = home != nullptr ? home : "";
    setenv("HOME", temp.Path().c_str(), 1);
    const std::string expected = temp.Path(".config/oxlen3d");
    LocalFileSystemPosix local;
    {
        LogCapture log;
        EXPECT_EQ(std::string(local.GetUserAppDataFolder().c_str()), expected);
        EXPECT_TRUE(std::filesystem::is_directory(expected));
        EXPECT_EQ(log.Texts(LogType_Debug),
                  std::vector<std::string>{"Creating user config folder: " + expected + "\n"});
        struct stat status;
        ASSERT_EQ(stat(expected.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0700u);
        log.Clear();
        local.GetUserConfigFolder();
        EXPECT_EQ(log.Count(LogType_Debug), 0u);
    }
    unsetenv("HOME");
    EXPECT_EQ(std::string(local.GetUserAppDataFolder().c_str()), "");
    if (home != nullptr)
        setenv("HOME", savedHome.c_str(), 1);
}
} // namespace
