// A memory file's permissions, reads at and past the end, and where its seeks may go.
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFile.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/Tests/MemoryFileSystemTestSupport.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

namespace
{
TEST(MemoryFile, ReadsAndWritesNeedTheirPermission)
{
    const struct
    {
        FilePermission permission;
        bool reads, writes;
    } cases[] = {
        {kReadPermission, true, false},
        {kWritePermission, false, true},
        {kReadWritePermission, true, true},
        {kAppendPermission, false, true},
    };
    for (const auto& c : cases)
    {
        MemoryFile file(kMemFile, nullptr, c.permission);
        uint64_t actual = 0;
        char byte = 'x';
        EXPECT_EQ(file.Write(0, 1, &byte, actual), c.writes) << c.permission;
        EXPECT_EQ(file.Read(0, 0, &byte, actual, kFileReadNoFlags), c.reads) << c.permission;
        EXPECT_EQ(file.SetLength(0), c.writes) << c.permission;
    }
}

TEST(MemoryFile, ReadingAtTheEndGivesNothingAndBeyondItFails)
{
    MemoryFile file(kMemFile, nullptr, kReadWritePermission);
    uint64_t actual = 0;
    ASSERT_TRUE(file.Write(4, "abcd", actual));
    char buffer[8] = {};
    EXPECT_TRUE(file.Read(2, 8, buffer, actual, kFileReadNoFlags));
    EXPECT_EQ(actual, 2u);
    EXPECT_EQ(file.Position(), 4u);
    EXPECT_TRUE(file.Read(4, 1, buffer, actual, kFileReadNoFlags));
    EXPECT_EQ(actual, 0u);
    EXPECT_FALSE(file.Read(5, 1, buffer, actual, kFileReadNoFlags));
    EXPECT_EQ(file.Position(), 4u);
}

TEST(MemoryFile, SeeksStayBetweenTheStartAndTheEnd)
{
    constexpr VFS::FileOffset kMin = std::numeric_limits<VFS::FileOffset>::min();
    constexpr VFS::FileOffset kMax = std::numeric_limits<VFS::FileOffset>::max();
    const std::vector<SeekCase> cases = {
        {7, kBeginning, true, 7},
        {10, kBeginning, true, 10},
        {11, kBeginning, false, 4},
        {-1, kBeginning, false, 4},
        {3, kCurrent, true, 7},
        {-4, kCurrent, true, 0},
        // Below the start is refused, however far.
        {-5, kCurrent, false, 4},
        {kMin, kCurrent, false, 4},
        {kMax, kCurrent, false, 4},
        // From the end a positive offset moves back.
        {3, kEnding, true, 7},
        {0, kEnding, true, 10},
        {-1, kEnding, false, 4},
        {11, kEnding, false, 4},
        {kMin, kEnding, false, 4},
        {0, FileOrigin(0), false, 4},
    };
    ExpectSeeks(cases, 4,
                []
                {
                    auto file = std::make_unique<MemoryFile>(kMemFile, nullptr, kReadWritePermission);
                    uint64_t actual = 0;
                    file->Write(0, 10, "0123456789", actual);
                    return file;
                });
}

TEST(MemoryFile, ABufferBecomesAFileThatAnAccessorReads)
{
    char bytes[] = "archive header";
    FileSystemEntry entry = MemoryFile::CreateFileSystemEntry(kMemFile, kReadPermission, bytes, 14, false);
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open(entry, kReadPermission, kNormalBehavior));
    EXPECT_EQ(accessor.Size(), 14u);
    std::string read(7, '\0');
    uint64_t actual = 0;
    ASSERT_TRUE(accessor.Read(8, 6, read.data(), &actual, kFileReadNoFlags));
    read.resize(size_t(actual));
    EXPECT_EQ(read, "header");
    EXPECT_FALSE(accessor.Write(0, 1, "x", &actual));
    EXPECT_TRUE(accessor.Close());
}
} // namespace
