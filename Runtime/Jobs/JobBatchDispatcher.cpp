#include "Runtime/Jobs/JobBatchDispatcher.h"

#include <algorithm>

JobBatchDispatcher::JobBatchDispatcher(JobPriority priority, int kickThreshold) : m_KickThreshold(kickThreshold)
{
    if (m_KickThreshold == kKickAtActiveWorkerCount)
        m_KickThreshold = std::max(1, GetJobQueue()->GetWorkerThreadCount());
}

JobBatchDispatcher::~JobBatchDispatcher()
{
    if (m_FirstGroup != nullptr)
        KickJobs();
}

void JobBatchDispatcher::KickJobs()
{
    JobQueue& queue = *GetJobQueue();
    if (m_FirstGroup != nullptr)
    {
        queue.ScheduleGroups(m_FirstGroup, m_LastGroup);
        m_FirstGroup = m_LastGroup = nullptr;
        m_PendingCount = 0;
    }
    queue.KickJobs();
}

void JobBatchDispatcher::ScheduleJobDependsInternal(JobFence& fence, JobFunc* function, void* userData,
                                                    const JobFence& dependency)
{
    if (fence.handle != 0)
        CompleteFenceInternal(fence, kWorkStealModeSteal);
    JobQueue& queue = *GetJobQueue();
    if (!IsJobQueueBatchingEnabled())
    {
        fence = queue.ScheduleJob(function, userData, dependency);
        return;
    }
    JobGroup* group = queue.CreateJobBatch(function, userData, dependency, m_LastGroup);
    HandleJobKickInternal(queue, fence, group, 1);
}

void JobBatchDispatcher::ScheduleJobForEachInternal(JobFence& fence, JobForEachFunc* function, void* userData,
                                                    unsigned count, JobFunc* completion,
                                                    const JobsCallbackFunctions* callbacks, const JobFence& dependency,
                                                    unsigned batchSize, WorkStealingRange* range)
{
    if (fence.handle != 0)
        CompleteFenceInternal(fence, kWorkStealModeSteal);
    JobQueue& queue = *GetJobQueue();
    if (!IsJobQueueBatchingEnabled())
    {
        fence = queue.ScheduleJobsForEach(function, userData, count, completion, dependency,
                                          JobQueue::kNormalJobQueuePriority, callbacks, batchSize, range);
        return;
    }
    JobGroup* group =
        queue.CreateForEachJobBatch(function, userData, count, completion, dependency, m_LastGroup, range, nullptr);
    HandleJobKickInternal(queue, fence, group, static_cast<int>(count));
}

void JobBatchDispatcher::HandleJobKickInternal(JobQueue& queue, JobFence& fence, JobGroup* group, int amount)
{
    if (m_FirstGroup == nullptr)
        m_FirstGroup = group;
    m_LastGroup = group;
    fence = queue.GetJobGroupID(group);
    m_PendingCount += amount;
    if (m_KickThreshold != kNeverKick && m_PendingCount >= m_KickThreshold)
        KickJobs();
}
