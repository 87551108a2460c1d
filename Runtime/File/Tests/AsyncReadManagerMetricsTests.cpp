// The read metrics driven through their hooks, without a read manager: what a record holds, how it
// moves through its states, clearing, filters and the bytes of local reads.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/File/AsyncReadCommand.h"
#include "Runtime/File/AsyncReadManagerMetrics.h"
#include "Runtime/File/AsyncReadManagerMetricsFilters.h"

namespace
{
typedef AsyncReadCommand Command;
typedef AsyncReadManagerMetrics::Records Records;

class AsyncReadManagerMetricsTest : public ::testing::Test
{
protected:
    AsyncReadManagerMetricsTest() { metrics.StartCollecting(); }

    // A single read of `size` bytes at `offset` into the fixture's buffer.
    void PrepareSingleRead(Command& command, uint64_t offset, uint64_t size)
    {
        command.path = "Data/level0";
        command.buffer = buffer;
        command.offset = offset;
        command.size = size;
    }
    std::vector<ProcessingState> States()
    {
        std::vector<ProcessingState> states;
        for (const AsyncReadManagerRequestMetric& record : metrics.GetMetrics(false))
            states.push_back(record.state);
        return states;
    }

    char buffer[256] = {};
    AsyncReadManagerMetrics metrics{kMemFile};
};

TEST_F(AsyncReadManagerMetricsTest, NothingIsRecordedWhileNotCollecting)
{
    metrics.StopCollecting();
    Command command;
    PrepareSingleRead(command, 0, 16);
    metrics.AddRequest(&command, kFileReadTypeAsync, 0);
    // A read requested before collection started stays unrecorded.
    metrics.StartCollecting();
    metrics.UpdateRequestOnRead(&command, 0);
    metrics.UpdateRequestOnCompletion(&command, Command::kStatusComplete, 0);
    EXPECT_TRUE(metrics.GetMetrics(false).empty());
}

TEST_F(AsyncReadManagerMetricsTest, ARequestedReadIsInQueueWithItsTimesUpToNow)
{
    Command command;
    PrepareSingleRead(command, 16, 32);
    command.priority = Command::kPriorityHigh;
    command.assetContext.assetName = "Hero";
    command.assetContext.assetTypeId = -7;
    command.assetContext.subsystem = kAssetSubsystemTexture;
    metrics.AddRequest(&command, kFileReadTypeAsync, 0);
    const Records records = metrics.GetMetrics(false);
    ASSERT_EQ(records.size(), 1u);
    const AsyncReadManagerRequestMetric& record = records[0];
    EXPECT_EQ(record.offsetBytes, 16u);
    EXPECT_EQ(record.sizeBytes, 32u);
    EXPECT_EQ(record.assetTypeId, 0xFFFFFFFFFFFFFFF9u);
    EXPECT_EQ(record.batchReadCount, 0);
    EXPECT_EQ(record.indexInBatch, 0);
    EXPECT_FALSE(record.isBatchRead);
    EXPECT_EQ(record.state, kProcessingStateInQueue);
    EXPECT_EQ(record.readType, kFileReadTypeAsync);
    EXPECT_EQ(record.priorityLevel, 1);
    EXPECT_EQ(record.subsystem, kAssetSubsystemTexture);
    EXPECT_EQ(record.currentBytesRead, 0u);
    EXPECT_STREQ(record.assetName.c_str(), "Hero");
    EXPECT_STREQ(record.fileName.c_str(), "Data/level0");
    EXPECT_EQ(record.command, &command);
    EXPECT_EQ(record.buffer, buffer);
    EXPECT_EQ(record.lastReportTime, record.requestTime);
    EXPECT_GE(record.totalTime, 0.0);
    EXPECT_EQ(record.timeInQueue, record.totalTime);
    EXPECT_LE(record.requestTime + record.totalTime, metrics.GetCurrentTime() + 1.0);
}

TEST_F(AsyncReadManagerMetricsTest, AReadEndsCompletedFailedOrCanceled)
{
    const struct
    {
        const char* name;
        bool started;
        std::function<void(AsyncReadManagerMetrics&, Command&)> end;
        ProcessingState state;
    } cases[] = {
        {"complete", true, [](auto& m, Command& c) { m.UpdateRequestOnCompletion(&c, Command::kStatusComplete, 0); },
         kProcessingStateCompleted},
        {"truncated", true, [](auto& m, Command& c) { m.UpdateRequestOnCompletion(&c, Command::kStatusTruncated, 0); },
         kProcessingStateCompleted},
        {"failed", true, [](auto& m, Command& c) { m.UpdateRequestOnCompletion(&c, Command::kStatusFailed, 0); },
         kProcessingStateFailed},
        {"canceled in queue", false, [](auto& m, Command& c) { m.UpdateRequestOnCancel(&c); },
         kProcessingStateCanceled},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        AsyncReadManagerMetrics ending(kMemFile);
        ending.StartCollecting();
        Command command;
        PrepareSingleRead(command, 0, 8);
        command.status = Command::kStatusInProgress;
        ending.AddRequest(&command, kFileReadTypeAsync, 0);
        if (c.started)
            ending.UpdateRequestOnRead(&command, 0);
        c.end(ending, command);
        const Records records = ending.GetMetrics(false);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].state, c.state);
        EXPECT_EQ(records[0].command, nullptr);
        EXPECT_GE(records[0].totalTime, records[0].timeInQueue);
        // A read canceled while queued waited all its time.
        if (!c.started)
        {
            EXPECT_EQ(records[0].timeInQueue, records[0].totalTime);
        }
    }
}

TEST_F(AsyncReadManagerMetricsTest, EachReadOfABatchHasItsRecord)
{
    ReadCommand reads[] = {{buffer, 0, 10}, {buffer + 10, 100, 20}, {buffer + 30, 200, 30}};
    ReadCommandArray batch = {reads, 3};
    Command command;
    command.readCommands = &batch;
    for (int i = 0; i < 3; ++i)
        metrics.AddRequest(&command, kFileReadTypeAsync, i);
    // Reads the batch does not have are not recorded.
    metrics.AddRequest(&command, kFileReadTypeAsync, 3);
    metrics.AddRequest(&command, kFileReadTypeAsync, -1);
    const Records records = metrics.GetMetrics(false);
    ASSERT_EQ(records.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(records[i].indexInBatch, i);
        EXPECT_EQ(records[i].batchReadCount, 3);
        EXPECT_TRUE(records[i].isBatchRead);
        EXPECT_EQ(records[i].offsetBytes, reads[i].offset);
        EXPECT_EQ(records[i].sizeBytes, reads[i].size);
        EXPECT_EQ(records[i].buffer, reads[i].buffer);
    }
    // Each read is followed on its own.
    metrics.UpdateRequestOnRead(&command, 1);
    metrics.UpdateRequestOnCompletion(&command, Command::kStatusComplete, 1);
    EXPECT_EQ(States(), (std::vector<ProcessingState>{kProcessingStateInQueue, kProcessingStateCompleted,
                                                       kProcessingStateInQueue}));
    // Canceling the batch ends every read still tied to it.
    metrics.UpdateRequestOnCancel(&command);
    EXPECT_EQ(States(), (std::vector<ProcessingState>{kProcessingStateCanceled, kProcessingStateCompleted,
                                                       kProcessingStateCanceled}));
}

TEST_F(AsyncReadManagerMetricsTest, ABatchWithoutItsArrayIsNotRecorded)
{
    ReadCommandArray batch = {nullptr, 2};
    Command command;
    command.readCommands = &batch;
    metrics.AddRequest(&command, kFileReadTypeAsync, 0);
    metrics.AddRequest(&command, kFileReadTypeAsync, 1);
    EXPECT_TRUE(metrics.GetMetrics(false).empty());
}

TEST_F(AsyncReadManagerMetricsTest, ClearingDropsOnlyFinishedRecords)
{
    Command done, reading, queued;
    for (Command* command : {&done, &reading, &queued})
    {
        PrepareSingleRead(*command, 0, 4);
        metrics.AddRequest(command, kFileReadTypeAsync, 0);
    }
    metrics.UpdateRequestOnRead(&done, 0);
    metrics.UpdateRequestOnCompletion(&done, Command::kStatusComplete, 0);
    metrics.UpdateRequestOnRead(&reading, 0);
    EXPECT_EQ(metrics.GetMetrics(false).size(), 3u);
    EXPECT_EQ(metrics.GetMetrics(true).size(), 3u);
    EXPECT_EQ(States(), (std::vector<ProcessingState>{kProcessingStateReading, kProcessingStateInQueue}));
    metrics.ClearCompletedRequests();
    EXPECT_EQ(metrics.GetMetrics(false).size(), 2u);
}

TEST_F(AsyncReadManagerMetricsTest, FiltersWidenWithinAKindAndNarrowAcrossKinds)
{
    const struct
    {
        AssetSubsystem subsystem;
        bool started;
    } reads[] = {{kAssetSubsystemTexture, true}, {kAssetSubsystemAudio, false}, {kAssetSubsystemMesh, true}};
    Command commands[3];
    for (int i = 0; i < 3; ++i)
    {
        PrepareSingleRead(commands[i], 0, 4);
        commands[i].assetContext.subsystem = reads[i].subsystem;
        metrics.AddRequest(&commands[i], kFileReadTypeAsync, 0);
        if (reads[i].started)
            metrics.UpdateRequestOnRead(&commands[i], 0);
    }
    const struct
    {
        const char* name;
        std::vector<AssetSubsystem> subsystems;
        std::vector<ProcessingState> states;
        std::vector<AssetSubsystem> expected;
    } cases[] = {
        {"none", {}, {}, {kAssetSubsystemTexture, kAssetSubsystemAudio, kAssetSubsystemMesh}},
        {"two subsystems", {kAssetSubsystemTexture, kAssetSubsystemAudio}, {},
         {kAssetSubsystemTexture, kAssetSubsystemAudio}},
        {"subsystems and a state", {kAssetSubsystemTexture, kAssetSubsystemAudio}, {kProcessingStateReading},
         {kAssetSubsystemTexture}},
        {"no match", {kAssetSubsystemScripts}, {}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        AsyncReadManagerMetricsFilters filters;
        filters.subsystems.assign_range(c.subsystems.begin(), c.subsystems.end());
        filters.states.assign_range(c.states.begin(), c.states.end());
        std::vector<AssetSubsystem> found;
        for (const AsyncReadManagerRequestMetric& record : metrics.GetMetrics_Filtered(&filters, false))
            found.push_back(record.subsystem);
        EXPECT_EQ(found, c.expected);
        EXPECT_EQ(metrics.GetCurrentSummaryMetricsWithFilters(&filters, false).totalNumberOfRequests,
                  int32_t(c.expected.size()));
    }
}

TEST_F(AsyncReadManagerMetricsTest, LocalReadBytesGoToTheReadingRecordThatHoldsTheBuffer)
{
    Command reading, queued;
    PrepareSingleRead(reading, 0, 64);
    PrepareSingleRead(queued, 0, 64);
    queued.buffer = buffer + 128;
    metrics.AddRequest(&reading, kFileReadTypeAsync, 0);
    metrics.AddRequest(&queued, kFileReadTypeAsync, 0);
    metrics.UpdateRequestOnRead(&reading, 0);
    metrics.AddFileReadInfo(40, buffer);
    metrics.AddFileReadInfo(24, buffer + 40);
    // The end of the destination, a queued read's buffer and other memory are outside the reads.
    metrics.AddFileReadInfo(1, buffer + 64);
    metrics.AddFileReadInfo(2, buffer + 128);
    metrics.AddFileReadInfo(4, this);
    const Records records = metrics.GetMetrics(false);
    EXPECT_EQ(records[0].currentBytesRead, 64u);
    EXPECT_EQ(records[1].currentBytesRead, 0u);
    EXPECT_EQ(metrics.GetTotalSizeNonASRMReadsBytes(false), 7u);
    EXPECT_EQ(metrics.GetTotalSizeNonASRMReadsBytes(true), 7u);
    EXPECT_EQ(metrics.GetTotalSizeNonASRMReadsBytes(false), 0u);
    metrics.StopCollecting();
    metrics.AddFileReadInfo(5, this);
    EXPECT_EQ(metrics.GetTotalSizeNonASRMReadsBytes(false), 0u);
}

// A command that outlives a stop of collection must not leave its record in queue, where a later
// command at the same address would take it over.
TEST_F(AsyncReadManagerMetricsTest, ReadsRecordedBeforeAStopAreFollowedToTheirEnd)
{
    Command command;
    PrepareSingleRead(command, 0, 8);
    metrics.AddRequest(&command, kFileReadTypeAsync, 0);
    metrics.StopCollecting();
    metrics.UpdateRequestOnRead(&command, 0);
    metrics.UpdateRequestOnCompletion(&command, Command::kStatusComplete, 0);
    EXPECT_EQ(States(), std::vector<ProcessingState>{kProcessingStateCompleted});

    // The same command again, once collection has resumed, is a read of its own.
    metrics.StartCollecting();
    command.Reset(Command::kReadFile);
    PrepareSingleRead(command, 32, 8);
    metrics.AddRequest(&command, kFileReadTypeAsync, 0);
    metrics.UpdateRequestOnRead(&command, 0);
    const Records records = metrics.GetMetrics(false);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].state, kProcessingStateCompleted);
    EXPECT_EQ(records[1].state, kProcessingStateReading);
    EXPECT_EQ(records[1].offsetBytes, 32u);
}
} // namespace
