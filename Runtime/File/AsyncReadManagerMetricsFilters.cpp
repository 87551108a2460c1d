#include "Runtime/File/AsyncReadManagerMetricsFilters.h"

namespace
{
template <typename T, typename V>
bool Accepts(const dynamic_array<T>& accepted, V value)
{
    if (accepted.empty())
        return true;
    for (const T& entry : accepted)
    {
        if (entry == value)
            return true;
    }
    return false;
}
} // namespace

bool AsyncReadManagerMetricsFilters::CompareFiltersToMetric(const MetricsBase& metric) const
{
    return Accepts(typeIds, metric.assetTypeId) && Accepts(states, metric.state) &&
           Accepts(readTypes, metric.readType) && Accepts(priorityLevels, metric.priorityLevel) &&
           Accepts(subsystems, metric.subsystem);
}
