#pragma once
// What runs for a script job once the job system starts it: the managed (or compiled) function of
// its reflection record on the job struct's copy, with the thread marked as running job code, and
// the cleanups that free the copy and the containers marked for deallocation. The job functions of
// every schedule shape, on workers (or on the calling thread in run-now mode).
#include <cstdint>

struct JobReflectionData;
struct ManagedJobData;

// One job struct of a group that runs through one function of the first record.
struct ExecuteJobData
{
    void* jobData;
    JobReflectionData* reflectionData;
};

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

// Runs function `functionIndex` (0-2) of the first record once on one to three job structs with the
// caller's two pointers, under the given safety word; with `markAsJob` the thread counts as running
// job code. Other counts or indices run nothing. Used by graphs that own their job structs.
void ExecuteJobWithSharedJobData(const ExecuteJobData* datas, int count, int functionIndex, void* pointerA,
                                 void* pointerB, bool, uint32_t safetyWord, bool, bool markAsJob);
