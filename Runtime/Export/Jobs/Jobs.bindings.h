#pragma once
// The native side of the script classes Oxlen.Jobs.JobHandle and
// Oxlen.Jobs.LowLevel.Unsafe.JobsUtility: completing and combining job handles, the work-stealing
// ranges read from inside jobs, and the job-system switches. Handle calls work from any thread and
// use that thread's batch dispatcher; the switches are main-thread calls.
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Scripting/InternalCallTable.h"

namespace ScriptingJobs
{
// While false every script job runs its managed function even when a compiled one exists.
bool GetJobCompilerEnabled();
void SetJobCompilerEnabled(bool enabled);

// One fence for two (or three, or `count`): an empty job after all of them; with two, an empty one
// of them gives the other without a job.
JobFence CombineDependenciesInternal2(const JobFence& a, const JobFence& b);
JobFence CombineDependenciesInternal3(const JobFence& a, const JobFence& b, const JobFence& c);
JobFence CombineDependenciesInternalPtr(const JobFence* fences, int count);

// Kicks the calling thread's scripting batch, then waits for the fence (running other jobs) and
// clears it.
void ScheduleBatchedScriptingJobsAndComplete(JobFence& fence);
void ScheduleBatchedScriptingJobsAndCompleteAll(JobFence* fences, int count);
} // namespace ScriptingJobs

InternalCallTable GetJobsBindings();
