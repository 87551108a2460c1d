#pragma once
// PreloadManager: runs every PreloadManagerOperation. Operations wait in the preload queue until
// the loading thread "Loading.PreloadManager" takes the one of highest priority (the earliest among
// equals), moves it to the integration queue and performs it. The main thread integrates performed
// operations strictly in integration-queue order, only the head, within a time budget per frame
// chosen by the loading thread's priority; a head whose scene activation is held back blocks every
// operation behind it.
//
// AddToQueue may be called from any thread; everything else runs on the main thread. One mutex
// guards both queues and is never held across Perform or an integration step. The loading thread is
// started by the first integration step that finds work, never by AddToQueue.
#include <atomic>
#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Threads/CappedSemaphore.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadPriority.h"
#include "Runtime/Utilities/DynamicArray.h"

class PreloadManagerOperation;

class PreloadManager
{
public:
    enum UpdatePreloadingFlags : int
    {
        kUpdatePreloadingNone = 0,
        // The loading thread is not launched; held-back scene activation is integrated anyway.
        kUpdatePreloadingDontLaunchThread = 1,
        // Held-back scene activation is integrated anyway.
        kUpdatePreloadingIgnoreSceneActivation = 2,
    };

    PreloadManager();
    // Stops first.
    ~PreloadManager();
    PreloadManager(const PreloadManager&) = delete;
    PreloadManager& operator=(const PreloadManager&) = delete;

    // Takes a reference of its own.
    void AddToQueue(PreloadManagerOperation* operation);
    // One frame's integration: everything when an operation must complete next frame, otherwise
    // operations while the budget lasts.
    void UpdatePreloading();
    // Returns when both queues are empty; held-back scene activation does not stop it.
    void WaitForAllAsyncOperationsToComplete();
    bool IsLoadingOrQueued();

    // The loading thread's priority as scripts set it (the system may schedule the thread otherwise);
    // it chooses the integration budget.
    void SetThreadPriority(ThreadPriority priority);
    ThreadPriority GetThreadPriority() const { return m_ThreadPriority; }

    // Ends the loading thread after integrating what it performed; operations still queued are
    // never performed (their waiting coroutine is cleaned up, never continued).
    void Stop();

    // One integration step with the flags (UpdatePreloadingFlags); true when an operation completed.
    bool UpdatePreloadingSingleStep(int flags, int budgetMs);
    // The per-frame budget of a loading-thread priority, in milliseconds.
    static int GetIntegrationBudgetMs(int threadPriority);

    // For tests and diagnostics.
    bool IsLoadingThreadRunning() const { return m_Thread.IsRunning(); }

private:
    static void* LoadingThreadEntry(void* manager);
    void RunLoadingThread();
    void ProcessSingleOperation();
    PreloadManagerOperation* ChooseNextOperation();
    void LaunchLoadingThreadIfNeeded(int flags);

    Thread m_Thread;
    ThreadPriority m_ThreadPriority = kBelowNormalPriority;
    Semaphore m_QueueSemaphore;
    Semaphore m_IntegrationDoneSemaphore;
    Mutex m_QueueMutex;
    CappedSemaphore m_PerformedSignal{1};
    CappedSemaphore m_ObjectsIntegratedSignal{1};
    std::atomic<int32_t> m_ObjectLoadingCount{0};
    dynamic_array<PreloadManagerOperation*> m_PreloadQueue;
    dynamic_array<PreloadManagerOperation*> m_IntegrationQueue;
    // Captured when the thread is launched; cleared by the thread once attached.
    std::atomic<ScriptingDomainPtr> m_Domain{nullptr};
};

// Constructs the manager on first call. Main thread.
PreloadManager& GetPreloadManager();
// Null until the first GetPreloadManager.
PreloadManager* GetPreloadManagerPtr();
// Stop on the manager when there is one (the player quits).
void StopPreloadManager();
// Destroys the manager (which stops first).
void ReleasePreloadManager();
