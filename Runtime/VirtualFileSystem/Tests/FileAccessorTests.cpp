// Reading and writing through an accessor, the statistics it keeps and the main-thread access report.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Testing/LogCapture.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

namespace
{
// The process-wide statistics are compared before and after each step.
struct StatsSnapshot
{
    uint64_t openCalls, successfulOpens, closeCalls, successfulCloses, readCalls, writeCalls, seekCalls, zeroSeeks,
        bytesRead, bytesWritten;

    static StatsSnapshot Take()
    {
        const FileStats& s = FileAccessor::ms_Stats;
        return {s.openCalls,  s.successfulOpens, s.closeCalls, s.successfulCloses, s.readCalls,
                s.writeCalls, s.seekCalls,       s.zeroSeeks,  s.bytesRead,        s.bytesWritten};
    }
    StatsSnapshot operator-(const StatsSnapshot& o) const
    {
        return {openCalls - o.openCalls,   successfulOpens - o.successfulOpens,
                closeCalls - o.closeCalls, successfulCloses - o.successfulCloses,
                readCalls - o.readCalls,   writeCalls - o.writeCalls,
                seekCalls - o.seekCalls,   zeroSeeks - o.zeroSeeks,
                bytesRead - o.bytesRead,   bytesWritten - o.bytesWritten};
    }
};

class FileAccessorTest : public FileSystemTest
{
protected:
    void TearDown() override
    {
        FileAccessor::ms_Stats.recordZeroSeeks = false;
        FileAccessor::ms_MainThreadRestrictionMode = kThreadIORestrictionNone;
    }
};

TEST_F(FileAccessorTest, WritesAndReadsBackAtPositions)
{
    const std::string path = temp.Path("data");
    FileAccessor writer;
    ASSERT_TRUE(writer.Open(path.c_str(), kWritePermission, kNormalBehavior));
    uint64_t count = 0;
    EXPECT_TRUE(writer.Write(10, "0123456789", &count));
    EXPECT_EQ(count, 10u);
    EXPECT_TRUE(writer.Write(4, 2, "ab", &count));
    EXPECT_EQ(writer.Position(), 6u);
    EXPECT_EQ(writer.Size(), 10u);
    EXPECT_TRUE(writer.Close());
    EXPECT_EQ(ReadRawFile(path), "0123ab6789");

    FileAccessor reader;
    ASSERT_TRUE(reader.Open(path.c_str(), kReadPermission, kNormalBehavior));
    char buffer[16] = {};
    EXPECT_TRUE(reader.Read(7, 8, buffer, &count, kFileReadNoFlags));
    EXPECT_EQ(std::string(buffer, count), "789");
    EXPECT_EQ(reader.Position(), 10u);
    // The end of the file is a failed read of nothing.
    EXPECT_FALSE(reader.Read(1, buffer, &count, kFileReadNoFlags));
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(reader.Write(1, "x", &count));
}

TEST_F(FileAccessorTest, PermissionsCreateTruncateAndAppend)
{
    const std::string path = temp.Path("file");
    uint64_t count = 0;
    {
        FileAccessor file;
        ASSERT_TRUE(file.Open(path.c_str(), kReadWritePermission, kNormalBehavior));
        EXPECT_TRUE(file.Write(3, "abc", &count));
    }
    {
        FileAccessor file;
        ASSERT_TRUE(file.Open(path.c_str(), kAppendPermission, kNormalBehavior));
        EXPECT_EQ(file.Position(), 3u);
        EXPECT_TRUE(file.Write(2, "de", &count));
    }
    EXPECT_EQ(ReadRawFile(path), "abcde");
    {
        FileAccessor file;
        ASSERT_TRUE(file.Open(path.c_str(), kReadWritePermission, kNormalBehavior));
        EXPECT_TRUE(file.Write(1, "X", &count));
    }
    EXPECT_EQ(ReadRawFile(path), "Xbcde");
    {
        FileAccessor file;
        ASSERT_TRUE(file.Open(path.c_str(), kWritePermission, kNormalBehavior));
    }
    EXPECT_EQ(ReadRawFile(path), "");
}

TEST_F(FileAccessorTest, AReadAtAPositionThatCannotBeReachedReadsNothing)
{
    const std::string path = temp.Path("data");
    WriteRawFile(path, "content");
    FileAccessor file;
    ASSERT_TRUE(file.Open(path.c_str(), kReadPermission, kNormalBehavior));
    char buffer[8] = {};
    uint64_t count = 99;
    EXPECT_FALSE(file.Read(VFS::FileSize(1) << 63, 4, buffer, &count, kFileReadNoFlags));
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(file.Position(), 0u);
    EXPECT_FALSE(file.Write(VFS::FileSize(1) << 63, 1, "x", &count));
}

TEST_F(FileAccessorTest, CountsOpensReadsWritesAndCloses)
{
    const std::string path = temp.Path("data");
    StatsSnapshot before = StatsSnapshot::Take();
    {
        FileAccessor file;
        ASSERT_TRUE(file.Open(path.c_str(), kReadWritePermission, kNormalBehavior));
        uint64_t count = 0;
        file.Write(5, "hello", &count);
        char buffer[8];
        file.Read(0, 8, buffer, &count, kFileReadNoFlags);
        // A zero-length read is a call of 0 bytes.
        file.Read(0, buffer, &count, kFileReadNoFlags);
        EXPECT_TRUE(file.Close());
        EXPECT_TRUE(file.Close());
    }
    StatsSnapshot delta = StatsSnapshot::Take() - before;
    EXPECT_EQ(delta.openCalls, 1u);
    EXPECT_EQ(delta.successfulOpens, 1u);
    EXPECT_EQ(delta.writeCalls, 1u);
    EXPECT_EQ(delta.bytesWritten, 5u);
    EXPECT_EQ(delta.readCalls, 2u);
    EXPECT_EQ(delta.bytesRead, 5u);
    EXPECT_EQ(delta.closeCalls, 1u);
    EXPECT_EQ(delta.successfulCloses, 1u);

    before = StatsSnapshot::Take();
    {
        FileAccessor missing;
        EXPECT_FALSE(missing.Open(temp.Path("missing").c_str(), kReadPermission, kNormalBehavior));
        EXPECT_TRUE(missing.Close());
        FileAccessor never;
        EXPECT_TRUE(never.Close());
    }
    delta = StatsSnapshot::Take() - before;
    EXPECT_EQ(delta.openCalls, 1u);
    EXPECT_EQ(delta.successfulOpens, 0u);
    EXPECT_EQ(delta.closeCalls, 0u);
}

TEST_F(FileAccessorTest, OpeningAgainClosesTheFileOpenedBefore)
{
    WriteRawFile(temp.Path("a"), "a");
    WriteRawFile(temp.Path("b"), "b");
    const StatsSnapshot before = StatsSnapshot::Take();
    FileAccessor file;
    ASSERT_TRUE(file.Open(temp.Path("a").c_str(), kReadPermission, kNormalBehavior));
    ASSERT_TRUE(file.Open(temp.Path("b").c_str(), kReadPermission, kNormalBehavior));
    const StatsSnapshot delta = StatsSnapshot::Take() - before;
    EXPECT_EQ(delta.successfulOpens, 2u);
    EXPECT_EQ(delta.successfulCloses, 1u);
    char c = 0;
    uint64_t count = 0;
    EXPECT_TRUE(file.Read(1, &c, &count, kFileReadNoFlags));
    EXPECT_EQ(c, 'b');
}

TEST_F(FileAccessorTest, ZeroSeeksAreCountedOnlyWhileRecordingIsOn)
{
    const std::string path = temp.Path("data");
    WriteRawFile(path, std::string(100, 'x'));
    FileAccessor file;
    ASSERT_TRUE(file.Open(path.c_str(), kReadPermission, kNormalBehavior));
    ASSERT_TRUE(file.Seek(10, kBeginning));

    StatsSnapshot before = StatsSnapshot::Take();
    EXPECT_TRUE(file.Seek(10, kBeginning));
    EXPECT_TRUE(file.Seek(0, kCurrent));
    StatsSnapshot delta = StatsSnapshot::Take() - before;
    EXPECT_EQ(delta.seekCalls, 2u);
    EXPECT_EQ(delta.zeroSeeks, 0u);

    FileAccessor::ms_Stats.recordZeroSeeks = true;
    const struct
    {
        VFS::FileOffset offset;
        FileOrigin origin;
        bool zeroSeek;
    } cases[] = {
        {10, kBeginning, true},  {0, kCurrent, true},  {-90, kEnding, true},
        {11, kBeginning, false}, {1, kCurrent, false}, {0, kEnding, false},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(file.Seek(10, kBeginning));
        before = StatsSnapshot::Take();
        EXPECT_TRUE(file.Seek(c.offset, c.origin));
        delta = StatsSnapshot::Take() - before;
        EXPECT_EQ(delta.seekCalls, 1u);
        EXPECT_EQ(delta.zeroSeeks, c.zeroSeek ? 1u : 0u) << "offset " << c.offset << " origin " << c.origin;
    }

    // Without a file behind the accessor the seek is counted but not examined.
    FileAccessor closed;
    before = StatsSnapshot::Take();
    EXPECT_FALSE(closed.Seek(0, kCurrent));
    delta = StatsSnapshot::Take() - before;
    EXPECT_EQ(delta.seekCalls, 1u);
    EXPECT_EQ(delta.zeroSeeks, 0u);
}

TEST_F(FileAccessorTest, MainThreadAccessIsReportedButNotRefused)
{
    const std::string path = temp.Path("data");
    const std::string message = "File access of file '" + path + "' was performed on the main thread.";
    FileAccessor::ms_MainThreadRestrictionMode = kThreadIORestrictionErrorOnMainThread;
    LogCapture log;
    log.Expect(LogType_Error, message);
    {
        FileAccessor file;
        ASSERT_TRUE(file.Open(path.c_str(), kWritePermission, kNormalBehavior));
        uint64_t count = 0;
        EXPECT_TRUE(file.Write(2, "ok", &count));
        EXPECT_TRUE(file.Seek(0, kBeginning));
        EXPECT_TRUE(file.Close());
    }
    EXPECT_EQ(ReadRawFile(path), "ok");
    // Open, write, seek and the counted close.
    EXPECT_EQ(log.Count(LogType_Error), 4u);

    FileAccessor::ms_MainThreadRestrictionMode = kThreadIORestrictionNone;
    log.Clear();
    FileAccessor quiet;
    EXPECT_TRUE(quiet.Open(path.c_str(), kReadPermission, kNormalBehavior));
    EXPECT_EQ(log.Count(LogType_Error), 0u);
}
} // namespace
