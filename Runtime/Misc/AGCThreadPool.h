#pragma once
// The asset garbage collector's helper threads, "AssetGarbageCollectorHelper": made with the
// collector and parked on a semaphore between collections. The main thread hands each helper one job with
// RunJobs and collects them with WaitJobs; the work and done semaphores are the only hand-over, so
// a helper runs only between those two calls.
#include <atomic>

#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/DynamicArray.h"

class GarbageCollectorThreadState;

typedef void* (*AGCJobFunction)(void* threadState);

class AGCThread
{
public:
    // Returns once the thread has parked in its loop.
    AGCThread();
    // Stops the thread and waits for its exit.
    ~AGCThread();
    AGCThread(const AGCThread&) = delete;
    AGCThread& operator=(const AGCThread&) = delete;

    void Start(AGCJobFunction job, void* argument);
    void Wait();
    bool IsRunning() const { return m_Thread.IsRunning(); }

private:
    static void* RunThread(void* self);
    void Run();

    Thread m_Thread;
    Semaphore m_Work;
    Semaphore m_Done;
    std::atomic<bool> m_Running{false};
    AGCJobFunction m_Job = nullptr;
    void* m_Argument = nullptr;
};

class AGCThreadPool
{
public:
    explicit AGCThreadPool(int helperCount);
    ~AGCThreadPool();
    AGCThreadPool(const AGCThreadPool&) = delete;
    AGCThreadPool& operator=(const AGCThreadPool&) = delete;

    int GetThreadCount() const { return int(m_Threads.size()); }
    // Helper i runs job(states[i]); the arrays hold at least GetThreadCount() states.
    void RunJobs(GarbageCollectorThreadState* const* states, AGCJobFunction job);
    void WaitJobs();

private:
    dynamic_array<AGCThread*> m_Threads;
};
