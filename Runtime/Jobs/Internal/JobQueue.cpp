#include "Runtime/Jobs/Internal/JobQueue.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "PlatformDependent/iPhonePlayer/SystemInfo.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BootConfigParameter.h"
#include "Runtime/Profiler/Marker.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Threads/ConcurrentFreeList.h"
#include "Runtime/Threads/Thread.h"

struct JobGroup
{
    ujob_handle_t dependency;
    uint32_t dependencyManual;
    // Read by the workers that schedule the batch while the creating thread may still write it.
    std::atomic<ujob_handle_t> handle;
    unsigned char padding[104];
};
static_assert(sizeof(JobGroup) == 128, "the ring of 4,096 records fills 512 KB");

struct JobQueue::UJobsConcurrentDependsJob : AtomicNode
{
    static constexpr int kInlineJobs = 128;

    Job* jobs; // inlineJobs, or a block of its own for more
    ConcurrentFreeList<UJobsConcurrentDependsJob>* freeList;
    Job inlineJobs[kInlineJobs];
};

struct JobQueue::UJobScheduleGroupsJob : AtomicNode
{
    JobGroup* ring;
    uint32_t first;
    ConcurrentFreeList<UJobScheduleGroupsJob>* freeList;
    ujob_control_t* control;
};

namespace
{
constexpr int kPreallocatedRecords = 64;
constexpr int kMaxWorkers = 128;
constexpr int kMaxWorkersWithBatching = 112;

BootConfig::Parameter<unsigned long long> s_WorkerTempAllocatorSize("memorysetup-temp-allocator-size-job-worker",
                                                                    262144ull);
BootConfig::Parameter<bool> s_JobBatching("job-batching", false);

profiling::Marker s_CreateJobQueueMarker(profiling::kProfilerCategoryOther, "Create Job Queue",
                                         profiling::Marker::kFlagNone);

JobQueue* s_JobQueue = nullptr;

JobQueueShutdownCallback* s_FirstShutdownCallback = nullptr;
JobQueueShutdownCallback* s_LastShutdownCallback = nullptr;

// Handles of a dependency list: the dependency and, first, the job of the batch's previous group.
int CollectBatchDependencies(const JobGroup* group, const JobGroupID& dependency, ujob_handle_t (&handles)[2])
{
    int count = 0;
    if (group != nullptr)
        handles[count++] = group->handle.load(std::memory_order_acquire);
    if (dependency.handle != 0)
        handles[count++] = dependency.handle;
    return count;
}
} // namespace

JobQueue::JobQueue(int workerCount, size_t tempAllocatorSize, int reserved, JobQueueFlags flags, const char* name,
                   const char* secondName, ThreadPriority priority, _ThreadAffinity affinity)
{
    ProfilerMarkerScope sample(s_CreateJobQueueMarker);
    m_Control = ujob_init(name, workerCount, tempAllocatorSize, priority, &ujob_alloc);
    m_JobGroups = static_cast<JobGroup*>(OXLEN_MALLOC(kMemJobScheduler, sizeof(JobGroup) * kJobGroupRingSize));
    for (uint32_t i = 0; i < kJobGroupRingSize; ++i)
        new (&m_JobGroups[i]) JobGroup();
    m_ConcurrentJobs = OXLEN_NEW(ConcurrentFreeList<UJobsConcurrentDependsJob>, kMemJobScheduler)(kPreallocatedRecords,
                                                                                                  kMemJobScheduler);
    m_ScheduleGroupsJobs =
        OXLEN_NEW(ConcurrentFreeList<UJobScheduleGroupsJob>, kMemJobScheduler)(kPreallocatedRecords, kMemJobScheduler);
}

JobQueue::~JobQueue()
{
    if (m_Control != nullptr)
        ujob_shutdown(m_Control, &ujob_free, 1);
    OXLEN_DELETE(m_ConcurrentJobs, kMemJobScheduler);
    OXLEN_DELETE(m_ScheduleGroupsJobs, kMemJobScheduler);
    OXLEN_FREE(kMemJobScheduler, m_JobGroups);
}

JobGroupID JobQueue::ScheduleJob(JobFunc* function, void* userData, const JobGroupID& dependency,
                                 JobQueuePriority priority)
{
    m_DidSchedule.store(1, std::memory_order_relaxed);
    const int dependencyCount = dependency.handle != 0 ? 1 : 0;
    return {ujob_schedule_single(m_Control, function, userData, &dependency.handle, dependencyCount), 0};
}

JobGroupID JobQueue::ScheduleJobsForEach(JobForEachFunc* function, void* userData, unsigned count, JobFunc* completion,
                                         const JobGroupID& dependency, JobQueuePriority priority,
                                         const JobsCallbackFunctions* callbacks, unsigned batchSize,
                                         WorkStealingRange* range)
{
    m_DidSchedule.store(1, std::memory_order_relaxed);
    const JobsCallbackFunctions functions = {function, callbacks != nullptr ? callbacks->prepare : nullptr, completion};
    const int dependencyCount = dependency.handle != 0 ? 1 : 0;
    return {ujob_schedule_parallel_for(m_Control, &functions, userData, range, count, batchSize, &dependency.handle,
                                       dependencyCount),
            0};
}

JobGroupID JobQueue::ScheduleJobMultipleDependencies(JobFunc* function, void* userData, const JobGroupID* dependencies,
                                                     int count, MemLabelId label)
{
    m_DidSchedule.store(1, std::memory_order_relaxed);
    constexpr int kStackHandles = 249;
    count = std::max(count, 0);
    ujob_handle_t stackHandles[kStackHandles];
    ujob_handle_t* handles = stackHandles;
    if (count > kStackHandles)
        handles = static_cast<ujob_handle_t*>(OXLEN_MALLOC(kMemTempAlloc, sizeof(ujob_handle_t) * count));
    for (int i = 0; i < count; ++i)
        handles[i] = dependencies[i].handle;

    const ujob_handle_t handle = function != nullptr
                                     ? ujob_schedule_single(m_Control, function, userData, handles, count)
                                     : ujob_combine_dependencies(m_Control, handles, count);
    if (handles != stackHandles)
        OXLEN_FREE(kMemTempAlloc, handles);
    return {handle, 0};
}

JobGroupID JobQueue::ScheduleJobsConcurrentDepends(const Job* jobs, int count, const JobGroupID& dependency,
                                                   JobQueuePriority priority)
{
    m_DidSchedule.store(1, std::memory_order_relaxed);
    count = std::max(count, 0);
    UJobsConcurrentDependsJob* record = m_ConcurrentJobs->Allocate();
    record->freeList = m_ConcurrentJobs;
    record->jobs = record->inlineJobs;
    if (count > UJobsConcurrentDependsJob::kInlineJobs)
        record->jobs = static_cast<Job*>(OXLEN_MALLOC(kMemJobScheduler, sizeof(Job) * count));
    if (count > 0)
        memcpy(record->jobs, jobs, sizeof(Job) * count);

    const JobsCallbackFunctions functions = {&ExecuteConcurrentJob, nullptr, &CompleteConcurrentJobs};
    const int dependencyCount = dependency.handle != 0 ? 1 : 0;
    return {ujob_schedule_parallel_for(m_Control, &functions, record, nullptr, static_cast<uint32_t>(count), 1,
                                       &dependency.handle, dependencyCount),
            0};
}

void JobQueue::ExecuteConcurrentJob(void* userData, unsigned index)
{
    const Job& job = static_cast<UJobsConcurrentDependsJob*>(userData)->jobs[index];
    job.function(job.userData);
}

void JobQueue::CompleteConcurrentJobs(void* userData)
{
    UJobsConcurrentDependsJob* record = static_cast<UJobsConcurrentDependsJob*>(userData);
    if (record->jobs != record->inlineJobs)
        OXLEN_FREE(kMemJobScheduler, record->jobs);
    record->freeList->Deallocate(record);
}

JobGroup* JobQueue::PrepareBatchSlot(uint32_t& slot)
{
    m_DidSchedule.store(1, std::memory_order_relaxed);
    slot = m_CreatedCount.fetch_add(1, std::memory_order_relaxed) % kJobGroupRingSize;
    return &m_JobGroups[slot];
}

void JobQueue::FillBatchSlot(JobGroup* record, ujob_handle_t handle, const JobGroupID& dependency)
{
    record->dependency = dependency.handle;
    record->dependencyManual = dependency.handle != 0 ? dependency.manual : 0;
    record->handle.store(handle, std::memory_order_release);
    m_FilledCount.fetch_add(1, std::memory_order_release);
}

JobGroup* JobQueue::CreateJobBatch(JobFunc* function, void* userData, const JobGroupID& dependency, JobGroup* group)
{
    ujob_handle_t dependencies[2];
    const int dependencyCount = CollectBatchDependencies(group, dependency, dependencies);
    uint32_t slot;
    JobGroup* record = PrepareBatchSlot(slot);
    const ujob_handle_t handle =
        ujob_allocate_job_single(m_Control, function, userData, dependencies, dependencyCount, 0);
    FillBatchSlot(record, handle, dependency);
    return record;
}

JobGroup* JobQueue::CreateForEachJobBatch(JobForEachFunc* function, void* userData, unsigned count, JobFunc* completion,
                                          const JobGroupID& dependency, JobGroup* group, WorkStealingRange* range,
                                          const JobsCallbackFunctions* callbacks)
{
    ujob_handle_t dependencies[2];
    const int dependencyCount = CollectBatchDependencies(group, dependency, dependencies);
    const JobsCallbackFunctions functions = {function, callbacks != nullptr ? callbacks->prepare : nullptr, completion};
    uint32_t slot;
    JobGroup* record = PrepareBatchSlot(slot);
    const ujob_handle_t handle = ujob_allocate_job_parallel_for(m_Control, &functions, userData, range, count, 1,
                                                                dependencies, dependencyCount, 0);
    FillBatchSlot(record, handle, dependency);
    return record;
}

void JobQueue::ScheduleGroups(JobGroup* first, JobGroup* last)
{
    // Dispatchers of several threads may call this at once: each takes the slots filled since the
    // mark it moved on, so no slot is handed out twice.
    uint32_t mark = m_ScheduledMark.load(std::memory_order_relaxed);
    uint32_t filled;
    do
    {
        filled = m_FilledCount.load(std::memory_order_acquire);
        if (filled == mark)
            return;
    } while (!m_ScheduledMark.compare_exchange_weak(mark, filled, std::memory_order_acq_rel));

    // The ring keeps the last 4,096 batch jobs: beyond that, older slots were reused already.
    const uint32_t count = std::min(filled - mark, kJobGroupRingSize);
    m_DidSchedule.store(1, std::memory_order_relaxed);
    UJobScheduleGroupsJob* record = m_ScheduleGroupsJobs->Allocate();
    record->ring = m_JobGroups;
    record->first = (filled - count) % kJobGroupRingSize;
    record->freeList = m_ScheduleGroupsJobs;
    record->control = m_Control;
    const JobsCallbackFunctions functions = {&ScheduleGroupJob, nullptr, &CompleteGroupScheduling};
    ujob_schedule_parallel_for(m_Control, &functions, record, nullptr, count, 1, nullptr, 0);
}

void JobQueue::ScheduleGroupJob(void* userData, unsigned index)
{
    const UJobScheduleGroupsJob* record = static_cast<UJobScheduleGroupsJob*>(userData);
    const JobGroup& group = record->ring[(record->first + index) % kJobGroupRingSize];
    ujob_schedule_job(record->control, group.handle.load(std::memory_order_acquire));
}

void JobQueue::CompleteGroupScheduling(void* userData)
{
    UJobScheduleGroupsJob* record = static_cast<UJobScheduleGroupsJob*>(userData);
    record->freeList->Deallocate(record);
}

JobGroupID JobQueue::GetJobGroupID(const JobGroup* group) const
{
    return {group->handle.load(std::memory_order_acquire), 0};
}

void JobQueue::WaitForJobGroupID(const JobGroupID& id, JobQueueWorkStealMode mode)
{
    ujob_wait_for(m_Control, id.handle, mode == kWorkStealJobs ? 1 : 0);
}

bool JobQueue::HasJobGroupIDCompleted(const JobGroupID& id)
{
    return ujob_is_complete(m_Control, id.handle);
}

void JobQueue::CompleteAllJobs()
{
    ujob_wait_all(m_Control, 1);
}

bool JobQueue::ExecuteOneJob()
{
    return ujob_execute_one_job(m_Control);
}

void JobQueue::KickJobs()
{
    ujob_kick_jobs(m_Control);
}

JobGroupID JobQueue::CreateManualJobFenceGroup()
{
    return {ujob_allocate_sync_job(m_Control), 1};
}

bool JobQueue::CompleteManualJobFenceGroup(const JobGroupID& id)
{
    if (id.handle == 0)
        return false;
    if (id.manual == 0)
    {
        ErrorString("JobQueue::CompleteManualJobFenceGroup was called on a non-manual JobFence");
        return false;
    }
    if (ujob_schedule_job(m_Control, id.handle) == 1)
        return true;
    ErrorString("JobQueue::CompleteManualJobFenceGroup was called on a fence that has already completed");
    return false;
}

int JobQueue::GetWorkerThreadCount()
{
    return ujob_get_worker_thread_count(m_Control);
}

void JobQueue::SetWorkerThreadCount(int count)
{
    // The core takes the count as a number of workers to wake; a negative one would stall it.
    if (count < 0)
    {
        ErrorStringMsg("JobQueue::SetWorkerThreadCount was called with the negative count %d", count);
        return;
    }
    ujob_set_worker_thread_count(m_Control, count);
}

int JobQueue::GetMaximumThreadCount()
{
    return ujob_get_worker_thread_count_max(m_Control);
}

int JobQueue::GetPendingJobs()
{
    return ujob_get_active_job_count(m_Control);
}

Thread* JobQueue::GetThread(int index)
{
    return ujob_get_thread(m_Control, index);
}

void JobQueue::SetThreadPriority(ThreadPriority priority)
{
    const int count = GetWorkerThreadCount();
    for (int i = 0; i < count; ++i)
        ujob_set_thread_priority(m_Control, i, priority);
}

void JobQueue::SetThreadPriority(uint64_t threadId, ThreadPriority priority)
{
    // Every worker, not only the active ones: one that runs a job while the active count is lowered
    // must still get its priority back when the job ends.
    const int count = GetMaximumThreadCount();
    for (int i = 0; i < count; ++i)
    {
        const Thread* thread = ujob_get_thread(m_Control, i);
        if (thread != nullptr && thread->GetThreadId() == threadId)
        {
            ujob_set_thread_priority(m_Control, i, priority);
            return;
        }
    }
}

void JobQueue::Shutdown(ShutdownMode mode)
{
    if (m_ShutDown || m_Control == nullptr)
        return;
    m_ShutDown = true;
    JobQueueShutdownCallback::InvokeAll();
    ujob_shutdown(m_Control, &ujob_free, mode == kShutdownWaitForJobsStealing ? 1 : 0);
    m_Control = nullptr;
}

JobQueueShutdownCallback::JobQueueShutdownCallback(void (*callback)()) : m_Callback(callback)
{
    if (s_LastShutdownCallback != nullptr)
        s_LastShutdownCallback->m_Next = this;
    else
        s_FirstShutdownCallback = this;
    s_LastShutdownCallback = this;
}

JobQueueShutdownCallback::~JobQueueShutdownCallback()
{
    JobQueueShutdownCallback* previous = nullptr;
    for (JobQueueShutdownCallback* entry = s_FirstShutdownCallback; entry != this; entry = entry->m_Next)
        previous = entry;
    (previous != nullptr ? previous->m_Next : s_FirstShutdownCallback) = m_Next;
    if (s_LastShutdownCallback == this)
        s_LastShutdownCallback = previous;
}

void JobQueueShutdownCallback::InvokeAll()
{
    for (JobQueueShutdownCallback* entry = s_FirstShutdownCallback; entry != nullptr; entry = entry->m_Next)
        entry->m_Callback();
}

int CalculateJobQueueWorkerCount(int requested, int processorCount, bool batching)
{
    int count = requested;
    if (count == -1)
        count = processorCount < 3 ? 1 : processorCount - 1;
    return std::clamp(count, 0, batching ? kMaxWorkersWithBatching : kMaxWorkers);
}

void CreateJobQueue(const char* name, const char* secondName, int workerCount, bool batching)
{
    const int count = CalculateJobQueueWorkerCount(workerCount, systeminfo::GetProcessorCount(), batching);
    s_JobQueue =
        OXLEN_NEW(JobQueue, kMemJobScheduler)(count, s_WorkerTempAllocatorSize, 0, JobQueue::kJobQueueFlagsNone, name,
                                              secondName, kNormalPriority, JobQueue::kAnyThreadAffinity);
}

void DestroyJobQueue()
{
    OXLEN_DELETE(s_JobQueue, kMemJobScheduler);
}

bool JobQueueCreated()
{
    return s_JobQueue != nullptr;
}

JobQueue* GetJobQueue()
{
    return s_JobQueue;
}

bool IsJobQueueBatchingEnabled()
{
    return s_JobBatching;
}

void* ujob_alloc(size_t size, size_t alignment)
{
    return malloc_internal(size, std::max<size_t>(alignment, kDefaultMemoryAlignment), kMemJobScheduler,
                           kAllocateOptionNone, __FILE__, __LINE__);
}

void ujob_free(void* pointer)
{
    free_alloc_internal(pointer, kMemJobScheduler, __FILE__, __LINE__);
}
