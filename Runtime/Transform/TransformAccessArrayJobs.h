#pragma once
// Scheduling a job that writes the transforms of a TransformAccessArray: the array is prepared,
// each job block runs as one job after the fences of its own hierarchies only, and the change
// dispatch learns which hierarchies each block may write. Main thread.
#include <cstdint>

#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Utilities/DynamicArray.h"

struct TransformAccessArray;

// Runs on a worker once per live handle of a block; dead handles are skipped.
typedef void TransformAccessJobFunc(void* userData, TransformAccess access);

// What the jobs read while they run; it must stay in place until `fence` completed.
struct TransformAccessJobSchedule
{
    struct Block
    {
        TransformAccessJobSchedule* schedule;
        uint32_t begin;
        uint32_t end;
    };

    TransformAccessJobSchedule() : blocks(kMemDefault), blockFences(kMemDefault) {}

    TransformAccessJobFunc* function = nullptr;
    void* userData = nullptr;
    const TransformAccess* handles = nullptr;
    dynamic_array<Block> blocks;
    dynamic_array<JobFence> blockFences;
    JobFence fence;
};

// Schedules `function` over every live handle of the array; `schedule.fence` completes after all
// blocks.
void ScheduleTransformAccessJobs(TransformAccessArray& array, TransformAccessJobFunc* function, void* userData,
                                 TransformAccessJobSchedule& schedule);
