// Scheduling and preparing jobs: ujob_schedule_single, ujob_schedule_parallel_for,
// ujob_combine_dependencies, the ujob_allocate_ family, ujob_schedule_job and ujob_is_complete.
#include "Runtime/Allocator/BatchAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/Internal/UjobControl.h"
#include "Runtime/Jobs/Internal/UjobDependencies.h"
#include "Runtime/Jobs/Internal/UjobExecute.h"
#include "Runtime/Jobs/Internal/UjobLaneAllocator.h"
#include "Runtime/Jobs/Internal/UjobWork.h"
#include "Runtime/Jobs/WorkStealingRange.h"
#include "Runtime/Profiler/ProfilerSampling.h"

namespace
{
constexpr uint8_t kFlowCreated = 0;

// What a job runs, as the scheduling calls describe it.
struct JobSetup
{
    ujob_job_function single = nullptr;
    const JobsCallbackFunctions* functions = nullptr; // indexed jobs
    void* userData = nullptr;
    WorkStealingRange* range = nullptr;
    uint32_t count = 0;
    uint32_t batchSize = 0;
    uint8_t flags = 0;
};

bool IsCombining(const ujob_job_t& job, uint8_t flags)
{
    return (flags & kUjobFlagIndexed) == 0 && job.execute.single == &combine_deps_fn;
}

// The range record and the participants' slots in one block of the job temporary label.
WorkStealingRange* AllocateRange(ujob_control_t* control, uint32_t count, uint32_t batchSize)
{
    BatchAllocator batch;
    WorkStealingRange* range = nullptr;
    batch.Allocate(range, 1);
    WorkStealingAllocationData data;
    AllocateWorkStealingRange(batch, count, batchSize, data, control->maximumWorkers + 1);
    void* block = batch.Commit(kMemTempJobAlloc, BatchAllocator::kCommitUninitialized);
    InitializeWorkStealingRange(data, *range);
    // The record is the batch's first entry: the block starts with it and is freed through it.
    return static_cast<WorkStealingRange*>(block);
}

void FillRecord(ujob_control_t* control, ujob_job_t& job, const JobSetup& setup)
{
    job.userData = setup.userData;
    job.range = setup.range;
    job.ownsRange = 0;
    if ((setup.flags & kUjobFlagIndexed) != 0)
    {
        job.execute.indexed = setup.count == 0 && setup.range == nullptr ? nullptr : setup.functions->execute;
        job.prepare = setup.functions->prepare;
        job.completion = setup.functions->completion;
        if (setup.range == nullptr && setup.count >= 2)
        {
            job.range = AllocateRange(control, setup.count, setup.batchSize);
            job.ownsRange = 1;
        }
    }
    else
    {
        job.execute.single = setup.single;
        job.prepare = nullptr;
        job.completion = nullptr;
    }
    // A free record's flow id is 0: the second cache line is left alone unless a profiler
    // records flows.
    if (!IsCombining(job, setup.flags))
    {
        const uint32_t flowId = profiler_flow_create();
        if (flowId != 0)
        {
            job.flowId.store(flowId, std::memory_order_relaxed);
            profiler_flow_event(flowId, kFlowCreated);
        }
    }
}

// Ready: a combining job completes on the spot, any other goes into the caller's lane. True when
// the job completed.
bool StartReadyJob(ujob_control_t* control, ujob_lane_t* lane, uint32_t index, ujob_handle_t handle, uint8_t flags)
{
    if (IsCombining(control->jobs[index], flags))
    {
        job_completed(control, index, lane, handle);
        return true;
    }
    ujobs_add_to_lane(control, lane, index, handle);
    return false;
}

// Schedules (`prepared` false) or prepares a job. The pending count starts one above the
// dependency count, or with bit 31 for a prepared job, so that dependencies finishing during
// registration can never bring it to 0; the adjustment afterwards leaves exactly the registered
// dependencies that have not finished yet. A free record's pending count is 0, which is what a
// scheduled job without dependencies needs: its second cache line is not touched.
ujob_handle_t AllocateJob(ujob_control_t* control, const JobSetup& setup, const ujob_handle_t* dependencies,
                          int dependencyCount, bool prepared)
{
    if (control->shutDown.load())
        return 0;
    lane_allocator laneScope(control);
    ujob_lane_t* lane = laneScope.lane();
    uint32_t index;
    int idleRounds = 0;
    while ((index = take_job(control->jobAllocator)) == kUjobNoJob)
    {
        // Every record is in use: help until one is returned.
        if (lane_guts(control, lane, false, true))
            idleRounds = 0;
        else
            lane_pause_and_count(idleRounds);
        if (control->shutDown.load())
            return 0;
    }

    ujob_job_t& job = control->jobs[index];
    const uint32_t version = ujob_state_version(job.state.load(std::memory_order_relaxed));
    const ujob_handle_t handle = ujob_make_handle(version, index);
    const uint32_t count = static_cast<uint32_t>(dependencyCount);
    if (prepared || count != 0)
        job.pending.store(count + (prepared ? kUjobPreparedPending : 1u), std::memory_order_relaxed);
    FillRecord(control, job, setup);
    const uint8_t flags = prepared ? setup.flags : static_cast<uint8_t>(setup.flags | kUjobFlagScheduled);
    job.state.store(version | ujob_flags_to_state(flags), std::memory_order_release);

    const uint32_t registered = register_dependencies(control, index, handle, dependencies, dependencyCount);
    if (prepared)
    {
        job.pending.fetch_add(registered - count, std::memory_order_acq_rel);
        return handle;
    }
    control->activeJobs.fetch_add(1);
    const uint32_t adjustment = registered - count - 1;
    if (count == 0 || job.pending.fetch_add(adjustment, std::memory_order_acq_rel) + adjustment == 0)
        StartReadyJob(control, lane, index, handle, flags);
    return handle;
}

JobSetup SingleSetup(ujob_job_function function, void* userData, uint8_t flags)
{
    JobSetup setup;
    setup.single = function;
    setup.userData = userData;
    setup.flags = flags;
    return setup;
}

JobSetup ParallelForSetup(const JobsCallbackFunctions* functions, void* userData, WorkStealingRange* range,
                          uint32_t count, uint32_t batchSize, uint8_t flags)
{
    JobSetup setup;
    setup.functions = functions;
    setup.userData = userData;
    setup.range = range;
    setup.count = count;
    setup.batchSize = batchSize;
    setup.flags = static_cast<uint8_t>(flags | kUjobFlagIndexed);
    return setup;
}

uint8_t ManualFlag(int manual)
{
    return manual != 0 ? kUjobFlagManual : 0;
}
} // namespace

ujob_handle_t ujob_schedule_single(ujob_control_t* control, ujob_job_function function, void* userData,
                                   const ujob_handle_t* dependencies, int dependencyCount)
{
    return AllocateJob(control, SingleSetup(function, userData, 0), dependencies, dependencyCount, false);
}

ujob_handle_t ujob_schedule_parallel_for(ujob_control_t* control, const JobsCallbackFunctions* functions,
                                         void* userData, WorkStealingRange* range, uint32_t count, uint32_t batchSize,
                                         const ujob_handle_t* dependencies, int dependencyCount)
{
    return AllocateJob(control, ParallelForSetup(functions, userData, range, count, batchSize, 0), dependencies,
                       dependencyCount, false);
}

ujob_handle_t ujob_combine_dependencies(ujob_control_t* control, const ujob_handle_t* dependencies, int count)
{
    return AllocateJob(control, SingleSetup(&combine_deps_fn, nullptr, 0), dependencies, count, false);
}

ujob_handle_t ujob_allocate_job_single(ujob_control_t* control, ujob_job_function function, void* userData,
                                       const ujob_handle_t* dependencies, int dependencyCount, int manual)
{
    return AllocateJob(control, SingleSetup(function, userData, ManualFlag(manual)), dependencies, dependencyCount,
                       true);
}

ujob_handle_t ujob_allocate_job_parallel_for(ujob_control_t* control, const JobsCallbackFunctions* functions,
                                             void* userData, WorkStealingRange* range, uint32_t count,
                                             uint32_t batchSize, const ujob_handle_t* dependencies, int dependencyCount,
                                             int manual)
{
    return AllocateJob(control, ParallelForSetup(functions, userData, range, count, batchSize, ManualFlag(manual)),
                       dependencies, dependencyCount, true);
}

ujob_handle_t ujob_allocate_sync_job(ujob_control_t* control)
{
    return AllocateJob(control, SingleSetup(&combine_deps_fn, nullptr, kUjobFlagManual), nullptr, 0, true);
}

int ujob_schedule_job(ujob_control_t* control, ujob_handle_t handle)
{
    if (ujob_handle_finished(control, handle))
        return 0;
    const uint32_t index = ujob_handle_index(handle);
    ujob_job_t& job = control->jobs[index];
    uint64_t state = job.state.load(std::memory_order_relaxed);
    do
    {
        if (ujob_state_version(state) != ujob_handle_version(handle) ||
            (ujob_state_flags(state) & kUjobFlagScheduled) != 0)
            return 0;
    } while (!job.state.compare_exchange_weak(state, state | ujob_flags_to_state(kUjobFlagScheduled),
                                              std::memory_order_acq_rel, std::memory_order_relaxed));

    control->activeJobs.fetch_add(1);
    if (job.pending.fetch_sub(kUjobPreparedPending, std::memory_order_acq_rel) != kUjobPreparedPending)
        return 0; // the last dependency to finish queues it
    lane_allocator laneScope(control);
    return StartReadyJob(control, laneScope.lane(), index, handle, ujob_state_flags(state)) ? 1 : 0;
}

bool ujob_is_complete(ujob_control_t* control, ujob_handle_t handle)
{
    return ujob_handle_finished(control, handle);
}
