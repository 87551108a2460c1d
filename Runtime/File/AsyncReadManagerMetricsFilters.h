#pragma once
// Which recorded reads a query or summary looks at. Each array names the values one field may have;
// an empty array accepts every value. A record passes when every non-empty array holds its value, so
// several values of one kind widen the match and several kinds narrow it.
#include <cstdint>

#include "Runtime/File/AssetContext.h"
#include "Runtime/File/AsyncReadCommand.h"
#include "Runtime/File/AsyncReadManagerRequestMetric.h"
#include "Runtime/Utilities/DynamicArray.h"

struct AsyncReadManagerMetricsFilters
{
    bool CompareFiltersToMetric(const MetricsBase& metric) const;

    dynamic_array<uint64_t> typeIds{kMemDynamicArray};
    dynamic_array<ProcessingState> states{kMemDynamicArray};
    dynamic_array<FileReadType> readTypes{kMemDynamicArray};
    dynamic_array<AsyncReadCommand::Priority> priorityLevels{kMemDynamicArray};
    dynamic_array<AssetSubsystem> subsystems{kMemDynamicArray};
};
