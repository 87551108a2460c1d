#include "Runtime/Threads/CurrentThread.h"

#include "Runtime/Threads/Posix/PlatformThread.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadHelper.h"

uint64_t CurrentThread::GetID()
{
    return PlatformThread::GetCurrentThreadID();
}

bool CurrentThread::IsMainThread()
{
    return GetID() == Thread::mainThreadId.load(std::memory_order_relaxed);
}

void CurrentThread::SetMainThread()
{
    Thread::mainThreadId.store(GetID(), std::memory_order_relaxed);
}

void CurrentThread::SleepForSeconds(double seconds)
{
    ThreadHelper::SleepInSeconds(seconds);
}
