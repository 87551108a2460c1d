#pragma once
// The job scheduler core: a fixed pool of job records addressed by versioned handles, run on a
// fixed set of worker threads that each own a work-stealing lane. JobQueue is the engine's object
// over it; nothing else should call these functions directly.
#include <cstddef>
#include <cstdint>

#include "Runtime/Threads/ThreadPriority.h"

class Thread;
struct WorkStealingRange;
struct ujob_control_t;

// Low 32 bits the job index, high 32 bits the job record's version. 0 is the empty handle; a
// handle whose version no longer matches its record names a finished job.
typedef uint64_t ujob_handle_t;

typedef void (*ujob_job_function)(void* userData);
typedef void (*ujob_for_function)(void* userData, uint32_t index);

struct JobsCallbackFunctions
{
    ujob_for_function execute;          // per index; for a caller-supplied range, per participant
    void (*prepare)(void* userData);    // when the job is put into a lane; may be null
    void (*completion)(void* userData); // once, after the last participant; may be null
};

// Start-up and shutdown. `allocate` and `free` own every block of the core.
ujob_control_t* ujob_init(const char* name, int workerCount, size_t tempAllocatorSize, ThreadPriority priority,
                          void* (*allocate)(size_t size, size_t alignment));
void ujob_shutdown(ujob_control_t* control, void (*free)(void* pointer), int steal, int reserved = 0);

// Scheduling. Finished handles among the dependencies are ignored.
ujob_handle_t ujob_schedule_single(ujob_control_t* control, ujob_job_function function, void* userData,
                                   const ujob_handle_t* dependencies, int dependencyCount);
ujob_handle_t ujob_schedule_parallel_for(ujob_control_t* control, const JobsCallbackFunctions* functions,
                                         void* userData, WorkStealingRange* range, uint32_t count, uint32_t batchSize,
                                         const ujob_handle_t* dependencies, int dependencyCount);
ujob_handle_t ujob_combine_dependencies(ujob_control_t* control, const ujob_handle_t* dependencies, int count);

// Prepared jobs start on ujob_schedule_job, or when waited on or depended on unless manual.
ujob_handle_t ujob_allocate_job_single(ujob_control_t* control, ujob_job_function function, void* userData,
                                       const ujob_handle_t* dependencies, int dependencyCount, int manual);
ujob_handle_t ujob_allocate_job_parallel_for(ujob_control_t* control, const JobsCallbackFunctions* functions,
                                             void* userData, WorkStealingRange* range, uint32_t count,
                                             uint32_t batchSize, const ujob_handle_t* dependencies, int dependencyCount,
                                             int manual);
ujob_handle_t ujob_allocate_sync_job(ujob_control_t* control);
// 1 only when the job had no work and completed inside the call.
int ujob_schedule_job(ujob_control_t* control, ujob_handle_t handle);
bool ujob_is_complete(ujob_control_t* control, ujob_handle_t handle);

// Running and waiting.
void ujob_kick_jobs(ujob_control_t* control);
void ujob_wait_for(ujob_control_t* control, ujob_handle_t handle, int steal);
void ujob_wait_all(ujob_control_t* control, int steal);
bool ujob_execute_one_job(ujob_control_t* control);

// Workers.
int ujob_get_active_job_count(ujob_control_t* control);
int ujob_get_worker_thread_count(ujob_control_t* control);
int ujob_get_worker_thread_count_max(ujob_control_t* control);
Thread* ujob_get_thread(ujob_control_t* control, int index);
void ujob_set_thread_priority(ujob_control_t* control, int index, ThreadPriority priority);
void ujob_set_worker_thread_count(ujob_control_t* control, int count);
