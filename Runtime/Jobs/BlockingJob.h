#pragma once
// A job that holds a worker until its owner lets it go: Schedule returns once the job has started
// on a worker, which then stays busy until SetSleepInterval(0); only then does the job's function
// (when one is given) run. Complete before the object is destroyed.
#include <atomic>
#include <cstdint>

#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Threads/Semaphore.h"

class BlockingJob
{
public:
    BlockingJob() = default;
    BlockingJob(const BlockingJob&) = delete;
    BlockingJob& operator=(const BlockingJob&) = delete;

    // A queue without an active worker has none to hold: the error is logged and nothing is
    // scheduled (the returned fence is cleared).
    JobFence Schedule(JobQueue& queue, JobFunc* function, void* userData);
    // On the main queue.
    JobFence Schedule(JobFunc* function, void* userData);
    // The held worker polls the interval; 0 releases it.
    void SetSleepInterval(int milliseconds) { m_Data.sleepInterval.store(milliseconds); }
    // Waits for the job (running other jobs meanwhile) and forgets it.
    void Complete();

private:
    struct JobData
    {
        Semaphore semaphore;
        std::atomic<int32_t> sleepInterval{0};
        JobFunc* function = nullptr;
        void* userData = nullptr;
    };

    static void Execute(void* data);

    JobQueue* m_Queue = nullptr;
    JobData m_Data;
    JobFence m_Fence;
};
