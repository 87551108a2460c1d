#pragma once
// Collects jobs for the main queue and hands them to the workers together. With the "job-batching"
// boot option off (the default) every job is scheduled when it is added. With it on, each job is
// prepared in the queue's batch ring, depending on the dispatcher's previous job as well as on its
// own dependency (which starts that previous job), and the batch is scheduled on KickJobs, on
// destruction, or when the pending work reaches the kick threshold.
//
// A dispatcher belongs to one thread at a time.
#include "Runtime/Jobs/JobFence.h"

class JobBatchDispatcher
{
public:
    static constexpr int kNeverKick = -1;
    static constexpr int kKickAtActiveWorkerCount = -2;

    // Threshold in jobs (indices for indexed jobs): kNeverKick, or kKickAtActiveWorkerCount for the
    // main queue's active worker count (at least 1). The priority is not used.
    explicit JobBatchDispatcher(JobPriority priority = kNormalJobPriority,
                                int kickThreshold = kKickAtActiveWorkerCount);
    ~JobBatchDispatcher();
    JobBatchDispatcher(const JobBatchDispatcher&) = delete;
    JobBatchDispatcher& operator=(const JobBatchDispatcher&) = delete;

    // Schedules the batch and kicks the core.
    void KickJobs();

    // Both first wait for the fence when it is set. A batched indexed job uses blocks of one index
    // and no prepare function, whatever is passed.
    void ScheduleJobDependsInternal(JobFence& fence, JobFunc* function, void* userData, const JobFence& dependency);
    void ScheduleJobForEachInternal(JobFence& fence, JobForEachFunc* function, void* userData, unsigned count,
                                    JobFunc* completion, const JobsCallbackFunctions* callbacks,
                                    const JobFence& dependency, unsigned batchSize = 1,
                                    WorkStealingRange* range = nullptr);

    // Records `group` as the batch's newest job, stores its fence, and kicks at the threshold.
    void HandleJobKickInternal(JobQueue& queue, JobFence& fence, JobGroup* group, int amount);

private:
    friend void CleanupBatchedJobs();

    JobGroup* m_FirstGroup = nullptr;
    JobGroup* m_LastGroup = nullptr;
    int m_KickThreshold;
    int m_PendingCount = 0;
};
