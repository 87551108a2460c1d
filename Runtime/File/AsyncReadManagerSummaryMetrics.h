#pragma once
// Averages, maxima and counts over recorded reads. Script code reads the 100 bytes by layout: the
// fields between the reported ones stay 0. Times are microseconds; bandwidth and throughput are bytes
// per microsecond of reading and of total time.
#include <cstddef>
#include <cstdint>

#include "Runtime/File/AsyncReadManagerRequestMetric.h"
#include "Runtime/Utilities/DynamicArray.h"

struct AsyncReadManagerMetricsFilters;

#pragma pack(push, 4)
struct AsyncReadManagerSummaryMetrics
{
    // Replaces every value by the summary of the records that pass the filters (all without
    // filters); `now` is the current time, for reads still in progress.
    void CalculateSummaryMetrics(const dynamic_array<AsyncReadManagerRequestMetric>& records,
                                 const AsyncReadManagerMetricsFilters* filters, float now);

    uint64_t totalBytesRead = 0;
    float averageBandwidth = 0.0f;
    float averageReadSize = 0.0f;
    float averageWaitTime = 0.0f;
    float averageReadTime = 0.0f;
    float averageTotalRequestTime = 0.0f;
    float averageThroughput = 0.0f;
    float longestWaitTime = 0.0f;
    float longestReadTime = 0.0f;
    uint8_t unreported40[24] = {};
    int32_t numberOfInProgressRequests = 0;
    int32_t numberOfCompletedRequests = 0;
    int32_t numberOfFailedRequests = 0;
    int32_t numberOfWaitingRequests = 0;
    int32_t unreported80 = 0;
    int32_t totalNumberOfRequests = 0;
    // Also reads in progress whose read time is not above 0 yet; both are left out of the averages
    // of bandwidth, throughput and read time.
    int32_t numberOfCompletedRequestsWithZeroReadTime = 0;
    uint8_t unreported92[8] = {};
};
#pragma pack(pop)

static_assert(sizeof(AsyncReadManagerSummaryMetrics) == 100);
static_assert(offsetof(AsyncReadManagerSummaryMetrics, averageBandwidth) == 8);
static_assert(offsetof(AsyncReadManagerSummaryMetrics, longestReadTime) == 36);
static_assert(offsetof(AsyncReadManagerSummaryMetrics, numberOfInProgressRequests) == 64);
static_assert(offsetof(AsyncReadManagerSummaryMetrics, numberOfWaitingRequests) == 76);
static_assert(offsetof(AsyncReadManagerSummaryMetrics, totalNumberOfRequests) == 84);
static_assert(offsetof(AsyncReadManagerSummaryMetrics, numberOfCompletedRequestsWithZeroReadTime) == 88);
