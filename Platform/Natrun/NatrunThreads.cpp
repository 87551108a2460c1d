#include "Platform/Natrun/NatrunThreads.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <pthread.h>

#include "Platform/Natrun/NatrunExports.h"
#include "Platform/Natrun/NatrunGc.h"
#include "Platform/Natrun/NatrunProfiling.h"
#include "Platform/Natrun/NatrunRuntime.h"

namespace natrun
{
namespace
{
thread_local ThreadState* t_State = nullptr;
thread_local int t_CollectorLockDepth = 0;

pthread_key_t s_ExitKey;
std::once_flag s_ExitKeyOnce;
std::atomic<int64_t> s_NextManagedId{1};

// The attached threads, for natrun_thread_get_all_attached_threads.
std::mutex s_ThreadsMutex;
Vector<ThreadState*>* s_Threads = nullptr;

unsigned long CurrentThreadId()
{
    return static_cast<unsigned long>(pthread_self());
}

void Forget(ThreadState* state)
{
    std::lock_guard<std::mutex> lock(s_ThreadsMutex);
    if (s_Threads == nullptr)
        return;
    for (size_t i = 0; i < s_Threads->size(); ++i)
    {
        if ((*s_Threads)[i] == state)
        {
            s_Threads->erase(s_Threads->begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    if (s_Threads->empty())
    {
        Delete(s_Threads);
        s_Threads = nullptr;
    }
}

// A thread that ends while attached: its collector registration must go with it.
void OnThreadExit(void* state)
{
    if (state != nullptr && t_State == state)
        DetachCurrentThread();
}
} // namespace

ThreadState* CurrentThreadState()
{
    return t_State;
}

void InitializeThreads()
{
    std::call_once(s_ExitKeyOnce, [] { pthread_key_create(&s_ExitKey, OnThreadExit); });
}

ThreadState* AttachCurrentThread()
{
    if (t_State != nullptr)
        return t_State;
    InitializeThreads();
    bool registered = false;
    if (!GC_thread_is_registered())
    {
        GC_stack_base base;
        if (GC_get_stack_base(&base) != GC_SUCCESS || GC_register_my_thread(&base) != GC_SUCCESS)
        {
            fprintf(stderr, "natrun: the collector could not register the thread\n");
            return nullptr;
        }
        registered = true;
    }
    ThreadState* state = static_cast<ThreadState*>(AllocateUncollectable(sizeof(ThreadState)));
    if (state == nullptr)
        return nullptr;
    std::memset(state, 0, sizeof(ThreadState));
    state->registeredWithCollector = registered;
    t_State = state;
    pthread_setspecific(s_ExitKey, state);
    {
        std::lock_guard<std::mutex> lock(s_ThreadsMutex);
        if (s_Threads == nullptr)
            s_Threads = New<Vector<ThreadState*>>();
        if (s_Threads != nullptr)
            s_Threads->push_back(state);
    }
    NatrunThread* managed =
        static_cast<NatrunThread*>(AllocateObject(State().classes.thread, sizeof(NatrunThread)));
    if (managed != nullptr)
    {
        managed->state = state;
        managed->managedId = s_NextManagedId.fetch_add(1);
    }
    state->managed = managed;
    ReportThreadStart(CurrentThreadId());
    return state;
}

void DetachCurrentThread()
{
    ThreadState* state = t_State;
    if (state == nullptr)
        return;
    ReportThreadEnd(CurrentThreadId());
    if (state->managed != nullptr)
        state->managed->state = nullptr;
    Forget(state);
    t_State = nullptr;
    pthread_setspecific(s_ExitKey, nullptr);
    const bool registered = state->registeredWithCollector;
    FreeUncollectable(state);
    if (registered)
        GC_unregister_my_thread();
}

void ShutdownThreads()
{
    DetachCurrentThread();
    // Threads still attached keep their states; they are only forgotten here.
    std::lock_guard<std::mutex> lock(s_ThreadsMutex);
    Delete(s_Threads);
    s_Threads = nullptr;
}

FrameScope::FrameScope(ThreadState* thread, const NatrunMethod* method) : m_Thread(thread)
{
    if (m_Thread->depth < kMaxRecordedFrames)
        m_Thread->frames[m_Thread->depth] = method;
    ++m_Thread->depth;
    ReportEnter(method);
}

FrameScope::~FrameScope()
{
    --m_Thread->depth;
    if (m_Thread->depth < kMaxRecordedFrames)
        ReportLeave(m_Thread->frames[m_Thread->depth]);
}

CollectorLockScope::CollectorLockScope()
{
    ++t_CollectorLockDepth;
}

CollectorLockScope::~CollectorLockScope()
{
    --t_CollectorLockDepth;
}

bool CollectorLockHeldByCurrentThread()
{
    return t_CollectorLockDepth > 0;
}
} // namespace natrun

using namespace natrun;

namespace
{
ThreadState* StateOf(NatrunThread* thread)
{
    return thread != nullptr ? thread->state : nullptr;
}

bool FrameAt(ThreadState* state, int32_t offset, NatrunStackFrameInfo* frame)
{
    // Offset 0 is the innermost frame.
    if (state == nullptr || frame == nullptr || offset < 0)
        return false;
    const int recorded = state->depth < kMaxRecordedFrames ? state->depth : kMaxRecordedFrames;
    if (offset >= recorded)
        return false;
    const NatrunMethod* method = state->frames[recorded - 1 - offset];
    frame->method = method;
    frame->codeAddress = reinterpret_cast<uintptr_t>(method->body);
    return true;
}

void WalkFrames(ThreadState* state, NatrunFrameWalkCallback callback, void* user)
{
    if (callback == nullptr)
        return;
    NatrunStackFrameInfo frame;
    for (int32_t offset = 0; FrameAt(state, offset, &frame); ++offset)
        callback(&frame, user);
}
} // namespace

extern "C" {
NatrunThread* natrun_thread_current()
{
    ThreadState* state = CurrentThreadState();
    return state != nullptr ? state->managed : nullptr;
}

NatrunThread* natrun_thread_attach(NatrunDomain*)
{
    if (!IsInitialized())
    {
        fprintf(stderr, "natrun: natrun_thread_attach before natrun_init\n");
        return nullptr;
    }
    ThreadState* state = AttachCurrentThread();
    return state != nullptr ? state->managed : nullptr;
}

void natrun_thread_detach(NatrunThread* thread)
{
    ThreadState* state = StateOf(thread);
    if (state == nullptr)
        return;
    if (state != CurrentThreadState())
    {
        fprintf(stderr, "natrun: a thread can only detach itself\n");
        return;
    }
    DetachCurrentThread();
}

NatrunThread** natrun_thread_get_all_attached_threads(size_t* count)
{
    std::lock_guard<std::mutex> lock(s_ThreadsMutex);
    const size_t size = s_Threads != nullptr ? s_Threads->size() : 0;
    if (count != nullptr)
        *count = size;
    // The array is the host's to release with natrun_free; it is traced only through the threads'
    // own states, which hold the same references.
    NatrunThread** threads = static_cast<NatrunThread**>(natrun_alloc((size + 1) * sizeof(NatrunThread*)));
    if (threads == nullptr)
        return nullptr;
    for (size_t i = 0; i < size; ++i)
        threads[i] = (*s_Threads)[i]->managed;
    threads[size] = nullptr;
    return threads;
}

bool natrun_is_vm_thread(NatrunThread*)
{
    // The runtime starts no threads of its own.
    return false;
}

void natrun_current_thread_walk_frame_stack(NatrunFrameWalkCallback callback, void* user)
{
    WalkFrames(CurrentThreadState(), callback, user);
}

void natrun_thread_walk_frame_stack(NatrunThread* thread, NatrunFrameWalkCallback callback, void* user)
{
    WalkFrames(StateOf(thread), callback, user);
}

bool natrun_current_thread_get_top_frame(NatrunStackFrameInfo* frame)
{
    return FrameAt(CurrentThreadState(), 0, frame);
}

bool natrun_thread_get_top_frame(NatrunThread* thread, NatrunStackFrameInfo* frame)
{
    return FrameAt(StateOf(thread), 0, frame);
}

bool natrun_current_thread_get_frame_at(int32_t offset, NatrunStackFrameInfo* frame)
{
    return FrameAt(CurrentThreadState(), offset, frame);
}

bool natrun_thread_get_frame_at(NatrunThread* thread, int32_t offset, NatrunStackFrameInfo* frame)
{
    return FrameAt(StateOf(thread), offset, frame);
}

int32_t natrun_current_thread_get_stack_depth()
{
    ThreadState* state = CurrentThreadState();
    return state != nullptr ? state->depth : 0;
}

int32_t natrun_thread_get_stack_depth(NatrunThread* thread)
{
    ThreadState* state = StateOf(thread);
    return state != nullptr ? state->depth : 0;
}

void natrun_set_default_thread_affinity(int64_t)
{
    // The runtime starts no threads, so there is nothing to pin.
}
}
