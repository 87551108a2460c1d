#pragma once
// A background job whose worker's thread priority can be raised while it runs: the priority is
// applied when the job starts, changed at once while it runs, and the worker returns to the lowest
// priority when the job ends. Scheduled with BackgroundJobQueue::SchedulePriorityMutableJob; the
// object must outlive the job.
#include <cstdint>

#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/ThreadPriority.h"

class PriorityMutableBackgroundJob
{
public:
    PriorityMutableBackgroundJob(JobFunc* function, void* userData) : m_Function(function), m_UserData(userData) {}
    PriorityMutableBackgroundJob(const PriorityMutableBackgroundJob&) = delete;
    PriorityMutableBackgroundJob& operator=(const PriorityMutableBackgroundJob&) = delete;

    // The lowest priority requests none.
    void SetThreadPriority(ThreadPriority priority);

    // The job function the background queue runs, with the job as user data.
    static void jobFuncWrapper(void* job);

private:
    void ApplyPriority(ThreadPriority priority);

    JobFunc* m_Function;
    void* m_UserData;
    // Orders priority changes against the job's start and end.
    Mutex m_Mutex;
    ThreadPriority m_Priority = kLowestPriority;
    bool m_Running = false;
    uint64_t m_ThreadId = 0;
};
