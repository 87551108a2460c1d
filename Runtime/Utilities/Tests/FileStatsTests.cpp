// The file counters themselves: construction, seeks without a file and the reset.
#include <cstdint>

#include <gtest/gtest.h>

#include "Runtime/Utilities/FileStats.h"

namespace
{
TEST(FileStats, ConstructionClearsTheSwitchAndEveryCounter)
{
    FileStats stats;
    EXPECT_FALSE(stats.recordZeroSeeks.load());
    EXPECT_EQ(stats.openCalls.load() + stats.closeCalls.load() + stats.readCalls.load() + stats.writeCalls.load() +
                  stats.seekCalls.load() + stats.zeroSeeks.load() + stats.successfulOpens.load() +
                  stats.successfulCloses.load() + stats.bytesRead.load() + stats.bytesWritten.load(),
              0u);
}

// Zero seeks of open files are covered with the file accessor, which they query.
TEST(FileStats, ASeekWithoutAnAccessorIsCountedButNotExamined)
{
    FileStats stats;
    stats.recordZeroSeeks = true;
    stats.RecordSeek(0, kCurrent, nullptr);
    EXPECT_EQ(stats.seekCalls.load(), 1u);
    EXPECT_EQ(stats.zeroSeeks.load(), 0u);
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
