#include "Runtime/PreloadManager/PreloadManager.h"

#include <climits>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Misc/BootConfigParameter.h"
#include "Runtime/PreloadManager/LoadingClock.h"
#include "Runtime/PreloadManager/PreloadManagerOperation.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Scripting/NatrunBinding.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingThreadAttach.h"

namespace
{
BootConfig::Parameter<unsigned int> s_ThreadStackSize("preload-manager-thread-stack-size", 0u);
BootConfig::Parameter<unsigned long long> s_TempAllocatorSize("memorysetup-temp-allocator-size-preload-manager",
                                                              262144ull);

profiling::Marker s_UpdatePreloadingMarker(profiling::kProfilerCategoryLoading, "UpdatePreloading", 0);
profiling::Marker s_IntegrateMarker(profiling::kProfilerCategoryLoading, "Application.Integrate Assets in Background",
                                    0);
profiling::Marker s_SingleStepMarker(profiling::kProfilerCategoryLoading, "Preload Single Step", 0);
profiling::Marker s_PerformMarker(profiling::kProfilerCategoryLoading, "Application.Preload Assets", 0);
profiling::Marker s_WaitForIntegrationMarker(profiling::kProfilerCategoryLoading, "Application.Wait for Integration",
                                             0);
profiling::Marker s_WaitForAllMarker(profiling::kProfilerCategoryLoading, "Application.WaitForAsyncOperationToComplete",
                                     0);
profiling::Marker s_StopMarker(profiling::kProfilerCategoryLoading, "PreloadManager.Stop", 0);

// The blocking wait's slice, and the time after which it lets the suspend-point hooks run.
constexpr int kWaitSliceMs = 16;

PreloadManager* s_PreloadManager = nullptr;

void InvokeSuspendPointHook(bool loading)
{
    profiling::CallbacksProfiler<&GlobalCallbacks::suspendPointHook> sample("suspendPointHook.Invoke");
    GlobalCallbacks::Get().suspendPointHook.Invoke(loading);
}
} // namespace

PreloadManager::PreloadManager() : m_PreloadQueue(kMemManager), m_IntegrationQueue(kMemManager)
{
    m_Thread.SetName("Loading.PreloadManager");
    m_Thread.SetPriority(m_ThreadPriority);
}

PreloadManager::~PreloadManager()
{
    Stop();
}

int PreloadManager::GetIntegrationBudgetMs(int threadPriority)
{
    constexpr int kBudgets[] = {2, 4, 10, 4, 50};
    if (threadPriority < 0 || threadPriority >= int(sizeof(kBudgets) / sizeof(kBudgets[0])))
        return 4;
    return kBudgets[threadPriority];
}

void PreloadManager::AddToQueue(PreloadManagerOperation* operation)
{
    Mutex::AutoLock lock(m_QueueMutex);
    operation->AddRef();
    m_PreloadQueue.push_back(operation);
    m_QueueSemaphore.Signal();
}

bool PreloadManager::IsLoadingOrQueued()
{
    Mutex::AutoLock lock(m_QueueMutex);
    return !m_PreloadQueue.empty() || !m_IntegrationQueue.empty();
}

void PreloadManager::SetThreadPriority(ThreadPriority priority)
{
    m_ThreadPriority = priority;
    m_Thread.SetPriority(priority);
}

// ---- Loading thread ----

void* PreloadManager::LoadingThreadEntry(void* manager)
{
    static_cast<PreloadManager*>(manager)->RunLoadingThread();
    return nullptr;
}

void PreloadManager::RunLoadingThread()
{
    if (ScriptingDomainPtr domain = m_Domain.exchange(nullptr))
        ScopedThreadAttach attach(domain); // stays attached for the thread's life
    for (;;)
    {
        m_QueueSemaphore.WaitForSignal();
        ProfilerCallbackInvoke<CallbackArray, &GlobalCallbacks::preloadManagerLoop>::Invoke(
            "preloadManagerLoop.Invoke");
        if (m_Thread.IsQuitSignaled())
            break;
        ProcessSingleOperation();
        if (MemoryManager* memory = GetMemoryManagerPtr())
            memory->ThreadTempAllocFrameMaintenance();
    }
}

PreloadManagerOperation* PreloadManager::ChooseNextOperation()
{
    Mutex::AutoLock lock(m_QueueMutex);
    if (m_PreloadQueue.empty())
        return nullptr;
    size_t chosen = 0;
    for (size_t i = 1; i < m_PreloadQueue.size(); ++i)
    {
        if (m_PreloadQueue[i]->GetPriority() > m_PreloadQueue[chosen]->GetPriority())
            chosen = i;
    }
    PreloadManagerOperation* operation = m_PreloadQueue[chosen];
    m_PreloadQueue.erase(m_PreloadQueue.begin() + chosen);
    m_IntegrationQueue.push_back(operation);
    if (operation->CanLoadObjects())
        m_ObjectLoadingCount.fetch_add(1);
    return operation;
}

void PreloadManager::ProcessSingleOperation()
{
    PreloadManagerOperation* operation = ChooseNextOperation();
    if (operation == nullptr)
        return;
    operation->m_PerformStart = LoadingClock::Now();
    if (!operation->CanPerformWhileObjectsLoading())
    {
        // An operation that loads objects itself does not wait for its own integration.
        const int32_t own = operation->CanLoadObjects() ? 1 : 0;
        while (m_ObjectLoadingCount.load() > own)
            m_ObjectsIntegratedSignal.WaitForSignal();
    }
    {
        ProfilerMarkerScope sample(s_PerformMarker);
        operation->Perform();
    }
    operation->m_PerformDuration = LoadingClock::Now() - operation->m_PerformStart;
    // Read first: once the state says performed the main thread may integrate and free it.
    const bool parallel = operation->GetAllowParallelExecution();
    operation->SetState(PreloadManagerOperation::kPerformed);
    m_PerformedSignal.Signal();
    if (!parallel)
    {
        ProfilerMarkerScope sample(s_WaitForIntegrationMarker);
        m_IntegrationDoneSemaphore.WaitForSignal();
    }
}

// ---- Main thread ----

void PreloadManager::LaunchLoadingThreadIfNeeded(int flags)
{
    if ((flags & kUpdatePreloadingDontLaunchThread) != 0 || m_Thread.IsRunning())
        return;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        if (m_PreloadQueue.empty())
            return;
    }
    // A thread that ended is joined before it runs again.
    m_Thread.WaitForExit(false);
    m_Domain.store(IsNatrunBound() ? scripting_domain_get() : nullptr);
    m_Thread.SetTempAllocatorSize(s_TempAllocatorSize);
    // The processor affinity is ignored on this platform.
    if (!m_Thread.Run(&LoadingThreadEntry, this, s_ThreadStackSize, 1))
        m_Domain.store(nullptr);
}

bool PreloadManager::UpdatePreloadingSingleStep(int flags, int budgetMs)
{
    ProfilerMarkerScope sample(s_SingleStepMarker);
    LaunchLoadingThreadIfNeeded(flags);
    PreloadManagerOperation* head = nullptr;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        if (m_IntegrationQueue.empty())
            return false;
        head = m_IntegrationQueue[0];
    }
    // Read before the slice: an operation performed meanwhile gets its final slice next time.
    const PreloadManagerOperation::State state = head->GetState();
    const uint64_t sliceStart = LoadingClock::Now();
    const bool sliced = head->IntegrateTimeSliced(budgetMs);
    head->m_TimeSlicedIntegrationDuration += LoadingClock::Now() - sliceStart;
    if (!sliced || state != PreloadManagerOperation::kPerformed)
        return false;
    const int anyActivation = kUpdatePreloadingDontLaunchThread | kUpdatePreloadingIgnoreSceneActivation;
    if ((flags & anyActivation) == 0 && !head->GetAllowSceneActivation())
        return false;

    {
        Mutex::AutoLock lock(m_QueueMutex);
        m_IntegrationQueue.erase(m_IntegrationQueue.begin());
    }
    const uint64_t integrateStart = LoadingClock::Now();
    head->IntegrateMainThread();
    if (head->CanLoadObjects())
    {
        m_ObjectLoadingCount.fetch_sub(1);
        m_ObjectsIntegratedSignal.Signal();
    }
    if (!head->GetAllowParallelExecution())
        m_IntegrationDoneSemaphore.Signal();
    const uint64_t now = LoadingClock::Now();
    head->SetFinalTiming(LoadingClock::ToMilliseconds(head->m_PerformDuration),
                         LoadingClock::ToMilliseconds(now - integrateStart),
                         LoadingClock::ToMilliseconds(head->m_TimeSlicedIntegrationDuration),
                         LoadingClock::ToMilliseconds(now - head->m_PerformStart));
    head->SetState(PreloadManagerOperation::kDone);
    head->InvokeCoroutine();
    head->Release();
    return true;
}

void PreloadManager::UpdatePreloading()
{
    ProfilerMarkerScope sample(s_UpdatePreloadingMarker);
    bool mustComplete = false;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        for (PreloadManagerOperation* operation : m_PreloadQueue)
            mustComplete = mustComplete || operation->MustCompleteNextFrame();
        for (PreloadManagerOperation* operation : m_IntegrationQueue)
            mustComplete = mustComplete || operation->MustCompleteNextFrame();
    }
    if (mustComplete)
    {
        WaitForAllAsyncOperationsToComplete();
        return;
    }
    {
        ProfilerMarkerScope integrate(s_IntegrateMarker);
        const int budget = GetIntegrationBudgetMs(GetThreadPriority());
        const uint64_t start = LoadingClock::Now();
        int remaining = budget;
        while (UpdatePreloadingSingleStep(kUpdatePreloadingNone, remaining))
        {
            remaining = budget - int(LoadingClock::ElapsedMilliseconds(start));
            if (remaining <= 0)
                break;
        }
    }
    InvokeSuspendPointHook(false);
}

void PreloadManager::WaitForAllAsyncOperationsToComplete()
{
    ProfilerMarkerScope sample(s_WaitForAllMarker);
    const ThreadPriority saved = GetThreadPriority();
    SetThreadPriority(kHighPriority);
    uint64_t sliceStart = LoadingClock::Now();
    int idleSteps = 0;
    while (IsLoadingOrQueued())
    {
        const bool completed = UpdatePreloadingSingleStep(kUpdatePreloadingIgnoreSceneActivation, kWaitSliceMs);
        if (BackgroundJobQueue* jobs = GetBackgroundJobQueue())
            jobs->ExecuteMainThreadJobs();
        if (LoadingClock::ElapsedMilliseconds(sliceStart) >= uint64_t(kWaitSliceMs))
        {
            InvokeSuspendPointHook(IsLoadingOrQueued());
            sliceStart = LoadingClock::Now();
            continue;
        }
        idleSteps = completed ? 0 : idleSteps + 1;
        if (idleSteps >= 2)
        {
            // Nothing to integrate: wait a little for the loading thread's next Perform.
            (void)m_PerformedSignal.WaitForSignal(1);
            idleSteps = 0;
        }
    }
    SetThreadPriority(saved);
}

void PreloadManager::Stop()
{
    ProfilerMarkerScope sample(s_StopMarker);
    m_Thread.SignalQuit();
    std::atomic_thread_fence(std::memory_order_seq_cst);
    m_QueueSemaphore.Signal();
    // What the thread performed is integrated, held-back scene activation included, so that a
    // thread waiting for an integration can end.
    for (;;)
    {
        bool integrating = false;
        {
            Mutex::AutoLock lock(m_QueueMutex);
            integrating = !m_IntegrationQueue.empty();
        }
        if (!m_Thread.IsRunning() && !integrating)
            break;
        UpdatePreloadingSingleStep(kUpdatePreloadingDontLaunchThread, INT_MAX);
        Thread::Sleep(0.01);
    }
    m_Thread.WaitForExit(false);
    while (m_QueueSemaphore.WaitForSignal(0))
    {
    }

    dynamic_array<PreloadManagerOperation*> abandoned(kMemTempAlloc);
    {
        Mutex::AutoLock lock(m_QueueMutex);
        abandoned.assign_range(m_PreloadQueue.begin(), m_PreloadQueue.end());
        m_PreloadQueue.clear_dealloc();
    }
    for (PreloadManagerOperation* operation : abandoned)
    {
        operation->CleanupCoroutine();
        // It never completes: holding its managed object would keep both alive for good.
        operation->ClearCachedScriptingObject();
        operation->Release();
    }
    m_Domain.store(nullptr);
}

PreloadManager& GetPreloadManager()
{
    if (s_PreloadManager == nullptr)
        s_PreloadManager = OXLEN_NEW(PreloadManager, kMemManager)();
    return *s_PreloadManager;
}

PreloadManager* GetPreloadManagerPtr()
{
    return s_PreloadManager;
}

void StopPreloadManager()
{
    if (s_PreloadManager != nullptr)
        s_PreloadManager->Stop();
}

void ReleasePreloadManager()
{
    OXLEN_DELETE(s_PreloadManager, kMemManager);
}
