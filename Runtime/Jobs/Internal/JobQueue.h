#pragma once
// JobQueue: the engine's object over the scheduler core. It turns job functions and JobGroupIDs
// into core handles and adds what the core lacks: job batches that are prepared first and
// scheduled together, several different functions run as one job, manual fences, and thread and
// priority control. The process has one main queue (CreateJobQueue, GetJobQueue) and the
// background queue's own instance.
//
// After Shutdown a queue has no core any more: it takes no more calls but its destruction.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemLabel.h"
#include "Runtime/Jobs/Internal/ujob.h"
#include "Runtime/Threads/ThreadPriority.h"

class Thread;
struct WorkStealingRange;
template <typename T>
class ConcurrentFreeList;

typedef void JobFunc(void* userData);
typedef void JobForEachFunc(void* userData, unsigned index);

// Scheduled work: the core handle (0 when nothing is pending or the id was cleared) and whether it
// names a manual fence, which only CompleteManualJobFenceGroup completes.
struct JobGroupID
{
    ujob_handle_t handle = 0;
    uint32_t manual = 0;
};

// One slot of the queue's ring of prepared batch jobs.
struct JobGroup;

class JobQueue
{
public:
    // The core ignores priorities, flags and affinity; they are part of the interface only.
    enum JobQueuePriority : int32_t
    {
        kNormalJobQueuePriority = 0,
        kHighJobQueuePriority = 1,
    };
    enum JobQueueFlags : int32_t
    {
        kJobQueueFlagsNone = 0,
    };
    enum _ThreadAffinity : int32_t
    {
        kAnyThreadAffinity = -1,
    };
    enum ShutdownMode : int32_t
    {
        kShutdownWaitForJobs = 1,
        kShutdownWaitForJobsStealing = 2, // the finishing waits run jobs themselves
    };
    enum JobQueueWorkStealMode : int32_t
    {
        kWorkStealJobs = 0,
        kWaitWithoutWorkSteal = 1,
    };

    // One function of ScheduleJobsConcurrentDepends.
    struct Job
    {
        JobFunc* function;
        void* userData;
    };

    static constexpr uint32_t kJobGroupRingSize = 4096;

    // `reserved`, `flags`, `secondName` and `affinity` are not used.
    JobQueue(int workerCount, size_t tempAllocatorSize, int reserved, JobQueueFlags flags, const char* name,
             const char* secondName, ThreadPriority priority, _ThreadAffinity affinity);
    ~JobQueue();
    JobQueue(const JobQueue&) = delete;
    JobQueue& operator=(const JobQueue&) = delete;

    // Scheduling; an empty dependency counts as none. The priority is not used.
    JobGroupID ScheduleJob(JobFunc* function, void* userData, const JobGroupID& dependency,
                           JobQueuePriority priority = kNormalJobQueuePriority);
    // `function` runs once per index; the prepare function of `callbacks` (which may be null) when the
    // job is queued, `completion` (may be null) once after the last index.
    JobGroupID ScheduleJobsForEach(JobForEachFunc* function, void* userData, unsigned count, JobFunc* completion,
                                   const JobGroupID& dependency, JobQueuePriority priority,
                                   const JobsCallbackFunctions* callbacks, unsigned batchSize,
                                   WorkStealingRange* range);
    // After all `count` dependencies; without a function, a job without work. The label is not used.
    JobGroupID ScheduleJobMultipleDependencies(JobFunc* function, void* userData, const JobGroupID* dependencies,
                                               int count, MemLabelId label);
    // One job that runs jobs[i] for every i, all of them concurrently.
    JobGroupID ScheduleJobsConcurrentDepends(const Job* jobs, int count, const JobGroupID& dependency,
                                             JobQueuePriority priority = kNormalJobQueuePriority);

    // Batches: prepared jobs that start on ScheduleGroups, or when waited on or depended on. With a
    // group, the new job also depends on that group's job.
    JobGroup* CreateJobBatch(JobFunc* function, void* userData, const JobGroupID& dependency, JobGroup* group);
    JobGroup* CreateForEachJobBatch(JobForEachFunc* function, void* userData, unsigned count, JobFunc* completion,
                                    const JobGroupID& dependency, JobGroup* group, WorkStealingRange* range,
                                    const JobsCallbackFunctions* callbacks);
    // Schedules every batch job created since the previous call, from the workers; the arguments are
    // not used.
    void ScheduleGroups(JobGroup* first, JobGroup* last);
    JobGroupID GetJobGroupID(const JobGroup* group) const;

    // Waiting runs other jobs meanwhile unless the mode forbids it.
    void WaitForJobGroupID(const JobGroupID& id, JobQueueWorkStealMode mode);
    bool HasJobGroupIDCompleted(const JobGroupID& id);
    void CompleteAllJobs();
    // Runs at most one job on the caller; true when a job completed meanwhile.
    bool ExecuteOneJob();
    // Runs the ready jobs of the caller's lane when no worker is active.
    void KickJobs();

    // A fence that completes only through CompleteManualJobFenceGroup, which is true when it did.
    JobGroupID CreateManualJobFenceGroup();
    bool CompleteManualJobFenceGroup(const JobGroupID& id);

    int GetWorkerThreadCount();
    // Counts above the maximum become the maximum; a negative count is refused.
    void SetWorkerThreadCount(int count);
    int GetMaximumThreadCount();
    int GetPendingJobs();
    Thread* GetThread(int index);
    void SetThreadPriority(ThreadPriority priority);
    // The worker whose native handle is `threadId`; other threads are left alone.
    void SetThreadPriority(uint64_t threadId, ThreadPriority priority);
    bool DidScheduleJobs() const { return m_DidSchedule.load(std::memory_order_relaxed) != 0; }

    // Runs the shutdown callbacks, finishes every job and stops the workers; once only.
    void Shutdown(ShutdownMode mode);

    static void ClearHandle(JobGroupID& id) { id = JobGroupID(); }
    static bool IsHandleActive(const JobGroupID& id) { return id.handle != 0; }

private:
    struct UJobsConcurrentDependsJob;
    struct UJobScheduleGroupsJob;

    JobGroup* PrepareBatchSlot(uint32_t& slot);
    void FillBatchSlot(JobGroup* record, ujob_handle_t handle, const JobGroupID& dependency);

    static void ExecuteConcurrentJob(void* userData, unsigned index);
    static void CompleteConcurrentJobs(void* userData);
    static void ScheduleGroupJob(void* userData, unsigned index);
    static void CompleteGroupScheduling(void* userData);

    std::atomic<int32_t> m_DidSchedule{0};
    bool m_ShutDown = false;
    JobGroup* m_JobGroups;
    // Ring slots handed out; the filled count when ScheduleGroups last ran; slots whose job is prepared.
    std::atomic<uint32_t> m_CreatedCount{0};
    std::atomic<uint32_t> m_ScheduledMark{0};
    std::atomic<uint32_t> m_FilledCount{0};
    ConcurrentFreeList<UJobsConcurrentDependsJob>* m_ConcurrentJobs;
    ConcurrentFreeList<UJobScheduleGroupsJob>* m_ScheduleGroupsJobs;
    ujob_control_t* m_Control;
};

// Work that must run whenever a job queue shuts down, before its last jobs finish and its workers
// stop. Declared as a static object (the list takes no lock); the callbacks run in declaration
// order.
class JobQueueShutdownCallback
{
public:
    explicit JobQueueShutdownCallback(void (*callback)());
    ~JobQueueShutdownCallback();
    JobQueueShutdownCallback(const JobQueueShutdownCallback&) = delete;
    JobQueueShutdownCallback& operator=(const JobQueueShutdownCallback&) = delete;

    static void InvokeAll();

private:
    void (*m_Callback)();
    JobQueueShutdownCallback* m_Next = nullptr;
};

// The worker count of a queue asked for `requested` workers on a device with `processorCount`
// processors: -1 is one per processor but one (1 below 3 processors); the result lies in 0..128, or
// 0..112 with batching.
int CalculateJobQueueWorkerCount(int requested, int processorCount, bool batching);

// The main queue, named `name`; `secondName` is not used.
void CreateJobQueue(const char* name, const char* secondName, int workerCount, bool batching);
void DestroyJobQueue();
bool JobQueueCreated();
JobQueue* GetJobQueue();
// The "job-batching" boot option.
bool IsJobQueueBatchingEnabled();

// The core's memory: the memory manager under kMemJobScheduler, at least 16-byte aligned.
void* ujob_alloc(size_t size, size_t alignment);
void ujob_free(void* pointer);
