#include "Runtime/Jobs/MultiDependencyJob.h"

#include "Runtime/Jobs/JobBatchDispatcher.h"

namespace
{
bool AllTheSame(const JobFence* fences, int count)
{
    for (int i = 1; i < count; ++i)
    {
        if (fences[i].handle != fences[0].handle)
            return false;
    }
    return true;
}

// The combined fence when no job is needed for it.
bool CombineWithoutJob(JobFence& fence, const JobFence* fences, int count)
{
    if (count <= 0)
    {
        ClearFenceWithoutSync(fence);
        return true;
    }
    if (AllTheSame(fences, count))
    {
        fence = fences[0];
        return true;
    }
    return false;
}
} // namespace

void ScheduleMultiDependencyJob(JobFence& fence, const JobFence* fences, int count, const MemLabelId& label)
{
    if (CombineWithoutJob(fence, fences, count))
        return;
    fence = GetJobQueue()->ScheduleJobMultipleDependencies(nullptr, nullptr, fences, count, label);
}

void ScheduleMultiDependencyJobInternal(JobFence& fence, JobBatchDispatcher& dispatcher, JobFunc* function,
                                        void* userData, const JobFence* fences, int count, const MemLabelId& label)
{
    JobFence combined;
    if (!CombineWithoutJob(combined, fences, count))
    {
        dispatcher.KickJobs();
        fence = GetJobQueue()->ScheduleJobMultipleDependencies(function, userData, fences, count, label);
        return;
    }
    if (function == nullptr)
    {
        fence = combined;
        return;
    }
    dispatcher.ScheduleJobDependsInternal(fence, function, userData, combined);
}
