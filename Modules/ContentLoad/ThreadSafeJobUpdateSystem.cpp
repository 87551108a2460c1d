#include "Modules/ContentLoad/ThreadSafeJobUpdateSystem.h"

#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Threads/Thread.h"

ThreadSafeJobUpdateSystem::~ThreadSafeJobUpdateSystem()
{
    WaitForIdle();
}

void ThreadSafeJobUpdateSystem::QueueUpdate()
{
    // Only the request that finds no job pending schedules one. The job keeps no fence: the last
    // thing a finished job touches is the counter, so an idle counter means the system may go.
    if (m_RequestCount.fetch_add(1, std::memory_order_acq_rel) == 0)
        ScheduleJobWithoutFence(&OnUpdateJobStatic, this);
}

void ThreadSafeJobUpdateSystem::WaitForIdle() const
{
    while (m_RequestCount.load(std::memory_order_acquire) != 0)
    {
        if (!JobSystem::ExecuteOneJobQueueJob())
            Thread::Sleep(0.0001);
    }
}

void ThreadSafeJobUpdateSystem::OnUpdateJobStatic(void* userData)
{
    ThreadSafeJobUpdateSystem* system = static_cast<ThreadSafeJobUpdateSystem*>(userData);
    // Every request taken so far is served by the next pass; requests that arrive meanwhile keep the
    // counter above zero and cause another.
    uint32_t pending = system->m_RequestCount.load(std::memory_order_acquire);
    for (;;)
    {
        system->m_Callback(system->m_UserData);
        const uint32_t left = system->m_RequestCount.fetch_sub(pending, std::memory_order_acq_rel) - pending;
        if (left == 0)
            return;
        pending = left;
    }
}
