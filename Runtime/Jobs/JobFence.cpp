#include "Runtime/Jobs/JobFence.h"

namespace
{
JobQueue& MainQueue()
{
    return *GetJobQueue();
}

// A fence is never overwritten while it may still name running work.
void CompleteIfSet(JobFence& fence)
{
    if (fence.handle != 0)
        CompleteFenceInternal(fence, kWorkStealModeSteal);
}

JobQueue::JobQueuePriority QueuePriority(JobPriority priority)
{
    return static_cast<JobQueue::JobQueuePriority>(priority);
}

void SyncFencesWithMode(const JobFence* fences, int count, JobQueue::JobQueueWorkStealMode mode)
{
    if (count <= 0)
        return;
    const JobFence combined =
        MainQueue().ScheduleJobMultipleDependencies(nullptr, nullptr, fences, count, kMemTempJobAlloc);
    MainQueue().WaitForJobGroupID(combined, mode);
}
} // namespace

void ScheduleJobInternal(JobFence& fence, JobFunc* function, void* userData, JobPriority priority)
{
    ScheduleJobDependsInternal(fence, function, userData, JobFence(), priority);
}

void ScheduleJobWithoutFence(JobFunc* function, void* userData, JobPriority priority)
{
    MainQueue().ScheduleJob(function, userData, JobFence(), QueuePriority(priority));
}

void ScheduleJobDependsInternal(JobFence& fence, JobFunc* function, void* userData, const JobFence& dependency,
                                JobPriority priority)
{
    CompleteIfSet(fence);
    fence = MainQueue().ScheduleJob(function, userData, dependency, QueuePriority(priority));
}

void ScheduleJobMultipleDependsInternal(JobFence& fence, JobFunc* function, void* userData,
                                        const JobFence* dependencies, int count)
{
    CompleteIfSet(fence);
    fence = MainQueue().ScheduleJobMultipleDependencies(function, userData, dependencies, count, kMemTempJobAlloc);
}

void ScheduleJobForEachInternal(JobFence& fence, JobForEachFunc* function, void* userData, unsigned count,
                                JobFunc* completion, JobPriority priority, unsigned batchSize, WorkStealingRange* range)
{
    ScheduleJobForEachDependsInternal(fence, function, userData, count, JobFence(), completion, priority, batchSize,
                                      range);
}

void ScheduleJobForEachDependsInternal(JobFence& fence, JobForEachFunc* function, void* userData, unsigned count,
                                       const JobFence& dependency, JobFunc* completion, JobPriority priority,
                                       unsigned batchSize, WorkStealingRange* range)
{
    CompleteIfSet(fence);
    fence = MainQueue().ScheduleJobsForEach(function, userData, count, completion, dependency, QueuePriority(priority),
                                            nullptr, batchSize, range);
}

void ScheduleDifferentJobsConcurrent(JobFence& fence, const JobQueue::Job* jobs, int count, JobPriority priority)
{
    ScheduleDifferentJobsConcurrentDepends(fence, jobs, count, JobFence(), priority);
}

void ScheduleDifferentJobsConcurrentDepends(JobFence& fence, const JobQueue::Job* jobs, int count,
                                            const JobFence& dependency, JobPriority priority)
{
    if (count <= 0)
        return;
    CompleteIfSet(fence);
    fence = MainQueue().ScheduleJobsConcurrentDepends(jobs, count, dependency, QueuePriority(priority));
}

void CompleteFenceInternal(JobFence& fence, WorkStealMode mode)
{
    MainQueue().WaitForJobGroupID(fence, mode == kWorkStealModeSteal ? JobQueue::kWorkStealJobs
                                                                     : JobQueue::kWaitWithoutWorkSteal);
    ClearFenceWithoutSync(fence);
}

void SyncFenceNoClear(const JobFence& fence)
{
    MainQueue().WaitForJobGroupID(fence, JobQueue::kWorkStealJobs);
}

void SyncFences(const JobFence* fences, int count)
{
    SyncFencesWithMode(fences, count, JobQueue::kWorkStealJobs);
}

void SyncFencesNoWorkSteal(const JobFence* fences, int count)
{
    SyncFencesWithMode(fences, count, JobQueue::kWaitWithoutWorkSteal);
}

bool IsFenceDone(const JobFence& fence)
{
    if (!JobQueueCreated() || fence.handle == 0)
        return true;
    return MainQueue().HasJobGroupIDCompleted(fence);
}

void ClearFenceWithoutSync(JobFence& fence)
{
    JobQueue::ClearHandle(fence);
}

JobFence CreateManualJobFence()
{
    return MainQueue().CreateManualJobFenceGroup();
}

bool CompleteManualJobFence(JobFence& fence)
{
    const bool completed = MainQueue().CompleteManualJobFenceGroup(fence);
    if (completed)
        ClearFenceWithoutSync(fence);
    return completed;
}
