// The read manager's steps, driven by hand, as the engine's read metrics record them: how each kind
// of command ends, batches, and the bytes the local file system reports.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/File/AsyncReadManagerMetrics.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/File/Tests/AsyncReadTestSupport.h"

namespace
{
typedef AsyncReadCommand Command;

class AsyncReadMetricsRecordingTest : public ManualReadManagerTest
{
protected:
    AsyncReadMetricsRecordingTest()
    {
        InitializeAsyncReadManagerMetrics();
        metrics = GetAsyncReadManagerMetrics();
        metrics->StartCollecting();
        manager.InitializeMetrics(*metrics);
    }
    // The manager, driven by hand, reports nothing while it is destroyed.
    ~AsyncReadMetricsRecordingTest() override { ShutdownAsyncReadManagerMetrics(); }

    AsyncReadManagerMetrics::Records PerformAndCollect(Command& command)
    {
        manager.Request(&command);
        RunAll();
        return metrics->GetMetrics(true);
    }

    AsyncReadManagerMetrics* metrics = nullptr;
};

TEST_F(AsyncReadMetricsRecordingTest, EveryWayACommandEndsIsRecorded)
{
    const core::string kilobyte = MakeFile("kilobyte", 1024);
    const std::string missing = temp.Path("missing");
    log.Expect(LogType_Error, "Could not open file " + missing + " for read");
    char buffer[1024];
    const struct
    {
        const char* name;
        Command::CommandType type;
        core::string path;
        uint64_t size;
        bool cancel;
        uint64_t handle;
        ProcessingState state;
        uint64_t bytesRead;
    } cases[] = {
        {"complete", Command::kReadFile, kilobyte, 512, false, 0, kProcessingStateCompleted, 512},
        {"truncated", Command::kReadFile, kilobyte, 1024, false, 0, kProcessingStateCompleted, 1000},
        {"missing file", Command::kReadFile, EnginePath(missing), 16, false, 0, kProcessingStateFailed, 0},
        {"unknown handle", Command::kReadFile, core::string(), 16, false, 77, kProcessingStateFailed, 0},
        {"canceled", Command::kReadFile, kilobyte, 16, true, 0, kProcessingStateCanceled, 0},
        {"file information", Command::kFileInfo, kilobyte, 0, false, 0, kProcessingStateCompleted, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Command command(c.type);
        command.path = c.path;
        command.buffer = buffer;
        command.offset = c.size == 1024 ? 24 : 0;
        command.size = c.size;
        command.fileHandleId = c.handle;
        command.cancelRequested = c.cancel;
        const AsyncReadManagerMetrics::Records records = PerformAndCollect(command);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].state, c.state);
        EXPECT_EQ(records[0].readType, kFileReadTypeAsync);
        EXPECT_EQ(records[0].currentBytesRead, c.bytesRead);
        EXPECT_EQ(records[0].command, nullptr);
    }
    EXPECT_EQ(metrics->GetTotalSizeNonASRMReadsBytes(false), 0u);
}

TEST_F(AsyncReadMetricsRecordingTest, EachReadOfABatchIsRecordedWithWhatArrived)
{
    char a[100], b[200], c[300];
    ReadCommand reads[] = {{a, 0, 100}, {b, 100, 200}, {c, 900, 300}};
    ReadCommandArray batch = {reads, 3};
    Command command;
    command.path = MakeFile("kilobyte", 1024);
    command.readCommands = &batch;
    manager.Request(&command);
    RunAll();
    const AsyncReadManagerSummaryMetrics summary = metrics->GetCurrentSummaryMetrics(false);
    EXPECT_EQ(summary.numberOfCompletedRequests, 3);
    EXPECT_EQ(summary.totalNumberOfRequests, 3);
    const AsyncReadManagerMetrics::Records records = metrics->GetMetrics(false);
    ASSERT_EQ(records.size(), 3u);
    const uint64_t arrived[] = {100, 200, 124};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(records[i].indexInBatch, i);
        EXPECT_EQ(records[i].batchReadCount, 3);
        EXPECT_EQ(records[i].state, kProcessingStateCompleted);
        EXPECT_EQ(records[i].currentBytesRead, arrived[i]);
    }
}

TEST_F(AsyncReadMetricsRecordingTest, AMalformedBatchLeavesNoRecord)
{
    ReadCommandArray batch = {nullptr, 2};
    Command command;
    command.path = MakeFile("kilobyte", 1024);
    command.readCommands = &batch;
    EXPECT_TRUE(PerformAndCollect(command).empty());
    EXPECT_EQ(command.GetStatus(), Command::kStatusFailed);
}

TEST_F(AsyncReadMetricsRecordingTest, LocalReadsOutsideTheManagerAreCountedApart)
{
    const core::string path = MakeFile("kilobyte", 1024);
    char buffer[300];
    ASSERT_TRUE(ReadFromFile(path, buffer, 0, sizeof(buffer)));
    EXPECT_EQ(metrics->GetTotalSizeNonASRMReadsBytes(false), 300u);
    EXPECT_EQ(metrics->GetTotalSizeNonASRMReadsBytes(true), 300u);
    EXPECT_EQ(metrics->GetTotalSizeNonASRMReadsBytes(false), 0u);
    metrics->StopCollecting();
    ASSERT_TRUE(ReadFromFile(path, buffer, 0, sizeof(buffer)));
    EXPECT_EQ(metrics->GetTotalSizeNonASRMReadsBytes(false), 0u);
}
} // namespace
