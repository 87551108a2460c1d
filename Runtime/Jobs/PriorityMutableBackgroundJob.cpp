#include "Runtime/Jobs/PriorityMutableBackgroundJob.h"

#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Threads/CurrentThread.h"

void PriorityMutableBackgroundJob::ApplyPriority(ThreadPriority priority)
{
    GetBackgroundJobQueue()->GetJobQueue().SetThreadPriority(m_ThreadId, priority);
}

void PriorityMutableBackgroundJob::SetThreadPriority(ThreadPriority priority)
{
    Mutex::AutoLock lock(m_Mutex);
    if (priority == m_Priority)
        return;
    m_Priority = priority;
    if (m_Running)
        ApplyPriority(priority);
}

void PriorityMutableBackgroundJob::jobFuncWrapper(void* data)
{
    PriorityMutableBackgroundJob* job = static_cast<PriorityMutableBackgroundJob*>(data);
    {
        Mutex::AutoLock lock(job->m_Mutex);
        job->m_ThreadId = CurrentThread::GetID();
        if (job->m_Priority != kLowestPriority)
            job->ApplyPriority(job->m_Priority);
        job->m_Running = true;
    }
    job->m_Function(job->m_UserData);
    Mutex::AutoLock lock(job->m_Mutex);
    if (job->m_Priority != kLowestPriority)
        job->ApplyPriority(kLowestPriority);
    job->m_Running = false;
}
