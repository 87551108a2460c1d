// Summaries of recorded reads: averages, maxima and counts by state, filters, and what never counts.
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/File/AsyncReadManagerMetricsFilters.h"
#include "Runtime/File/AsyncReadManagerSummaryMetrics.h"

namespace
{
typedef dynamic_array<AsyncReadManagerRequestMetric> SummaryRecords;

struct SummaryRecordValues
{
    ProcessingState state;
    uint64_t size;
    double requestTime;
    double timeInQueue;
    double totalTime;
    uint64_t bytesRead = 0;
    AssetSubsystem subsystem = kAssetSubsystemOther;
};

SummaryRecords MakeSummaryRecords(const std::vector<SummaryRecordValues>& rows)
{
    SummaryRecords records(kMemTempAlloc);
    for (const SummaryRecordValues& row : rows)
    {
        AsyncReadManagerRequestMetric& record = records.emplace_back();
        record.state = row.state;
        record.sizeBytes = row.size;
        record.requestTime = row.requestTime;
        record.timeInQueue = row.timeInQueue;
        record.totalTime = row.totalTime;
        record.currentBytesRead = row.bytesRead;
        record.subsystem = row.subsystem;
    }
    return records;
}

AsyncReadManagerSummaryMetrics Summarize(const std::vector<SummaryRecordValues>& rows, float now = 0.0f,
                                         const AsyncReadManagerMetricsFilters* filters = nullptr)
{
    AsyncReadManagerSummaryMetrics summary;
    // Left over from an earlier summary: every value is replaced.
    summary.totalBytesRead = 99;
    summary.numberOfFailedRequests = 99;
    summary.CalculateSummaryMetrics(MakeSummaryRecords(rows), filters, now);
    return summary;
}

bool IsAllZero(const AsyncReadManagerSummaryMetrics& summary)
{
    const AsyncReadManagerSummaryMetrics zero;
    return memcmp(&summary, &zero, sizeof(zero)) == 0;
}

TEST(AsyncReadManagerSummaryMetrics, AveragesThreeCompletedReads)
{
    const AsyncReadManagerSummaryMetrics summary = Summarize({
        {kProcessingStateCompleted, 128, 0, 10, 12},
        {kProcessingStateCompleted, 256, 0, 10, 14},
        {kProcessingStateCompleted, 384, 0, 10, 16},
    });
    EXPECT_EQ(summary.totalBytesRead, 768u);
    EXPECT_FLOAT_EQ(summary.averageReadSize, 256.0f);
    // Each read took 2, 4 and 6 microseconds.
    EXPECT_FLOAT_EQ(summary.averageBandwidth, 64.0f);
    EXPECT_FLOAT_EQ(summary.averageReadTime, 4.0f);
    EXPECT_FLOAT_EQ(summary.averageThroughput, (128.0f / 12 + 256.0f / 14 + 384.0f / 16) / 3);
    EXPECT_FLOAT_EQ(summary.averageWaitTime, 10.0f);
    EXPECT_FLOAT_EQ(summary.averageTotalRequestTime, 14.0f);
    EXPECT_FLOAT_EQ(summary.longestWaitTime, 10.0f);
    EXPECT_FLOAT_EQ(summary.longestReadTime, 6.0f);
    EXPECT_EQ(summary.numberOfCompletedRequests, 3);
    EXPECT_EQ(summary.totalNumberOfRequests, 3);
    EXPECT_EQ(summary.numberOfCompletedRequestsWithZeroReadTime, 0);
}

TEST(AsyncReadManagerSummaryMetrics, CountsEachStateItsOwnWay)
{
    const AsyncReadManagerSummaryMetrics summary = Summarize(
        {
            {kProcessingStateInQueue, 1000, 0, 3, 3},
            // Still reading at 30: 20 microseconds of reading so far.
            {kProcessingStateReading, 1000, 0, 10, 0, 50},
            {kProcessingStateFailed, 100, 0, 2, 12},
            {kProcessingStateCompleted, 10, 0, 5, 5},
        },
        30.0f);
    EXPECT_EQ(summary.numberOfWaitingRequests, 1);
    EXPECT_EQ(summary.numberOfInProgressRequests, 1);
    EXPECT_EQ(summary.numberOfFailedRequests, 1);
    EXPECT_EQ(summary.numberOfCompletedRequests, 1);
    EXPECT_EQ(summary.numberOfCompletedRequestsWithZeroReadTime, 1);
    EXPECT_EQ(summary.totalNumberOfRequests, 4);
    // The reading one counts what arrived so far, the others their size; queued reads count none.
    EXPECT_EQ(summary.totalBytesRead, 160u);
    EXPECT_FLOAT_EQ(summary.averageReadSize, 160.0f / 3);
    // Only the reading one has a rate.
    EXPECT_FLOAT_EQ(summary.averageBandwidth, 50.0f / 20);
    EXPECT_FLOAT_EQ(summary.averageThroughput, 50.0f / 30);
    EXPECT_FLOAT_EQ(summary.averageReadTime, 20.0f);
    EXPECT_FLOAT_EQ(summary.longestReadTime, 10.0f);
    EXPECT_FLOAT_EQ(summary.longestWaitTime, 10.0f);
    EXPECT_FLOAT_EQ(summary.averageWaitTime, (3.0f + 10 + 2 + 5) / 4);
    EXPECT_FLOAT_EQ(summary.averageTotalRequestTime, (3.0f + 0 + 12 + 5) / 4);
}

TEST(AsyncReadManagerSummaryMetrics, NoRecordsCanceledOnesAndDefaultOnesSumToZero)
{
    const std::vector<std::vector<SummaryRecordValues>> cases = {
        {},
        {{kProcessingStateCanceled, 512, 1, 4, 9}},
        {{kProcessingStateNone, 512, 1, 4, 9}},
    };
    for (const std::vector<SummaryRecordValues>& rows : cases)
    {
        SCOPED_TRACE(rows.size());
        EXPECT_TRUE(IsAllZero(Summarize(rows, 100.0f)));
    }
}

TEST(AsyncReadManagerSummaryMetrics, OnlyRecordsThatPassTheFiltersCount)
{
    AsyncReadManagerMetricsFilters filters;
    filters.subsystems.push_back(kAssetSubsystemAudio);
    const AsyncReadManagerSummaryMetrics summary = Summarize(
        {
            {kProcessingStateCompleted, 100, 0, 1, 3, 0, kAssetSubsystemAudio},
            {kProcessingStateCompleted, 900, 0, 1, 2, 0, kAssetSubsystemMesh},
        },
        0.0f, &filters);
    EXPECT_EQ(summary.totalNumberOfRequests, 1);
    EXPECT_EQ(summary.totalBytesRead, 100u);
    EXPECT_FLOAT_EQ(summary.averageBandwidth, 50.0f);
}

// The current time is a 32-bit float: for a read that began a moment ago it may equal or precede
// the read's start, which must not give an endless or negative rate.
TEST(AsyncReadManagerSummaryMetrics, AReadThatHasNotTakenTimeYetHasNoRate)
{
    for (float now : {1000.0f, 999.0f})
    {
        SCOPED_TRACE(now);
        const AsyncReadManagerSummaryMetrics summary =
            Summarize({{kProcessingStateReading, 64, 1000, 0, 0, 32}}, now);
        EXPECT_EQ(summary.numberOfInProgressRequests, 1);
        EXPECT_EQ(summary.numberOfCompletedRequestsWithZeroReadTime, 1);
        EXPECT_EQ(summary.averageBandwidth, 0.0f);
        EXPECT_EQ(summary.averageThroughput, 0.0f);
        EXPECT_EQ(summary.averageReadTime, 0.0f);
        EXPECT_EQ(summary.totalBytesRead, 32u);
    }
}

// Summed as 32-bit floats, a byte beyond 16 MiB would be lost.
TEST(AsyncReadManagerSummaryMetrics, TotalBytesAreExact)
{
    const AsyncReadManagerSummaryMetrics summary = Summarize({
        {kProcessingStateCompleted, 16777216, 0, 0, 1},
        {kProcessingStateCompleted, 1, 0, 0, 1},
    });
    EXPECT_EQ(summary.totalBytesRead, 16777217u);
}
} // namespace
