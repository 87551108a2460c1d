#pragma once
// What runs for a script job once the job system starts it: the managed (or compiled) function of
// its reflection record on the job struct's copy, with the thread marked as running job code, and
// the cleanups that free the copy and the containers marked for deallocation. The job functions of
// every schedule shape, on workers (or on the calling thread in run-now mode).
struct ManagedJobData;

// Single job: runs on the shared copy, then frees the block.
void ForwardJobToManaged(void* data);
// One participant of a parallel job, on a private copy of the job struct.
void ForwardJobForEachToManaged(void* data, unsigned jobIndex);
// A deferred-length participant: nothing when the list was empty at start.
void ForwardJobForEachToManagedDefer(void* data, unsigned jobIndex);
// The compiled pre-execute function (when there is one) on the shared copy, once per job.
void ForwardJobForEachToManagedPreExecute(void* data);
// One job of the read-write transform shape; `record` is a ManagedManualForEachJobData.
void ForwardJobManualForEachToManaged(void* record);
void ForwardJobForEachCleanup(void* data);
// The deferred shape's range, sized from its list when the job starts, and its cleanup.
void PrepareDeferWorkstealingRangeJob(void* data);
void CleanupDeferWorkstealingRangeJob(void* data);
