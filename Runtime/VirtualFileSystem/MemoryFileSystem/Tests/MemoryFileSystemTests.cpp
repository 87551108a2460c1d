// The memory file system's nodes: creation, opening and locking, copies that share until written,
// deletion, moves, flags and listings.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/VirtualFileSystem/MemoryFileSystem/Tests/MemoryFileSystemTestSupport.h"

namespace
{
std::vector<std::string> Listed(MemoryFileSystem& memory, const char* path, bool recursive,
                                FileEnumerationFlag flags = kEnumerateAll)
{
    dynamic_block_array<FileEntryInfo, 32> out(kMemTempAlloc);
    EXPECT_TRUE(memory.Enumerate(path, &out, recursive, nullptr, flags)) << path;
    std::vector<std::string> names;
    for (size_t i = 0; i < out.size(); ++i)
        names.push_back(out[i].path);
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(MemoryFileSystemTest, TheRootIsADirectoryAndNodesNeedNoParents)
{
    EXPECT_TRUE(Entry("mem:/").IsDir());
    EXPECT_TRUE(Entry("mem:").Exists());
    FileSystemEntry deep = Entry("mem:/no/parent/here");
    EXPECT_TRUE(deep.CreateAsDir());
    EXPECT_FALSE(deep.CreateAsDir());
    EXPECT_EQ(deep.m_lastError, kFileSystemErrorAlreadyExists);
    EXPECT_FALSE(Entry("mem:/no/parent").Exists());

    ASSERT_TRUE(WriteFile("mem:/file", "x"));
    EXPECT_FALSE(Entry("mem:/file").CreateAsDir());
    EXPECT_FALSE(Entry("mem:/file").CreateAsFile());
    EXPECT_FALSE(deep.CreateAsFile());
    EXPECT_TRUE(Entry("mem:/other").CreateAsFile());
    EXPECT_TRUE(Entry("mem:/other").IsFile());
}

TEST_F(MemoryFileSystemTest, KeysIgnoreLetterCaseAndSurroundingSlashes)
{
    ASSERT_TRUE(WriteFile("mem:/Folder/Data.bin", "content"));
    EXPECT_EQ(ReadFile("mem://folder/data.BIN/"), "content");
    EXPECT_EQ(Entry("mem:/FOLDER/DATA.BIN").Size(), 7u);
}

TEST_F(MemoryFileSystemTest, OpeningForReadingNeedsAFileThatIsNotBeingWritten)
{
    FileSystemEntry missing = Entry("mem:/missing");
    FileAccessor reader;
    EXPECT_FALSE(reader.Open(missing, kReadPermission, kNormalBehavior));
    EXPECT_TRUE(reader.Close());
    for (FilePermission permission : {kWritePermission, kReadWritePermission})
    {
        FileSystemEntry entry = Entry(permission == kWritePermission ? "mem:/new-w" : "mem:/new-rw");
        FileAccessor file;
        EXPECT_TRUE(file.Open(entry, permission, kNormalBehavior)) << permission;
    }

    ASSERT_TRUE(WriteFile("mem:/file", "abc"));
    FileSystemEntry entry = Entry("mem:/file");
    FileAccessor writer;
    ASSERT_TRUE(writer.Open(entry, kAppendPermission, kNormalBehavior));
    EXPECT_TRUE(entry.IsLocked());
    EXPECT_EQ(writer.Position(), 3u);
    FileAccessor blocked;
    EXPECT_FALSE(blocked.Open(entry, kReadPermission, kNormalBehavior));
    ASSERT_TRUE(writer.Close());
    EXPECT_FALSE(entry.IsLocked());
    EXPECT_EQ(ReadFile("mem:/file"), "abc");

    // Readers do not keep a writer out.
    FileAccessor open;
    ASSERT_TRUE(open.Open(entry, kReadPermission, kNormalBehavior));
    EXPECT_TRUE(WriteFile("mem:/file", "new"));
    char read[3] = {};
    uint64_t actual = 0;
    EXPECT_TRUE(open.Read(0, 3, read, &actual, kFileReadNoFlags));
    EXPECT_EQ(std::string(read, 3), "new");
}

TEST_F(MemoryFileSystemTest, ACopySharesItsSourceUntilItIsWritten)
{
    ASSERT_TRUE(Entry("mem:/dir").CreateAsDir());
    ASSERT_TRUE(WriteFile("mem:/source", "original"));
    FileSystemEntry source = Entry("mem:/source");
    FileSystemEntry missing = Entry("mem:/missing");
    FileSystemEntry dir = Entry("mem:/dir");
    FileSystemEntry copy = Entry("mem:/copy");
    EXPECT_FALSE(memory.Copy(missing, copy));
    EXPECT_FALSE(memory.Copy(dir, copy));
    {
        FileAccessor writer;
        ASSERT_TRUE(writer.Open(source, kReadWritePermission, kNormalBehavior));
        EXPECT_FALSE(memory.Copy(source, copy));
    }
    ASSERT_TRUE(memory.Copy(source, copy));
    EXPECT_EQ(memory.GetFileRefCount("mem:/source"), 2);
    EXPECT_EQ(ReadFile("mem:/copy"), "original");
    ASSERT_TRUE(WriteFile("mem:/copy", "changed"));
    EXPECT_EQ(ReadFile("mem:/source"), "original");
    EXPECT_EQ(ReadFile("mem:/copy"), "changed");
    EXPECT_EQ(memory.GetFileRefCount("mem:/source"), 1);

    FileSystemEntry empty = Entry("mem:/empty");
    ASSERT_TRUE(empty.CreateAsFile());
    EXPECT_TRUE(memory.Copy(empty, copy));
    EXPECT_EQ(ReadFile("mem:/copy"), "");
}

TEST_F(MemoryFileSystemTest, AFolderWithNodesBelowItIsDeletedOnlyRecursively)
{
    ASSERT_TRUE(Entry("mem:/dir").CreateAsDir());
    ASSERT_TRUE(WriteFile("mem:/dir/a", "a"));
    ASSERT_TRUE(WriteFile("mem:/dir-x", "sibling"));
    ASSERT_TRUE(Entry("mem:/empty").CreateAsDir());
    FileSystemEntry dir = Entry("mem:/dir");
    EXPECT_FALSE(Entry("mem:/missing").Delete(false));
    EXPECT_FALSE(Entry("mem:/").Delete(true));
    EXPECT_TRUE(Entry("mem:/empty").Delete(false));
    EXPECT_FALSE(dir.Delete(false));
    EXPECT_TRUE(dir.Delete(true));
    EXPECT_FALSE(Entry("mem:/dir/a").Exists());
    EXPECT_EQ(ReadFile("mem:/dir-x"), "sibling");

    // A name that only begins like the folder does not keep it from a plain delete.
    ASSERT_TRUE(Entry("mem:/lone").CreateAsDir());
    ASSERT_TRUE(WriteFile("mem:/lone-file", "x"));
    EXPECT_TRUE(Entry("mem:/lone").Delete(false));
    EXPECT_TRUE(Entry("mem:/lone-file").Exists());
}

TEST_F(MemoryFileSystemTest, AMovedFolderTakesEverythingBelowIt)
{
    ASSERT_TRUE(Entry("mem:/From").CreateAsDir());
    ASSERT_TRUE(WriteFile("mem:/From/Inner/File", "moved"));
    ASSERT_TRUE(Entry("mem:/From/Inner").CreateAsDir());
    ASSERT_TRUE(Entry("mem:/From").SetFlags(kFileFlagHidden, kFileFlagHidden));
    FileSystemEntry from = Entry("mem:/From");
    FileSystemEntry into = Entry("mem:/From/Inner/Deeper");
    EXPECT_FALSE(memory.AtomicMove(from, into));
    FileSystemEntry to = Entry("mem:/To");
    ASSERT_TRUE(memory.AtomicMove(from, to));
    EXPECT_FALSE(from.Exists());
    EXPECT_FALSE(Entry("mem:/From/Inner/File").Exists());
    EXPECT_EQ(ReadFile("mem:/To/Inner/File"), "moved");
    FileSystemEntry moved = Entry("mem:/To");
    EXPECT_TRUE(memory.IsHidden(moved));
    EXPECT_EQ(Listed(memory, "mem:/To", true), (std::vector<std::string>{"mem:/To/Inner", "mem:/To/Inner/File"}));

    FileSystemEntry existingDir = Entry("mem:/To/Inner");
    FileSystemEntry file = Entry("mem:/To/Inner/File");
    EXPECT_FALSE(memory.AtomicMove(file, existingDir));
}

TEST_F(MemoryFileSystemTest, TheHiddenFlagIsSetAndCleared)
{
    EXPECT_FALSE(Entry("mem:/missing").SetFlags(kFileFlagHidden, kFileFlagHidden));
    ASSERT_TRUE(WriteFile("mem:/file", "x"));
    FileSystemEntry file = Entry("mem:/file");
    ASSERT_TRUE(file.SetFlags(kFileFlagHidden, kFileFlagHidden));
    EXPECT_TRUE(memory.IsHidden(file));
    ASSERT_TRUE(file.SetFlags(kFileFlagHidden, 0));
    EXPECT_FALSE(memory.IsHidden(file));
}

TEST_F(MemoryFileSystemTest, ListingsKeepTheWrittenCaseAndFilterByKindAndName)
{
    ASSERT_TRUE(Entry("mem:/Top").CreateAsDir());
    ASSERT_TRUE(WriteFile("mem:/Top/Readme.TXT", "x"));
    ASSERT_TRUE(WriteFile("mem:/Top/.hidden", "x"));
    ASSERT_TRUE(WriteFile("mem:/Top/Scratch.tmp", "x"));
    ASSERT_TRUE(Entry("mem:/Top/Sub").CreateAsDir());
    ASSERT_TRUE(WriteFile("mem:/Top/Sub/Deep.bin", "x"));
    ASSERT_TRUE(WriteFile("mem:/Top-sibling", "x"));

    EXPECT_EQ(Listed(memory, "mem:/top", false), (std::vector<std::string>{"mem:/Top/.hidden", "mem:/Top/Readme.TXT",
                                                                           "mem:/Top/Scratch.tmp", "mem:/Top/Sub"}));
    EXPECT_EQ(Listed(memory, "Top", true,
                     FileEnumerationFlag(kEnumerateSkipDirectories | kEnumerateSkipBlacklist | kEnumerateSkipTmp)),
              (std::vector<std::string>{"Top/Readme.TXT", "Top/Sub/Deep.bin"}));
    dynamic_block_array<FileEntryInfo, 32> out(kMemTempAlloc);
    EXPECT_FALSE(memory.Enumerate("mem:/absent", &out, true, nullptr, kEnumerateAll));
}
} // namespace
