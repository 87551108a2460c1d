// The worker accessors and the active worker count.
#include <algorithm>

#include "Runtime/Jobs/Internal/UjobControl.h"
#include "Runtime/Jobs/Internal/UjobWork.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Thread.h"

int ujob_get_active_job_count(ujob_control_t* control)
{
    return control->activeJobs.load();
}

int ujob_get_worker_thread_count(ujob_control_t* control)
{
    return control->activeWorkers.load();
}

int ujob_get_worker_thread_count_max(ujob_control_t* control)
{
    return control->maximumWorkers;
}

Thread* ujob_get_thread(ujob_control_t* control, int index)
{
    return &control->threads[index];
}

void ujob_set_thread_priority(ujob_control_t* control, int index, ThreadPriority priority)
{
    control->threads[index].SetPriority(priority);
}

void ujob_set_worker_thread_count(ujob_control_t* control, int count)
{
    // A negative count would stop every wake-up and every run on the queueing thread alike.
    if (count < 0)
    {
        ErrorStringMsg("ujob_set_worker_thread_count: the worker count must not be negative (%d)", count);
        return;
    }
    const int active = std::min(control->maximumWorkers, count);
    control->activeWorkers.store(active);
    if (active == 0)
        ujob_run_lane0_ready_jobs(control);
}
