#include "Runtime/Misc/AGCThreadPool.h"

#include "Runtime/Allocator/MemoryMacros.h"

AGCThread::AGCThread()
{
    m_Running.store(true);
    m_Thread.SetName("AssetGarbageCollectorHelper");
    if (!m_Thread.Run(&AGCThread::RunThread, this, 0))
    {
        m_Running.store(false);
        return;
    }
    m_Done.WaitForSignal(-1);
}

AGCThread::~AGCThread()
{
    if (!m_Thread.IsRunning())
        return;
    m_Running.store(false);
    m_Work.Signal();
    m_Thread.WaitForExit(false);
}

void* AGCThread::RunThread(void* self)
{
    static_cast<AGCThread*>(self)->Run();
    return nullptr;
}

void AGCThread::Run()
{
    for (;;)
    {
        m_Done.Signal();
        if (!m_Running.load())
            return;
        m_Work.WaitForSignal(-1);
        if (!m_Running.load())
            return;
        if (m_Job != nullptr)
            m_Job(m_Argument);
    }
}

void AGCThread::Start(AGCJobFunction job, void* argument)
{
    m_Job = job;
    m_Argument = argument;
    if (m_Thread.IsRunning())
        m_Work.Signal();
    else if (job != nullptr)
        job(argument); // a helper that could not start: its share runs here
}

void AGCThread::Wait()
{
    if (m_Thread.IsRunning())
        m_Done.WaitForSignal(-1);
    m_Job = nullptr;
    m_Argument = nullptr;
}

AGCThreadPool::AGCThreadPool(int helperCount) : m_Threads(kMemUtility)
{
    m_Threads.reserve(helperCount);
    for (int i = 0; i < helperCount; ++i)
        m_Threads.push_back(OXLEN_NEW(AGCThread, kMemUtility)());
}

AGCThreadPool::~AGCThreadPool()
{
    for (AGCThread* thread : m_Threads)
        OXLEN_DELETE(thread, kMemUtility);
}

void AGCThreadPool::RunJobs(GarbageCollectorThreadState* const* states, AGCJobFunction job)
{
    for (size_t i = 0; i < m_Threads.size(); ++i)
        m_Threads[i]->Start(job, states[i]);
}

void AGCThreadPool::WaitJobs()
{
    for (AGCThread* thread : m_Threads)
        thread->Wait();
}
