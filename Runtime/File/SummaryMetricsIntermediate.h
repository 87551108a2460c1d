#pragma once
// The running sums and counts of a read-metrics summary: records are added one by one, then the
// averages are formed once. Times and their sums are 32-bit floats, as the summary reports them; the
// bytes are summed exactly.
#include <cstdint>

struct AsyncReadManagerMetricsFilters;
struct AsyncReadManagerSummaryMetrics;
struct MetricsBase;

class SummaryMetricsIntermediate
{
public:
    // `now`: the current time, for reads still in progress.
    explicit SummaryMetricsIntermediate(float now) : m_Now(now) {}

    // Counts the record unless the filters (when given) reject it. Canceled records count nowhere.
    void AddToSummary(const MetricsBase& metric, const AsyncReadManagerMetricsFilters* filters);
    void FinalizeMetrics(AsyncReadManagerSummaryMetrics* summary) const;

private:
    void AddReading(const MetricsBase& metric);
    void AddCompleted(const MetricsBase& metric);
    void AddFailed(const MetricsBase& metric);

    float m_Now;
    float m_Bandwidths = 0.0f;
    float m_Throughputs = 0.0f;
    float m_ReadTimes = 0.0f;
    float m_WaitTimes = 0.0f;
    float m_TotalTimes = 0.0f;
    float m_LongestWait = 0.0f;
    float m_LongestRead = 0.0f;
    uint64_t m_Bytes = 0;
    int32_t m_InQueue = 0;
    int32_t m_Reading = 0;
    int32_t m_Completed = 0;
    int32_t m_Failed = 0;
    int32_t m_ZeroReadTime = 0;
    int32_t m_Counted = 0;
};
