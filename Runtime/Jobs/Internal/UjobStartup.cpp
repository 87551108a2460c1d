// Start-up and shutdown of the scheduler core: ujob_init, the worker threads' routine and
// ujob_shutdown.
#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/Internal/UjobControl.h"
#include "Runtime/Jobs/Internal/UjobLaneAllocator.h"
#include "Runtime/Jobs/Internal/UjobWork.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/FormatString.h"

namespace
{
constexpr size_t kQueueNameSize = 512;

struct WorkerStart
{
    int index;
    ujob_control_t* control;
    char queueName[kQueueNameSize];
};

template <typename T>
T* AllocateArray(void* (*allocate)(size_t, size_t), size_t count)
{
    return static_cast<T*>(allocate(sizeof(T) * count, std::max<size_t>(alignof(T), 64)));
}

void* worker_thread_routine(void* userData)
{
    WorkerStart* start = static_cast<WorkerStart*>(userData);
    ujob_control_t* control = start->control;
    profiler_initialize_thread(start->queueName, Format("Worker %d", start->index).c_str(), nullptr, nullptr);
    ujob_lane_t* lane = &control->lanes[start->index + 1];
    ujob_set_thread_lane(reinterpret_cast<uintptr_t>(lane));
    while (control->shutDown.load() == 0)
        lane_guts(control, lane, true, true);
    ujob_set_thread_lane(0);
    profiler_cleanup_thread();
    OXLEN_FREE(kMemJobScheduler, start);
    return nullptr;
}

void StartWorker(ujob_control_t* control, const char* name, int index, size_t tempAllocatorSize,
                 ThreadPriority priority)
{
    WorkerStart* start = static_cast<WorkerStart*>(OXLEN_MALLOC(kMemJobScheduler, sizeof(WorkerStart)));
    start->index = index;
    start->control = control;
    strncpy(start->queueName, name, kQueueNameSize - 1);
    start->queueName[kQueueNameSize - 1] = '\0';

    Thread& thread = control->threads[index];
    thread.SetName(Format("%s.%s %d", start->queueName, "worker", index).c_str());
    thread.SetTempAllocatorSize(tempAllocatorSize);
    thread.SetPriority(priority);
    if (!thread.Run(&worker_thread_routine, start, 0))
        OXLEN_FREE(kMemJobScheduler, start);
}
} // namespace

ujob_control_t* ujob_init(const char* name, int workerCount, size_t tempAllocatorSize, ThreadPriority priority,
                          void* (*allocate)(size_t size, size_t alignment))
{
    ujob_control_t* control = new (allocate(sizeof(ujob_control_t), alignof(ujob_control_t))) ujob_control_t();
    // A negative request counts as very large.
    const int maximum = workerCount < 0 ? kUjobMaxWorkers : std::min(workerCount, kUjobMaxWorkers);
    control->maximumWorkers = maximum;
    control->activeWorkers.store(maximum);
    control->laneCount = maximum + 1 + kUjobSpareLanes;
    control->idleLanes.store(((1ull << maximum) - 1) << 1);
    control->spareLanes.store(kUjobAllSpareLanes);
    control->mainWaitingHandle.store(ujob_make_handle(0, 0xFFFFFFFFu));

    control->jobs = AllocateArray<ujob_job_t>(allocate, kUjobMaxJobs);
    for (uint32_t i = 0; i < kUjobMaxJobs; ++i)
        (new (&control->jobs[i]) ujob_job_t())->state.store(1, std::memory_order_relaxed);
    const size_t bitmapWords = kUjobBitmapWords * kUjobMaxJobs;
    control->dependencyBitmaps = AllocateArray<uint64_t>(allocate, bitmapWords);
    memset(control->dependencyBitmaps, 0, bitmapWords * sizeof(uint64_t));
    control->lanes = AllocateArray<ujob_lane_t>(allocate, control->laneCount);
    for (int i = 0; i < control->laneCount; ++i)
        lane_init(control->lanes[i], static_cast<uint16_t>(i), i >= 1 && i <= maximum);
    job_allocator_init(control->jobAllocator);

    control->threads = AllocateArray<Thread>(allocate, kUjobThreadCount);
    for (int k = 0; k < kUjobThreadCount; ++k)
        new (&control->threads[k]) Thread();
    for (int k = 0; k < maximum; ++k)
        StartWorker(control, name, k, tempAllocatorSize, priority);

    ujob_set_thread_lane(kUjobMainLane);
    return control;
}

void ujob_shutdown(ujob_control_t* control, void (*free)(void* pointer), int steal, int)
{
    if (control->shutDown.load() != 0)
        return;
    ujob_wait_all(control, steal);
    control->shutDown.store(1);
    ujob_wait_all(control, steal);

    for (int k = 0; k < control->maximumWorkers; ++k)
    {
        Thread& thread = control->threads[k];
        ujob_lane_t& lane = control->lanes[k + 1];
        while (thread.IsRunning())
        {
            uint32_t word = lane.wakeWord.load();
            lane.wakeWord.compare_exchange_strong(word, wake_word_asleep(word));
            lane_signal(lane);
            CurrentThread::Yield();
        }
        thread.WaitForExit(true);
    }
    for (int k = 0; k < kUjobThreadCount; ++k)
        control->threads[k].~Thread();
    free(control->threads);

    for (int i = 0; i < control->laneCount; ++i)
        lane_destroy(control->lanes[i]);
    free(control->lanes);
    free(control->dependencyBitmaps);
    for (uint32_t i = 0; i < kUjobMaxJobs; ++i)
    {
        ujob_job_t& job = control->jobs[i];
        if (job.ownsRange)
            free_alloc_internal(job.range, kMemTempJobAlloc, __FILE__, __LINE__);
        job.~ujob_job_t();
    }
    free(control->jobs);
    control->~ujob_control_t();
    free(control);
}
