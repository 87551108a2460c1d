#pragma once
// One JobBatchDispatcher per thread for the script job layer, kicked all at once when needed.
class JobBatchDispatcher;

// The calling thread's dispatcher (never kicking on its own), created on first use.
JobBatchDispatcher* GetScriptingJobBatchScheduler();
void ScheduleBatchedJobsForAllDispatchers();

void InitializeBatchedJobs();
// Frees every thread's dispatcher without kicking it; only once no other thread uses one.
void CleanupBatchedJobs();
