#include "Runtime/Jobs/BackgroundJobQueue.h"

#include <new>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/PriorityMutableBackgroundJob.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BootConfigParameter.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/AtomicStack.h"

namespace
{
constexpr int kDefaultBackgroundWorkerCount = 16;

BootConfig::Parameter<int> s_BackgroundWorkerCount("background-job-worker-count", kDefaultBackgroundWorkerCount);
BootConfig::Parameter<unsigned long long>
    s_BackgroundTempAllocatorSize("memorysetup-temp-allocator-size-background-worker", 32768ull);

BackgroundJobQueue* s_BackgroundJobQueue = nullptr;

// The block that a main-thread job node's first payload word points to; node and block are
// recycled together.
struct MainThreadJob
{
    JobFunc* function;
    void* userData;
};
static_assert(sizeof(MainThreadJob) == 16);

MainThreadJob* JobOf(const AtomicNode* node)
{
    return static_cast<MainThreadJob*>(node->data[0]);
}

int GetBackgroundJobWorkerCountFromBootConfig()
{
    // The core would take a negative count as a request for as many workers as it can start.
    const int count = s_BackgroundWorkerCount;
    if (count >= 0)
        return count;
    LogStringMsg("BackgroundJobQueue: Invalid background-job-worker-count value %d must not be negative, using %d\n",
                 count, kDefaultBackgroundWorkerCount);
    return kDefaultBackgroundWorkerCount;
}
} // namespace

BackgroundJobQueue::BackgroundJobQueue(const MemLabelId& label) : m_Label(label)
{
    m_Queue = OXLEN_NEW(JobQueue, kMemJobScheduler)(
        GetBackgroundJobWorkerCountFromBootConfig(), s_BackgroundTempAllocatorSize, 0, JobQueue::kJobQueueFlagsNone,
        "Background Job", "Worker", kLowestPriority, JobQueue::kAnyThreadAffinity);
    m_MainThreadJobs = CreateAtomicQueue(kMemThread);
    m_FreeMainThreadJobs = CreateAtomicStack();
}

BackgroundJobQueue::~BackgroundJobQueue()
{
    m_Queue->Shutdown(JobQueue::kShutdownWaitForJobsStealing);
    OXLEN_DELETE(m_Queue, kMemJobScheduler);

    while (AtomicNode* node = m_MainThreadJobs->Dequeue())
        m_FreeMainThreadJobs->Push(node);
    // The queue's remaining dummy node is the queue's to free; its block belongs to a free node.
    AtomicNode* node = m_FreeMainThreadJobs->PopAll();
    while (node != nullptr)
    {
        AtomicNode* next = node->Next();
        OXLEN_FREE(kMemThread, JobOf(node));
        OXLEN_FREE(kMemThread, node);
        node = next;
    }
    DestroyAtomicQueue(m_MainThreadJobs, kMemThread);
    DestroyAtomicStack(m_FreeMainThreadJobs);
}

BackgroundJobQueue::JobFence BackgroundJobQueue::ScheduleJobInternal(JobFunc* function, void* userData,
                                                                     const JobFence& dependency, JobPriority priority)
{
    return m_Queue->ScheduleJob(function, userData, dependency, static_cast<JobQueue::JobQueuePriority>(priority));
}

BackgroundJobQueue::JobFence BackgroundJobQueue::SchedulePriorityMutableJob(PriorityMutableBackgroundJob& job,
                                                                            const JobFence& dependency,
                                                                            JobPriority priority)
{
    return ScheduleJobInternal(&PriorityMutableBackgroundJob::jobFuncWrapper, &job, dependency, priority);
}

bool BackgroundJobQueue::IsFenceCompleted(const JobFence& fence)
{
    return m_Queue->HasJobGroupIDCompleted(fence);
}

void BackgroundJobQueue::ScheduleMainThreadJobInternal(JobFunc* function, void* userData)
{
    AtomicNode* node = m_FreeMainThreadJobs->Pop();
    if (node == nullptr)
    {
        node = new (OXLEN_MALLOC(kMemThread, sizeof(AtomicNode))) AtomicNode();
        node->data[0] = OXLEN_MALLOC(kMemThread, sizeof(MainThreadJob));
    }
    *JobOf(node) = {function, userData};
    m_MainThreadJobs->Enqueue(node);
}

void BackgroundJobQueue::ExecuteMainThreadJobs()
{
    while (AtomicNode* node = m_MainThreadJobs->Dequeue())
    {
        const MainThreadJob job = *JobOf(node);
        job.function(job.userData);
        m_FreeMainThreadJobs->Push(node);
    }
}

bool BackgroundJobQueue::DidScheduleJobs() const
{
    return m_Queue->DidScheduleJobs();
}

int BackgroundJobQueue::GetWorkerThreadCount()
{
    return m_Queue->GetWorkerThreadCount();
}

int BackgroundJobQueue::GetReadyWorkerThreadsCount()
{
    return m_Queue->GetWorkerThreadCount();
}

int BackgroundJobQueue::GetMaximumThreadCount()
{
    return m_Queue->GetMaximumThreadCount();
}

void CreateBackgroundJobQueue()
{
    s_BackgroundJobQueue =
        OXLEN_NEW_AUTOLABEL(BackgroundJobQueue, kMemThread, "Job System", "BackgroundJobQueue", kMemThread);
}

void DestroyBackgroundJobQueue()
{
    OXLEN_DELETE(s_BackgroundJobQueue, kMemThread);
}

BackgroundJobQueue* GetBackgroundJobQueue()
{
    return s_BackgroundJobQueue;
}
