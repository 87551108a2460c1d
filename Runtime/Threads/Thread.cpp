#include "Runtime/Threads/Thread.h"

#include "Runtime/Allocator/BlockDoublingLinearAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Threads/GlobalTLSCachingPoolBase.h"
#include "Runtime/Threads/ProfilerThreadName.h"
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Threads/ThreadHelper.h"
#include "Runtime/Utilities/FormatString.h"

std::atomic<uint64_t> Thread::mainThreadId{PlatformThread::GetCurrentThreadID()};

namespace
{
// Every thread holds the read side while it sets itself up and while it cleans up;
// BlockProcessingThreads holds the write side. Waits on it are profiled.
ReadWriteLock s_ThreadSpawnLock(true);
} // namespace

Thread::Thread() : m_Name(kMemThread) {}

bool Thread::Run(EntryFunction entry, void* userData, size_t stackSize, int processor)
{
    m_QuitRequested.store(false);
    m_EntryPoint = entry;
    m_UserData = userData;
    m_Running.store(true);
    if (m_Thread.Create(this, stackSize, processor))
        return true;
    m_Running.store(false);
    return false;
}

void Thread::WaitForExit(bool quit)
{
    if (m_Running.load() && quit)
        m_QuitRequested.store(true);
    if (m_Thread.Join(this))
        m_Running.store(false);
}

void Thread::SetPriority(ThreadPriority priority)
{
    if (priority == m_Priority)
        return;
    m_Priority = priority;
    if (m_Running.load())
        m_Thread.UpdatePriority(this);
}

void Thread::Sleep(double seconds)
{
    CurrentThread::SleepForSeconds(seconds);
}

void Thread::BlockProcessingThreads(bool block)
{
    if (block)
        s_ThreadSpawnLock.WriteLock();
    else
        s_ThreadSpawnLock.WriteUnlock();
}

void* Thread::RunThreadWrapper(void* argument)
{
    Thread* thread = static_cast<Thread*>(argument);

    s_ThreadSpawnLock.ReadLock();
    MemoryManager* memoryManager = GetMemoryManagerPtr();
    if (memoryManager == nullptr)
        memoryManager = MemoryManager::InitializeMemoryLazily();
    memoryManager->ThreadInitialize(thread->m_TempAllocatorSize,
                                    Format("ALLOC_TEMP_%s", thread->m_Name.c_str()).c_str());
    PlatformThread::Enter(thread);
    ThreadHelper::SetThreadName(thread);
    {
        const ProfilerThreadName profilerName =
            GetProfilerThreadName(thread->m_Name, PlatformThread::GetCurrentThreadID());
        profiler_initialize_thread(profilerName.group.c_str(), profilerName.name.c_str(), nullptr, nullptr);
    }
    s_ThreadSpawnLock.ReadUnlock();

    void* result = thread->m_EntryPoint(thread->m_UserData);

    // Once running is cleared the owner may destroy the Thread: it is not touched again.
    s_ThreadSpawnLock.ReadLock();
    thread->m_Running.store(false);
    profiler_cleanup_thread();
    GlobalTLSCachingPoolBase::ThreadCleanup();
    BlockDoublingLinearAllocator::ThreadCleanup();
    memoryManager->ThreadCleanup();
    s_ThreadSpawnLock.ReadUnlock();
    return result;
}
