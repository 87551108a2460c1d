#include "Runtime/Scripting/ScriptingThreadAttach.h"

#include "Runtime/Scripting/NatrunBinding.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
// A thread attached by ForcedScopedThreadAttach: its runtime thread object and its use count.
struct AttachedScriptingThread
{
    uint64_t threadID;
    ScriptingThreadPtr thread;
    int32_t useCount;
};

struct AttachedThreads
{
    dynamic_array<AttachedScriptingThread> threads{kMemDynamicArray};
};

RuntimeStatic<AttachedThreads> m_AttachedThreads(kMemMonoId, 16);
Mutex s_AttachedThreadsMutex;

AttachedScriptingThread* FindCurrentThread(dynamic_array<AttachedScriptingThread>& threads)
{
    const uint64_t id = CurrentThread::GetID();
    for (AttachedScriptingThread& record : threads)
    {
        if (record.threadID == id)
            return &record;
    }
    return nullptr;
}
} // namespace

ScopedThreadAttach::ScopedThreadAttach(ScriptingDomainPtr domain) : m_WasAttached(true)
{
    if (CurrentThread::IsMainThread())
        return;
    // There is one domain: an attached thread is attached to it.
    m_WasAttached = scripting_thread_is_attached();
    if (!m_WasAttached)
        scripting_thread_attach(domain);
}

ForcedScopedThreadAttach::ForcedScopedThreadAttach(ScriptingDomainPtr domain) : m_WasAttached(true)
{
    if (CurrentThread::IsMainThread())
        return;
    m_WasAttached = scripting_thread_is_attached();
    if (m_WasAttached)
        return;
    Mutex::AutoLock lock(s_AttachedThreadsMutex);
    dynamic_array<AttachedScriptingThread>& threads = m_AttachedThreads->threads;
    if (AttachedScriptingThread* record = FindCurrentThread(threads))
    {
        ++record->useCount;
        return;
    }
    AttachedScriptingThread record = {CurrentThread::GetID(), nullptr, 1};
    NatrunBinding::natrun_gc_wbarrier_set_field(nullptr, reinterpret_cast<void**>(&record.thread),
                                                reinterpret_cast<NatrunObject*>(scripting_thread_attach(domain)));
    threads.push_back(record);
}

ForcedScopedThreadAttach::~ForcedScopedThreadAttach()
{
    if (m_WasAttached)
        return;
    Mutex::AutoLock lock(s_AttachedThreadsMutex);
    dynamic_array<AttachedScriptingThread>& threads = m_AttachedThreads->threads;
    AttachedScriptingThread* record = FindCurrentThread(threads);
    if (record == nullptr || --record->useCount > 0)
        return;
    scripting_thread_detach(record->thread);
    threads.erase(threads.begin() + (record - threads.begin()));
}

dynamic_array<uint64_t> ForcedScopedThreadAttach::GetAttachedThreadIDs()
{
    Mutex::AutoLock lock(s_AttachedThreadsMutex);
    dynamic_array<uint64_t> ids(kMemTempAlloc);
    for (const AttachedScriptingThread& record : m_AttachedThreads->threads)
        ids.push_back(record.threadID);
    return ids;
}
