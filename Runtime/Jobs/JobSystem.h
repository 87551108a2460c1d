#pragma once
// The job system's life in the engine: it creates the main and the background job queue at engine
// start, decides the number of job workers from the boot configuration, and stops and destroys the
// queues at engine end. Between the two, the main queue's active worker count may be changed: a
// forced count holds until it is reset, while requests are only remembered meanwhile.
#include "Runtime/Jobs/JobFence.h"

namespace JobSystem
{
void CreateJobSystem();
// Releases what script jobs keep (the hook below), then no more jobs run; the workers are joined.
void ShutdownJobThreads();
// The scripting layer's release of its job records, run first by ShutdownJobThreads; null for none.
void SetScriptJobsShutdownHook(void (*hook)());
void DestroyJobSystem();

int GetJobQueueMaximumThreadCount();
int GetJobQueueWorkerThreadCount();
// Counts run from 0 to the maximum.
void RequestSetJobQueueWorkerThreadCount(int count);
void ForceSetJobQueueWorkerThreadCount(int count);
// Ends a forced count: the last request applies.
void ResetJobQueueWorkerThreadCount();
// False without a main queue; else whether a job completed while one job ran on the caller.
bool ExecuteOneJobQueueJob();

// The worker count that the "job-worker-count" boot option asks for on a platform that allows
// `platformMaximum` job workers: -1 (automatic) when the option is absent or negative, else the
// option limited to min(64, platformMaximum). Invalid values are logged.
int GetWorkerCountFromBootConfig(int platformMaximum);
} // namespace JobSystem
