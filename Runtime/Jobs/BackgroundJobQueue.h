#pragma once
// The background job queue: a second job queue for long, low-priority work (loading,
// decompression, file work) that must not hold the main queue's workers; its workers run at the
// lowest thread priority. It also carries the main-thread jobs: callbacks that any thread posts and
// that the main thread runs, in posting order, when the player loop calls ExecuteMainThreadJobs.
#include "Runtime/Allocator/MemLabel.h"
#include "Runtime/Jobs/JobFence.h"

class AtomicQueue;
class AtomicStack;
class PriorityMutableBackgroundJob;

class BackgroundJobQueue
{
public:
    // A fence of this queue's jobs: the same two fields as a main-queue fence.
    typedef JobGroupID JobFence;

    // The workers come from the "background-job-worker-count" boot option; a negative count is logged
    // and the default of 16 used.
    explicit BackgroundJobQueue(const MemLabelId& label);
    // Finishes every job; main-thread jobs still queued are dropped without running.
    ~BackgroundJobQueue();
    BackgroundJobQueue(const BackgroundJobQueue&) = delete;
    BackgroundJobQueue& operator=(const BackgroundJobQueue&) = delete;

    JobFence ScheduleJobInternal(JobFunc* function, void* userData, const JobFence& dependency,
                                 JobPriority priority = kNormalJobPriority);
    JobFence SchedulePriorityMutableJob(PriorityMutableBackgroundJob& job, const JobFence& dependency,
                                        JobPriority priority = kNormalJobPriority);
    bool IsFenceCompleted(const JobFence& fence);

    // Any thread.
    void ScheduleMainThreadJobInternal(JobFunc* function, void* userData);
    // Main thread: runs every queued main-thread job, also those posted meanwhile.
    void ExecuteMainThreadJobs();

    bool DidScheduleJobs() const;
    int GetWorkerThreadCount();
    int GetReadyWorkerThreadsCount();
    int GetMaximumThreadCount();

    JobQueue& GetJobQueue() { return *m_Queue; }

private:
    JobQueue* m_Queue;
    AtomicQueue* m_MainThreadJobs;
    AtomicStack* m_FreeMainThreadJobs;
    MemLabelId m_Label;
};

void CreateBackgroundJobQueue();
void DestroyBackgroundJobQueue();
BackgroundJobQueue* GetBackgroundJobQueue();
