#pragma once
// Deferred scheduling: inside a JobBatchScope, schedule requests made on the thread are queued in
// the scope's batch instead of run, and later replayed together into one dispatcher (Transfer or
// KickJobs). Outside a scope a request runs at once through a dispatcher of its own.
//
//     ThreadedJobBatch::JobBatch batch(kMemTempJobAlloc);
//     {
//         ThreadedJobBatch::JobBatchScope scope(batch);
//         RunCodeThatSchedules(); // calls DeferScheduleJobsInternal
//     }
//     batch.KickJobs();
#include "Runtime/Allocator/MemLabel.h"

class AtomicQueue;
class JobBatchDispatcher;

namespace ThreadedJobBatch
{
typedef void ScheduleJobsFunction(JobBatchDispatcher& dispatcher, void* userData);

class JobBatch
{
public:
    explicit JobBatch(const MemLabelId& label);
    // Requests still pending are dropped.
    ~JobBatch();
    JobBatch(const JobBatch&) = delete;
    JobBatch& operator=(const JobBatch&) = delete;

    // Queues the request in the calling thread's current batch, or runs it at once without one.
    static void DeferScheduleJobsInternal(ScheduleJobsFunction* function, void* userData);
    // Runs every pending request with `dispatcher`, in the order they were made.
    void Transfer(JobBatchDispatcher& dispatcher);
    // Transfers into a dispatcher of its own and kicks it.
    void KickJobs();

private:
    void Defer(ScheduleJobsFunction* function, void* userData);

    AtomicQueue* m_Pending;
    AtomicQueue* m_Free; // spent request nodes
    MemLabelId m_Label;
};

// Makes `batch` the calling thread's current batch for the scope's life.
class JobBatchScope
{
public:
    explicit JobBatchScope(JobBatch& batch);
    ~JobBatchScope();
    JobBatchScope(const JobBatchScope&) = delete;
    JobBatchScope& operator=(const JobBatchScope&) = delete;

private:
    JobBatch* m_Previous;
};
} // namespace ThreadedJobBatch
