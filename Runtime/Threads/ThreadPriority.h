#pragma once
// Scheduling priority of an engine thread, 0 (lowest) to 5 (highest).
#include <cstdint>

enum ThreadPriority : int32_t
{
    kLowestPriority = 0,
    kBelowNormalPriority = 1,
    kNormalPriority = 2,
    kAboveNormalPriority = 3,
    kHighPriority = 4,
    kHighestPriority = 5,
};
