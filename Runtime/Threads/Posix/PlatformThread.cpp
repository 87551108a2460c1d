#include "Runtime/Threads/Posix/PlatformThread.h"

#include <algorithm>
#include <cerrno>
#include <limits.h>
#include <pthread.h>
#include <sched.h>
#include <type_traits>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadHelper.h"

static_assert(std::is_same_v<pthread_t, uintptr_t>, "the handle is kept as the system's own type");

namespace
{
constexpr int kPosixPriorities[] = {15, 20, 25, 25, 35, 45};

bool UsesRoundRobin(ThreadPriority priority)
{
    return PlatformThread::GetPosixPriority(priority) > PlatformThread::GetPosixPriority(kNormalPriority);
}

int PolicyFor(ThreadPriority priority)
{
    return UsesRoundRobin(priority) ? SCHED_RR : SCHED_OTHER;
}

int ClampedPosixPriority(ThreadPriority priority, int policy)
{
    return std::clamp(PlatformThread::GetPosixPriority(priority), sched_get_priority_min(policy),
                      sched_get_priority_max(policy));
}

int CreateWithStackSize(pthread_t* handle, Thread* thread, size_t stackSize)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, std::max<size_t>(stackSize, PTHREAD_STACK_MIN));
    const int result = pthread_create(handle, &attributes, &Thread::RunThreadWrapper, thread);
    pthread_attr_destroy(&attributes);
    return result;
}

int CreateRoundRobin(pthread_t* handle, Thread* thread)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setinheritsched(&attributes, PTHREAD_EXPLICIT_SCHED);
    pthread_attr_setschedpolicy(&attributes, SCHED_RR);
    sched_param parameters = {};
    parameters.sched_priority = ClampedPosixPriority(thread->GetPriority(), SCHED_RR);
    pthread_attr_setschedparam(&attributes, &parameters);
    int result = pthread_create(handle, &attributes, &Thread::RunThreadWrapper, thread);
    pthread_attr_destroy(&attributes);
    // Round-robin scheduling needs privileges: run time-shared instead.
    if (result == EPERM)
        result = pthread_create(handle, nullptr, &Thread::RunThreadWrapper, thread);
    return result;
}
} // namespace

bool PlatformThread::Create(Thread* thread, size_t stackSize, int processor)
{
    m_Priority = 0;
    m_Processor = processor;

    // The handle is written before the new thread starts, so the thread sees it too.
    int result;
    if (stackSize != 0)
        result = CreateWithStackSize(&m_Thread, thread, stackSize);
    else if (UsesRoundRobin(thread->GetPriority()))
        result = CreateRoundRobin(&m_Thread, thread);
    else
        result = pthread_create(&m_Thread, nullptr, &Thread::RunThreadWrapper, thread);
    if (result != 0)
    {
        m_Thread = 0;
        ErrorStringMsg("Error creating thread '%s': %d", thread->GetName().c_str(), result);
        return false;
    }

    int policy;
    sched_param parameters;
    if (pthread_getschedparam(m_Thread, &policy, &parameters) == 0)
        m_Priority = parameters.sched_priority;
    if (thread->GetPriority() != kNormalPriority)
        UpdatePriority(thread);
    return true;
}

void PlatformThread::UpdatePriority(Thread* thread)
{
    int policy;
    sched_param parameters;
    if (m_Thread == 0 || pthread_getschedparam(m_Thread, &policy, &parameters) != 0)
        return;

    const int wantedPolicy = PolicyFor(thread->GetPriority());
    const int wanted = ClampedPosixPriority(thread->GetPriority(), wantedPolicy);
    if (policy == wantedPolicy && parameters.sched_priority == wanted)
        return;

    // Refused without privileges (EPERM): the thread keeps its scheduling, read back below.
    parameters.sched_priority = wanted;
    pthread_setschedparam(m_Thread, wantedPolicy, &parameters);
    if (pthread_getschedparam(m_Thread, &policy, &parameters) != 0)
        return;
    m_Priority = parameters.sched_priority;
    ThreadPriority adjusted;
    if (parameters.sched_priority != wanted && GetThreadPriorityFromPosix(parameters.sched_priority, adjusted))
        thread->m_Priority = adjusted;
}

bool PlatformThread::Join(const Thread* thread)
{
    if (m_Thread == 0)
        return true;
    // A thread cannot wait for its own end; the handle stays for its owner to join.
    if (pthread_equal(m_Thread, pthread_self()))
    {
        ErrorStringMsg("***Thread '%s' tried to join itself!***", thread->GetName().c_str());
        return false;
    }
    const int result = pthread_join(m_Thread, nullptr);
    if (result != 0)
    {
        ErrorStringMsg("Error joining threads: %d", result);
        return false;
    }
    m_Thread = 0;
    return true;
}

void PlatformThread::Enter(const Thread* thread)
{
    ThreadHelper::SetThreadAffinity(thread, thread->m_Thread.m_Processor);
}

uint64_t PlatformThread::GetCurrentThreadID()
{
    return static_cast<uint64_t>(pthread_self());
}

void PlatformThread::Yield()
{
    sched_yield();
}

int PlatformThread::GetPosixPriority(ThreadPriority priority)
{
    if (priority < kLowestPriority || priority > kHighestPriority)
        return kPosixPriorities[kNormalPriority];
    return kPosixPriorities[priority];
}

bool PlatformThread::GetThreadPriorityFromPosix(int posixPriority, ThreadPriority& priority)
{
    switch (posixPriority)
    {
        case 15:
            priority = kLowestPriority;
            return true;
        case 20:
            priority = kBelowNormalPriority;
            return true;
        case 25:
            priority = kNormalPriority;
            return true;
        case 35:
            priority = kHighPriority;
            return true;
        case 45:
            priority = kHighestPriority;
            return true;
        default:
            return false;
    }
}
