#pragma once
// Fences: the handles of scheduled work on the main job queue, and the free functions with which
// every subsystem schedules jobs into fences and waits for them. A fence names one job, or a job
// that stands for several; once that job has completed its record is reused under a new version,
// so an old fence reads as done and never names the later job.
//
// Scheduling into a fence that is still set first waits for its job (running other jobs) and
// clears it. Waiting runs other jobs meanwhile unless the mode forbids it. A fence must not be
// scheduled into by two threads at once.
#include "Runtime/Jobs/Internal/JobQueue.h"

typedef JobGroupID JobFence;

// Accepted by the scheduling functions; the core does not use it.
enum JobPriority : int32_t
{
    kNormalJobPriority = 0,
    kHighJobPriority = 1,
};

enum WorkStealMode : int32_t
{
    kWorkStealModeSteal = 0,   // the waiting thread runs other jobs
    kWorkStealModeNoSteal = 1, // it runs only the awaited job, when it can claim it
};

void ScheduleJobInternal(JobFence& fence, JobFunc* function, void* userData, JobPriority priority = kNormalJobPriority);
void ScheduleJobWithoutFence(JobFunc* function, void* userData, JobPriority priority = kNormalJobPriority);
void ScheduleJobDependsInternal(JobFence& fence, JobFunc* function, void* userData, const JobFence& dependency,
                                JobPriority priority = kNormalJobPriority);
// After all `count` fences; a null function gives a job without work.
void ScheduleJobMultipleDependsInternal(JobFence& fence, JobFunc* function, void* userData,
                                        const JobFence* dependencies, int count);
// `function` runs once per index in blocks of `batchSize` indices (with a caller-supplied range, once
// per participant); `completion`, when set, once after the last index.
void ScheduleJobForEachInternal(JobFence& fence, JobForEachFunc* function, void* userData, unsigned count,
                                JobFunc* completion, JobPriority priority = kNormalJobPriority, unsigned batchSize = 1,
                                WorkStealingRange* range = nullptr);
void ScheduleJobForEachDependsInternal(JobFence& fence, JobForEachFunc* function, void* userData, unsigned count,
                                       const JobFence& dependency, JobFunc* completion,
                                       JobPriority priority = kNormalJobPriority, unsigned batchSize = 1,
                                       WorkStealingRange* range = nullptr);
// `count` different jobs run concurrently as one job; with no jobs the fence keeps its value.
void ScheduleDifferentJobsConcurrent(JobFence& fence, const JobQueue::Job* jobs, int count,
                                     JobPriority priority = kNormalJobPriority);
void ScheduleDifferentJobsConcurrentDepends(JobFence& fence, const JobQueue::Job* jobs, int count,
                                            const JobFence& dependency, JobPriority priority = kNormalJobPriority);

// Waits for the fence, then clears it.
void CompleteFenceInternal(JobFence& fence, WorkStealMode mode = kWorkStealModeSteal);
// Waits; the fence keeps its value.
void SyncFenceNoClear(const JobFence& fence);
// Waits for all `count` fences; they keep their values.
void SyncFences(const JobFence* fences, int count);
void SyncFencesNoWorkSteal(const JobFence* fences, int count);
// True without a main queue, for a cleared fence, and once the fence's job has completed.
bool IsFenceDone(const JobFence& fence);
void ClearFenceWithoutSync(JobFence& fence);

// A fence that completes only through CompleteManualJobFence, which clears it and is true when the
// fence completed.
JobFence CreateManualJobFence();
bool CompleteManualJobFence(JobFence& fence);
