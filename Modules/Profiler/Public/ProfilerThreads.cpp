// Thread registration, renaming and clean-up of the profiler, and the plug-in callbacks told about
// every thread. Every table change holds the thread-table lock for writing.
#include "Modules/Profiler/Public/Profiler.h"

#include <new>

#include "External/platkit/Platkit_Timer.h"
#include "Modules/Profiler/Dispatch/Dispatcher.h"
#include "Modules/Profiler/Public/PerThreadProfiler.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/CurrentThread.h"

namespace profiling
{
PerThreadProfiler* Profiler::CreatePerThreadProfilerNoLock(bool internal)
{
    PerThreadProfiler* profiler = OXLEN_NEW_ALIGNED(PerThreadProfiler, m_MemLabel, 64)(m_Dispatcher, m_MemLabel);
    profiler->SetDisabled(true);
    s_PerThreadProfiler = profiler;
    m_Threads.push_back(ThreadInfo{profiler->GetThreadId(), profiler, nullptr, nullptr, 1});
    profiler->SetInternal(internal);
    return profiler;
}

Profiler::ThreadInfo* Profiler::FindThreadNoLock(const PerThreadProfiler* profiler)
{
    for (ThreadInfo& thread : m_Threads)
    {
        if (thread.profiler == profiler)
            return &thread;
    }
    return nullptr;
}

uint64_t Profiler::InitializeInternalThread(const char* group, const char* name, FrameCallback frameCallback,
                                            void* userData)
{
    AutoWriteLockT<ReadWriteLock> lock(m_ThreadsLock);
    PerThreadProfiler* profiler = s_PerThreadProfiler;
    if (profiler == nullptr || FindThreadNoLock(profiler) == nullptr)
    {
        profiler = CreatePerThreadProfilerNoLock(true);
        profiler->SetDisabled(false);
    }
    // A thread with a frame callback flushes itself: no other thread touches its buffer.
    if (frameCallback != nullptr)
        profiler->SetLocked(false);
    SetThreadDetailsNoLock(profiler, group, name, frameCallback, userData);
    return profiler->GetThreadId();
}

void Profiler::InitializeManagedThread(const char* group, const char* name)
{
    if (s_PerThreadProfiler != nullptr)
        return;
    AutoWriteLockT<ReadWriteLock> lock(m_ThreadsLock);
    PerThreadProfiler* profiler = CreatePerThreadProfilerNoLock(false);
    SetThreadDetailsNoLock(profiler, group, name, nullptr, nullptr);
    profiler->SetDisabled(false);
}

void Profiler::RenameManagedThread(const char* group, const char* name)
{
    PerThreadProfiler* profiler = s_PerThreadProfiler;
    if (profiler == nullptr || profiler->IsInternal())
        return;
    AutoWriteLockT<ReadWriteLock> lock(m_ThreadsLock);
    SetThreadDetailsNoLock(profiler, group, name, nullptr, nullptr);
}

void Profiler::SetThreadDetailsNoLock(PerThreadProfiler* profiler, const char* group, const char* name,
                                      FrameCallback frameCallback, void* userData)
{
    if (group != nullptr)
        profiler->SetGroupName(group);
    if (name != nullptr)
        profiler->SetThreadName(name);
    if (ThreadInfo* thread = FindThreadNoLock(profiler); thread != nullptr && frameCallback != nullptr)
    {
        thread->frameCallback = frameCallback;
        thread->userData = userData;
        thread->flags = profiler->IsLocked() ? 1 : 0;
    }
    profiler->EmitThreadInfo(profiler->IsLocked() ? 1 : 0);
    profiler->TryFlush(false);
    if (group != nullptr || name != nullptr)
    {
        Mutex::AutoLock callbackLock(m_CallbackMutex);
        const ThreadDesc desc = {CurrentThread::GetID(), profiler->GetGroupName().c_str(),
                                 profiler->GetThreadName().c_str()};
        for (const NewThreadCallbackEntry& entry : m_NewThreadCallbacks)
            entry.callback(&desc, entry.userData);
    }
    m_ThreadInfoChangeCounter.fetch_add(1, std::memory_order_acq_rel);
}

void Profiler::CleanupInternalThread()
{
    if (s_PerThreadProfiler != nullptr)
        CleanupThreadByID(CurrentThread::GetID());
}

void Profiler::CleanupManagedThread()
{
    PerThreadProfiler* profiler = s_PerThreadProfiler;
    if (profiler != nullptr && profiler->IsLocked() && !profiler->IsInternal())
        CleanupThreadByID(CurrentThread::GetID());
}

void Profiler::CleanupThreadByID(uint64_t threadId)
{
    {
        AutoWriteLockT<ReadWriteLock> lock(m_ThreadsLock);
        for (size_t i = 0; i < m_Threads.size(); ++i)
        {
            if (m_Threads[i].threadId != threadId)
                continue;
            PerThreadProfiler* profiler = m_Threads[i].profiler;
            m_Threads.erase(m_Threads.begin() + i);
            profiler->SetLocked(true);
            CleanupThreadProfilerNoLock(profiler);
            break;
        }
    }
    if (CurrentThread::EqualsID(threadId))
        s_PerThreadProfiler = nullptr;
}

void Profiler::CleanupThreadProfilerNoLock(PerThreadProfiler* profiler)
{
    profiler->EmitCleanupThread(OxlenClassic::Platkit_Timer_GetHighPrecisionTimerTicks());
    profiler->TryFlush(false);
    DestroyPerThreadProfiler(profiler);
}

void Profiler::DestroyPerThreadProfiler(PerThreadProfiler* profiler)
{
    OXLEN_DELETE(profiler, m_MemLabel);
}

uint64_t Profiler::GetProfilerThreadID()
{
    PerThreadProfiler* profiler = s_PerThreadProfiler;
    if (profiler == nullptr)
        return 0;
    AutoWriteLockT<ReadWriteLock> lock(m_ThreadsLock);
    return FindThreadNoLock(profiler) != nullptr ? CurrentThread::GetID() : 0;
}

void Profiler::GetThreadInfos(dynamic_array<proto::ThreadInfo>& out)
{
    out.clear();
    AutoWriteLockT<ReadWriteLock> lock(m_ThreadsLock);
    for (const ThreadInfo& thread : m_Threads)
    {
        out.push_back(proto::ThreadInfo{thread.threadId, 0, thread.flags,
                                        core::string(thread.profiler->GetGroupName(), out.get_memory_label()),
                                        core::string(thread.profiler->GetThreadName(), out.get_memory_label())});
    }
}

void Profiler::RegisterNewThreadCallback(NewThreadCallback callback, void* userData)
{
    {
        Mutex::AutoLock callbackLock(m_CallbackMutex);
        m_NewThreadCallbacks.push_back(NewThreadCallbackEntry{callback, userData});
    }
    // Registration holds the table lock and then takes the callback mutex: the replay must not hold
    // the mutex while it waits for the table. A thread registering meanwhile may be reported twice.
    AutoReadLockT<ReadWriteLock> lock(m_ThreadsLock);
    for (const ThreadInfo& thread : m_Threads)
    {
        const ThreadDesc desc = {thread.threadId, thread.profiler->GetGroupName().c_str(),
                                 thread.profiler->GetThreadName().c_str()};
        callback(&desc, userData);
    }
}

void Profiler::UnregisterNewThreadCallback(NewThreadCallback callback, void* userData)
{
    Mutex::AutoLock callbackLock(m_CallbackMutex);
    for (size_t i = 0; i < m_NewThreadCallbacks.size(); ++i)
    {
        if (m_NewThreadCallbacks[i].callback == callback && m_NewThreadCallbacks[i].userData == userData)
        {
            m_NewThreadCallbacks.erase(m_NewThreadCallbacks.begin() + i);
            return;
        }
    }
}

void Profiler::SetAllThreadsEnabled(bool enabled)
{
    AutoWriteLockT<ReadWriteLock> lock(m_ThreadsLock);
    for (const ThreadInfo& thread : m_Threads)
        thread.profiler->SetDisabled(!enabled);
}
} // namespace profiling
