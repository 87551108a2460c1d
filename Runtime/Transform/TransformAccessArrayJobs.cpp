#include "Runtime/Transform/TransformAccessArrayJobs.h"

#include "Runtime/Transform/TransformAccessArray.h"

namespace
{
void RunTransformAccessBlock(void* userData)
{
    const TransformAccessJobSchedule::Block& block = *static_cast<const TransformAccessJobSchedule::Block*>(userData);
    const TransformAccessJobSchedule& schedule = *block.schedule;
    for (uint32_t i = block.begin; i < block.end; ++i)
    {
        if (schedule.handles[i].hierarchy != nullptr)
            schedule.function(schedule.userData, schedule.handles[i]);
    }
}
} // namespace

void ScheduleTransformAccessJobs(TransformAccessArray& array, TransformAccessJobFunc* function, void* userData,
                                 TransformAccessJobSchedule& schedule)
{
    PrepareTransformAccessArray(array);
    schedule.function = function;
    schedule.userData = userData;
    schedule.handles = GetSortedTransformAccessPtr(array);
    const size_t blockCount = array.jobBlockCount;
    schedule.blocks.resize_uninitialized(blockCount);
    schedule.blockFences.resize_initialized(blockCount);
    dynamic_array<JobFence> dependencies(kMemTempAlloc);
    for (size_t b = 0; b < blockCount; ++b)
    {
        const BlockRange& range = array.jobBlockRanges[b];
        schedule.blocks[b] = {&schedule, uint32_t(range.startIndex), uint32_t(range.startIndex + range.rangeSize)};
        dependencies.clear();
        AddTransformJobDependencies(array, uint32_t(b), dependencies);
        JobFence& fence = schedule.blockFences[b];
        if (dependencies.empty())
            ScheduleJobInternal(fence, &RunTransformAccessBlock, &schedule.blocks[b]);
        else
            ScheduleJobMultipleDependsInternal(fence, &RunTransformAccessBlock, &schedule.blocks[b],
                                               dependencies.data(), int(dependencies.size()));
    }
    ScheduleJobMultipleDependsInternal(schedule.fence, nullptr, nullptr, schedule.blockFences.data(),
                                       int(blockCount));
    DidScheduleTransformJob(array, schedule.fence, schedule.blockFences.data());
}
