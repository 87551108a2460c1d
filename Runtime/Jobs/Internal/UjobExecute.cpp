#include "Runtime/Jobs/Internal/UjobExecute.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/Internal/UjobControl.h"
#include "Runtime/Jobs/Internal/UjobDependencies.h"
#include "Runtime/Jobs/Internal/UjobWork.h"
#include "Runtime/Jobs/WorkStealingRange.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Threads/Thread.h"

namespace
{
enum FlowEvent : uint8_t
{
    kFlowIndexedCall = 1,
    kFlowPlainCall = 3,
};

// Flow events cost a call only while somebody records them.
inline void EmitFlow(uint32_t flowId, uint8_t kind)
{
    if (flowId != 0)
        profiler_flow_event(flowId, kind);
}

void RunOwnedRange(ujob_control_t* control, ujob_lane_t* lane, ujob_job_t& job, uint32_t participant, uint32_t flowId)
{
    WorkStealingRange& range = *job.range;
    const ujob_for_function execute = job.execute.indexed;
    void* userData = job.userData;
    uint32_t begin = 0, end = 0;
    bool first = true;
    while (GetWorkStealingRange(range, participant, begin, end))
    {
        if (first)
        {
            // The first block is taken: the rest of the range is worth more hands.
            first = false;
            lane_wake_buddies(control, lane, ujob_state_unclaimed(job.state.load(std::memory_order_relaxed)));
        }
        for (uint32_t index = begin; index < end; ++index)
        {
            EmitFlow(flowId, kFlowIndexedCall);
            execute(userData, index);
        }
    }
}

// Slots nobody claimed are dropped: the participants that did claim have run the whole range.
// True for the participant that finished last.
bool FinishParticipant(ujob_job_t& job)
{
    uint64_t state = job.state.load(std::memory_order_relaxed);
    uint32_t remaining;
    uint64_t next;
    do
    {
        remaining = ujob_state_unfinished(state) - ujob_state_unclaimed(state) - 1;
        next = (state & ~kUjobParticipantMask) | (static_cast<uint64_t>(remaining) << kUjobUnfinishedShift);
    } while (!job.state.compare_exchange_weak(state, next, std::memory_order_acq_rel, std::memory_order_relaxed));
    return remaining == 0;
}

void ClearRecord(ujob_job_t& job)
{
    job.waiterCount = 0;
    job.participantSlots = 0;
    job.ownsRange = 0;
    job.range = nullptr;
    job.userData = nullptr;
    job.execute.single = nullptr;
    job.prepare = nullptr;
    job.completion = nullptr;
    // The pending count is 0 already (the job was queued when it reached 0).
    if (job.flowId.load(std::memory_order_relaxed) != 0)
        job.flowId.store(0, std::memory_order_relaxed);
}
} // namespace

void combine_deps_fn(void*) {}

bool ujob_participate(ujob_control_t* control, ujob_handle_t handle, uint32_t& participant, bool& slotsLeft)
{
    const uint32_t index = ujob_handle_index(handle);
    if (index >= kUjobMaxJobs)
        return false;
    ujob_job_t& job = control->jobs[index];
    const uint32_t version = ujob_handle_version(handle);
    uint64_t state = job.state.load(std::memory_order_acquire);
    while (ujob_state_version(state) == version && (ujob_state_flags(state) & kUjobFlagQueued) != 0 &&
           ujob_state_unclaimed(state) > 0)
    {
        if (job.state.compare_exchange_weak(state, state - (1ull << kUjobUnclaimedShift), std::memory_order_acq_rel,
                                            std::memory_order_acquire))
        {
            const uint32_t unclaimed = ujob_state_unclaimed(state);
            participant = job.participantSlots - unclaimed;
            slotsLeft = unclaimed > 1;
            return true;
        }
    }
    return false;
}

void ujob_execute_job(ujob_control_t* control, ujob_lane_t* lane, uint32_t index, ujob_handle_t handle,
                      uint32_t participant)
{
    ujob_job_t& job = control->jobs[index];
    const uint32_t flowId = job.flowId.load(std::memory_order_relaxed);
    const bool indexed = (ujob_state_flags(job.state.load(std::memory_order_relaxed)) & kUjobFlagIndexed) != 0;
    if (job.range == nullptr)
    {
        if (!indexed)
        {
            EmitFlow(flowId, kFlowPlainCall);
            job.execute.single(job.userData);
        }
        else if (job.execute.indexed != nullptr)
        {
            EmitFlow(flowId, kFlowIndexedCall);
            job.execute.indexed(job.userData, 0);
        }
    }
    else
    {
        lane_wake_buddies(control, lane, ujob_state_unclaimed(job.state.load(std::memory_order_relaxed)));
        if (job.ownsRange)
        {
            RunOwnedRange(control, lane, job, participant, flowId);
        }
        else
        {
            // The function walks the caller's range itself, as this participant.
            EmitFlow(flowId, kFlowIndexedCall);
            job.execute.indexed(job.userData, participant);
        }
    }

    // Past this point only the last participant may touch the record.
    if (!FinishParticipant(job))
        return;
    if (job.completion != nullptr)
    {
        EmitFlow(flowId, kFlowPlainCall);
        job.completion(job.userData);
    }
    job_completed(control, index, lane, handle);
}

void job_completed(ujob_control_t* control, uint32_t index, ujob_lane_t* lane, ujob_handle_t handle)
{
    ujob_job_t& job = control->jobs[index];
    control->activeJobs.fetch_sub(1);

    // Wait out a thread registering a waiter, then move the version on. From then on nobody adds
    // to the waiter list (registration checks the version under the lock), so it is read unlocked.
    uint32_t version = ujob_handle_version(handle) + 1;
    if (version == 0)
        version = 1;
    uint64_t state = job.state.load(std::memory_order_relaxed);
    for (;;)
    {
        if ((state & kUjobWaiterLock) != 0)
        {
            Thread::YieldProcessor();
            state = job.state.load(std::memory_order_relaxed);
            continue;
        }
        if (job.state.compare_exchange_weak(state, version, std::memory_order_seq_cst, std::memory_order_relaxed))
            break;
    }

    linearize_waiters(control, index,
                      [control, lane](uint32_t waiter)
                      {
                          ujob_job_t& waiting = control->jobs[waiter];
                          if (waiting.pending.fetch_sub(1, std::memory_order_acq_rel) != 1)
                              return;
                          const uint32_t waiterVersion =
                              ujob_state_version(waiting.state.load(std::memory_order_relaxed));
                          ujobs_add_to_lane(control, lane, waiter, ujob_make_handle(waiterVersion, waiter));
                      });

    if (job.ownsRange)
        free_alloc_internal(job.range, kMemTempJobAlloc, __FILE__, __LINE__);
    ClearRecord(job);

    ujob_handle_t expected = handle;
    if (control->mainWaitingHandle.load() == handle &&
        control->mainWaitingHandle.compare_exchange_strong(expected, ujob_make_handle(version, index)))
        lane_signal(control->lanes[0]);

    free_job(control->jobAllocator, index);
    if (control->activeWorkers.load(std::memory_order_relaxed) == 0)
        ujob_exhaust_all_ready_jobs(control, lane);
}

void ujobs_add_to_lane(ujob_control_t* control, ujob_lane_t* lane, uint32_t index, ujob_handle_t handle)
{
    ujob_job_t& job = control->jobs[index];
    const uint32_t participants = job.range != nullptr ? job.range->participantCount : 1;
    job.participantSlots = static_cast<uint8_t>(participants);
    if (job.prepare != nullptr)
        job.prepare(job.userData);

    const uint64_t slots = (static_cast<uint64_t>(participants) << kUjobUnclaimedShift) |
                           (static_cast<uint64_t>(participants) << kUjobUnfinishedShift);
    uint64_t state = job.state.load(std::memory_order_relaxed);
    while (!job.state.compare_exchange_weak(
        state, (state & ~kUjobParticipantMask) | slots | ujob_flags_to_state(kUjobFlagQueued),
        std::memory_order_acq_rel, std::memory_order_relaxed))
    {
    }

    while (!try_enqueue(lane->ring, handle))
    {
        // Thieves make room; with no worker active nobody else will, so run the oldest entry.
        if (control->activeWorkers.load(std::memory_order_relaxed) == 0)
        {
            ujob_claim claim;
            if (try_dequeue(control, lane->ring, claim))
                ujob_execute_job(control, lane, ujob_handle_index(claim.handle), claim.handle, claim.participant);
            continue;
        }
        CurrentThread::Yield();
    }
    wake_or_exhaust_lane(control, lane);
}
