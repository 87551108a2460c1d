#include "Runtime/File/SummaryMetricsIntermediate.h"

#include <algorithm>

#include "Runtime/File/AsyncReadManagerMetricsFilters.h"
#include "Runtime/File/AsyncReadManagerRequestMetric.h"
#include "Runtime/File/AsyncReadManagerSummaryMetrics.h"

namespace
{
float AverageOver(float sum, int32_t count)
{
    return count > 0 ? sum / float(count) : 0.0f;
}
} // namespace

void SummaryMetricsIntermediate::AddToSummary(const MetricsBase& metric, const AsyncReadManagerMetricsFilters* filters)
{
    if (filters != nullptr && !filters->CompareFiltersToMetric(metric))
        return;
    switch (metric.state)
    {
        case kProcessingStateInQueue:
            ++m_InQueue;
            break;
        case kProcessingStateReading:
            AddReading(metric);
            break;
        case kProcessingStateCompleted:
            AddCompleted(metric);
            break;
        case kProcessingStateFailed:
            AddFailed(metric);
            break;
        default:
            return;
    }
    const float wait = float(metric.timeInQueue);
    m_LongestWait = std::max(m_LongestWait, wait);
    m_WaitTimes += wait;
    m_TotalTimes += float(metric.totalTime);
    ++m_Counted;
}

void SummaryMetricsIntermediate::AddReading(const MetricsBase& metric)
{
    const double elapsed = metric.totalTime > metric.timeInQueue ? metric.totalTime : m_Now - metric.requestTime;
    const float readTime = float(elapsed - metric.timeInQueue);
    const float bytes = float(metric.currentBytesRead);
    m_Bytes += metric.currentBytesRead;
    ++m_Reading;
    // The current time is rounded to a 32-bit float and may lie before the read's start: such a read
    // has no rate yet.
    if (readTime <= 0.0f)
    {
        ++m_ZeroReadTime;
        return;
    }
    m_Bandwidths += bytes / readTime;
    m_Throughputs += bytes / float(elapsed);
    m_ReadTimes += readTime;
}

void SummaryMetricsIntermediate::AddCompleted(const MetricsBase& metric)
{
    const float readTime = float(metric.totalTime - metric.timeInQueue);
    m_ReadTimes += readTime;
    if (readTime > 0.0f)
    {
        m_Bandwidths += float(metric.sizeBytes) / readTime;
        m_Throughputs += float(metric.sizeBytes) / float(metric.totalTime);
    }
    else
    {
        ++m_ZeroReadTime;
    }
    m_Bytes += metric.sizeBytes;
    m_LongestRead = std::max(m_LongestRead, readTime);
    ++m_Completed;
}

void SummaryMetricsIntermediate::AddFailed(const MetricsBase& metric)
{
    m_Bytes += metric.sizeBytes;
    m_LongestRead = std::max(m_LongestRead, float(metric.totalTime - metric.timeInQueue));
    ++m_Failed;
}

void SummaryMetricsIntermediate::FinalizeMetrics(AsyncReadManagerSummaryMetrics* summary) const
{
    summary->numberOfInProgressRequests = m_Reading;
    summary->numberOfCompletedRequests = m_Completed;
    summary->numberOfFailedRequests = m_Failed;
    summary->numberOfWaitingRequests = m_InQueue;
    summary->totalNumberOfRequests = m_Counted;
    summary->numberOfCompletedRequestsWithZeroReadTime = m_ZeroReadTime;
    const int32_t timedReads = m_Completed + m_Reading - m_ZeroReadTime;
    const float factor = timedReads > 0 ? 1.0f / float(timedReads) : 0.0f;
    summary->averageBandwidth = m_Bandwidths * factor;
    summary->averageThroughput = m_Throughputs * factor;
    summary->averageReadTime = m_ReadTimes * factor;
    summary->averageReadSize = AverageOver(float(m_Bytes), m_Completed + m_Failed + m_Reading);
    summary->averageWaitTime = AverageOver(m_WaitTimes, m_Counted);
    summary->averageTotalRequestTime = AverageOver(m_TotalTimes, m_Counted);
    summary->totalBytesRead = m_Bytes;
    summary->longestWaitTime = m_LongestWait;
    summary->longestReadTime = m_LongestRead;
}
