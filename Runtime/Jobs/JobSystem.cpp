#include "Runtime/Jobs/JobSystem.h"

#include <algorithm>

#include "PlatformDependent/iPhonePlayer/PlatformThreadConfig.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Jobs/JobBatchDispatcher.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BootConfigParameter.h"
#include "Runtime/Profiler/Marker.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Threads/Mutex.h"

namespace
{
constexpr int kAutomaticWorkerCount = -1;
constexpr int kMaxConfiguredWorkers = 64;

BootConfig::Parameter<int> s_JobWorkerCount("job-worker-count", kAutomaticWorkerCount);

profiling::Marker s_CreateJobSystemMarker(profiling::kProfilerCategoryOther, "Create Job System",
                                          profiling::Marker::kFlagNone);

Mutex s_JobQueueSetThreadCount;
bool s_IsJobQueueThreadCountForceSet = false;
int s_JobQueueThreadCountRequest = 0;
void (*s_ScriptJobsShutdownHook)() = nullptr;
} // namespace

namespace JobSystem
{
int GetWorkerCountFromBootConfig(int platformMaximum)
{
    const int option = s_JobWorkerCount;
    if (option == kAutomaticWorkerCount)
        return kAutomaticWorkerCount;

    const int limit = std::min(kMaxConfiguredWorkers, platformMaximum);
    if (option >= 0 && option <= limit)
    {
        LogStringMsg("JobSystem: Creating JobQueue using job-worker-count value %d\n", option);
        return option;
    }
    LogStringMsg("JobSystem: Invalid job-worker-count value %d must be between %d->%d\n", option, 0, limit);
    if (option < 0)
        return kAutomaticWorkerCount;
    LogStringMsg("JobSystem: Clamping job-worker-count value %d to %d\n", option, limit);
    return limit;
}

void CreateJobSystem()
{
    ProfilerMarkerScope sample(s_CreateJobSystemMarker);
    const int count = GetWorkerCountFromBootConfig(PlatformThreadConfig::GetJobSchedulerMaxThreadsFromCommandLine());
    CreateJobQueue("Job", "Worker", count, true);
    CreateBackgroundJobQueue();
    InitializeBatchedJobs();

    Mutex::AutoLock lock(s_JobQueueSetThreadCount);
    s_IsJobQueueThreadCountForceSet = count != kAutomaticWorkerCount;
    s_JobQueueThreadCountRequest = GetJobQueue()->GetMaximumThreadCount();
}

void SetScriptJobsShutdownHook(void (*hook)())
{
    s_ScriptJobsShutdownHook = hook;
}

void ShutdownJobThreads()
{
    if (s_ScriptJobsShutdownHook != nullptr)
        s_ScriptJobsShutdownHook();
    GetScriptingJobBatchScheduler()->KickJobs();
    GetJobQueue()->Shutdown(JobQueue::kShutdownWaitForJobs);
    GetBackgroundJobQueue()->GetJobQueue().Shutdown(JobQueue::kShutdownWaitForJobsStealing);
}

void DestroyJobSystem()
{
    CleanupBatchedJobs();
    DestroyBackgroundJobQueue();
    DestroyJobQueue();
}

int GetJobQueueMaximumThreadCount()
{
    return GetJobQueue()->GetMaximumThreadCount();
}

int GetJobQueueWorkerThreadCount()
{
    return GetJobQueue()->GetWorkerThreadCount();
}

void RequestSetJobQueueWorkerThreadCount(int count)
{
    Mutex::AutoLock lock(s_JobQueueSetThreadCount);
    s_JobQueueThreadCountRequest = count;
    if (!s_IsJobQueueThreadCountForceSet)
        GetJobQueue()->SetWorkerThreadCount(count);
}

void ForceSetJobQueueWorkerThreadCount(int count)
{
    Mutex::AutoLock lock(s_JobQueueSetThreadCount);
    s_IsJobQueueThreadCountForceSet = true;
    GetJobQueue()->SetWorkerThreadCount(count);
}

void ResetJobQueueWorkerThreadCount()
{
    Mutex::AutoLock lock(s_JobQueueSetThreadCount);
    s_IsJobQueueThreadCountForceSet = false;
    GetJobQueue()->SetWorkerThreadCount(s_JobQueueThreadCountRequest);
}

bool ExecuteOneJobQueueJob()
{
    return JobQueueCreated() && GetJobQueue()->ExecuteOneJob();
}
} // namespace JobSystem
