#include "Runtime/File/AsyncReadManagerSummaryMetrics.h"

#include "Runtime/File/AsyncReadSamples.h"
#include "Runtime/File/SummaryMetricsIntermediate.h"
#include "Runtime/Profiler/ProfilerSampling.h"

void AsyncReadManagerSummaryMetrics::CalculateSummaryMetrics(const dynamic_array<AsyncReadManagerRequestMetric>& records,
                                                             const AsyncReadManagerMetricsFilters* filters, float now)
{
    *this = AsyncReadManagerSummaryMetrics();
    if (records.empty())
        return;
    ProfilerMarkerScope sample(gAsyncReadMetricsSummary);
    SummaryMetricsIntermediate intermediate(now);
    for (const AsyncReadManagerRequestMetric& record : records)
        intermediate.AddToSummary(record, filters);
    intermediate.FinalizeMetrics(this);
}
