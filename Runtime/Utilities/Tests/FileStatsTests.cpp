// Seek statistics and the reset of the file counters.
#include <cstdint>

#include <gtest/gtest.h>

#include "Runtime/Utilities/FileStats.h"

namespace
{
// The two queries the statistics make of an open file.
struct OpenFile
{
    int64_t position;
    int64_t size;
    int64_t Position() const { return position; }
    int64_t Size() const { return size; }
};

TEST(FileStats, ConstructionClearsTheSwitchAndEveryCounter)
{
    FileStats stats;
    EXPECT_FALSE(stats.recordZeroSeeks.load());
    EXPECT_EQ(stats.openCalls.load() + stats.closeCalls.load() + stats.readCalls.load() + stats.writeCalls.load() +
                  stats.seekCalls.load() + stats.zeroSeeks.load() + stats.successfulOpens.load() +
                  stats.successfulCloses.load() + stats.bytesRead.load() + stats.bytesWritten.load(),
              0u);
}

TEST(FileStats, SeeksAreCountedButNotExaminedWhileRecordingIsOff)
{
    FileStats stats;
    const OpenFile file{10, 100};
    stats.RecordSeek(10, kBeginning, &file);
    stats.RecordSeek(0, kCurrent, &file);
    EXPECT_EQ(stats.seekCalls.load(), 2u);
    EXPECT_EQ(stats.zeroSeeks.load(), 0u);
}

TEST(FileStats, ZeroSeeksAreSeeksThatLeaveThePosition)
{
    struct Case
    {
        int64_t offset;
        int32_t origin;
        bool withFile;
        bool zeroSeek;
    };
    const Case cases[] = {
        {10, kBeginning, true, true}, {11, kBeginning, true, false}, {0, kCurrent, true, true},
        {1, kCurrent, true, false},   {-90, kEnding, true, true},    {0, kEnding, true, false},
        {10, 0, true, false},         {10, 4, true, false},          {10, kBeginning, false, false},
        {0, kCurrent, false, false},
    };
    const OpenFile file{10, 100};
    for (const Case& c : cases)
    {
        FileStats stats;
        stats.recordZeroSeeks = true;
        stats.RecordSeek(c.offset, static_cast<FileOrigin>(c.origin), c.withFile ? &file : nullptr);
        EXPECT_EQ(stats.seekCalls.load(), 1u);
        EXPECT_EQ(stats.zeroSeeks.load(), c.zeroSeek ? 1u : 0u)
            << "offset " << c.offset << " origin " << c.origin << " file " << c.withFile;
    }
}

TEST(FileStats, ResetClearsTheCountersAndKeepsTheSwitch)
{
    FileStats stats;
    stats.recordZeroSeeks = true;
    stats.openCalls = 3;
    stats.bytesRead = 4096;
    stats.zeroSeeks = 2;
    stats.Reset();
    EXPECT_TRUE(stats.recordZeroSeeks.load());
    EXPECT_EQ(stats.openCalls.load(), 0u);
    EXPECT_EQ(stats.bytesRead.load(), 0u);
    EXPECT_EQ(stats.zeroSeeks.load(), 0u);
}
} // namespace
