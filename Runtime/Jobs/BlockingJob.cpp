#include "Runtime/Jobs/BlockingJob.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Thread.h"

namespace
{
constexpr int kHeldSleepIntervalMs = 10;
} // namespace

JobFence BlockingJob::Schedule(JobQueue& queue, JobFunc* function, void* userData)
{
    // Without a worker the job would run inside this call and wait forever for its own release.
    if (queue.GetWorkerThreadCount() == 0)
    {
        ErrorString("BlockingJob::Schedule needs a job queue with an active worker");
        return JobFence();
    }
    m_Queue = &queue;
    m_Data.sleepInterval.store(kHeldSleepIntervalMs);
    m_Data.function = function;
    m_Data.userData = userData;
    m_Fence = queue.ScheduleJob(&Execute, &m_Data, JobFence(), JobQueue::kHighJobQueuePriority);
    m_Data.semaphore.WaitForSignal();
    return m_Fence;
}

JobFence BlockingJob::Schedule(JobFunc* function, void* userData)
{
    return Schedule(*GetJobQueue(), function, userData);
}

void BlockingJob::Complete()
{
    if (m_Queue == nullptr)
        return;
    m_Queue->WaitForJobGroupID(m_Fence, JobQueue::kWorkStealJobs);
    JobQueue::ClearHandle(m_Fence);
    m_Queue = nullptr;
}

void BlockingJob::Execute(void* data)
{
    JobData* job = static_cast<JobData*>(data);
    job->semaphore.Signal();
    do
    {
        Thread::Sleep(job->sleepInterval.load() / 1000.0);
    } while (job->sleepInterval.load() > 0);
    if (job->function != nullptr)
        job->function(job->userData);
}
