// The File class: opening with and without retries, positioned reads and writes, seeking and locks.
#include <string>

#include <gtest/gtest.h>

#include "Runtime/File/File.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

namespace
{
class FileTest : public FileSystemTest
{
};

TEST_F(FileTest, WritesReadsAndFollowsThePosition)
{
    const std::string path = temp.Path("data");
    File file;
    ASSERT_TRUE(file.Open(path.c_str(), kReadWritePermission));
    EXPECT_TRUE(file.IsValid());
    EXPECT_TRUE(file.Write("hello", 5));
    EXPECT_TRUE(file.Write(" world", 6));
    EXPECT_TRUE(file.Write(0, "J", 1));
    EXPECT_EQ(file.GetFileLength(), 11u);

    char buffer[16] = {};
    // Continues after the last write.
    EXPECT_EQ(file.Read(buffer, 4), 4u);
    EXPECT_EQ(std::string(buffer, 4), "ello");
    EXPECT_EQ(file.Read(6, buffer, 16), 5u);
    EXPECT_EQ(std::string(buffer, 5), "world");
    EXPECT_EQ(file.Read(buffer, 1), 0u);

    ASSERT_TRUE(file.Seek(-5, kEnding));
    EXPECT_EQ(file.Read(buffer, 3), 3u);
    EXPECT_EQ(std::string(buffer, 3), "wor");
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file.IsValid());
    EXPECT_EQ(ReadRawFile(path), "Jello world");
}

TEST_F(FileTest, AFailedOpenLeavesTheFileClosed)
{
    File file;
    WriteRawFile(temp.Path("present"), "x");
    ASSERT_TRUE(file.Open(temp.Path("present").c_str(), kReadPermission));
    EXPECT_FALSE(file.Open(temp.Path("missing").c_str(), kReadPermission));
    EXPECT_FALSE(file.IsValid());
    char c;
    EXPECT_EQ(file.Read(0, &c, 1), 0u);
    EXPECT_FALSE(file.Write("x", 1));
    EXPECT_FALSE(file.Seek(0, kBeginning));
    EXPECT_EQ(file.GetFileLength(), 0u);
    EXPECT_TRUE(file.Close());
}

TEST_F(FileTest, TheRetryBehaviourTriesFiveTimes)
{
    const std::string missing = temp.Path("missing");
    const uint64_t before = FileAccessor::ms_Stats.openCalls;
    File file;
    EXPECT_FALSE(file.Open(missing.c_str(), kReadPermission, kNormalBehavior));
    EXPECT_EQ(FileAccessor::ms_Stats.openCalls - before, 1u);
    EXPECT_FALSE(file.Open(missing.c_str(), kReadPermission, kRetryOnOpenFail));
    EXPECT_EQ(FileAccessor::ms_Stats.openCalls - before, 6u);
}

TEST_F(FileTest, OpensAnEntryMadeAbsoluteAgainstTheCurrentDirectory)
{
    const core::string previous = GetFileSystem().SetCurrentDirectory(temp.Path().c_str());
    WriteRawFile(temp.Path("relative"), "rel");
    File file;
    EXPECT_TRUE(file.Open("relative", kReadPermission));
    char buffer[4] = {};
    EXPECT_EQ(file.Read(0, buffer, 3), 3u);
    EXPECT_EQ(std::string(buffer), "rel");
    file.Close();
    GetFileSystem().SetCurrentDirectory(previous);

    FileSystemEntry entry(temp.Path("relative"));
    EXPECT_TRUE(file.OpenFileSystemEntry(entry, kReadPermission, kNormalBehavior));
    EXPECT_EQ(entry.m_file, nullptr);
}

TEST_F(FileTest, ALockIsExclusiveAndEndsWithTheFile)
{
    const std::string path = temp.Path("__lock");
    File first;
    File second;
    ASSERT_TRUE(first.Open(path.c_str(), kWritePermission));
    ASSERT_TRUE(second.Open(path.c_str(), kWritePermission));
    EXPECT_TRUE(first.Lock(kExclusive, false));
    EXPECT_FALSE(second.Lock(kExclusive, false));
    EXPECT_TRUE(first.Lock(kNoLock, false));
    EXPECT_TRUE(second.Lock(kExclusive, false));
    // Closing without unlocking still gives the lock up.
    EXPECT_TRUE(second.Close());
    EXPECT_TRUE(first.Lock(kExclusive, false));
    EXPECT_TRUE(first.Close());
    EXPECT_FALSE(FileSystemEntry(path.c_str()).IsLocked());
}
} // namespace
