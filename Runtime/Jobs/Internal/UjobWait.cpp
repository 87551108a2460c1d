// Waiting and helping: ujob_wait_for, ujob_wait_all, ujob_execute_one_job and ujob_kick_jobs.
#include "External/platkit/Platkit_Timer.h"
#include "Runtime/Jobs/Internal/UjobControl.h"
#include "Runtime/Jobs/Internal/UjobExecute.h"
#include "Runtime/Jobs/Internal/UjobLaneAllocator.h"
#include "Runtime/Jobs/Internal/UjobMarkers.h"
#include "Runtime/Jobs/Internal/UjobWork.h"
#include "Runtime/Profiler/ProfilerSampling.h"

using namespace OxlenClassic;

namespace
{
constexpr uint8_t kFlowWaitStarted = 2;
// Lane 0 spins this many passes before it looks at the clock.
constexpr uint32_t kSpinPasses = 10;

uint64_t SleepDeadline(uint64_t now)
{
    const Platkit_Timer_TickToNanosecondConversionRatio ratio = Platkit_Timer_GetTicksToNanosecondsConversionRatio();
    const double factor = static_cast<double>(ratio.ticksToNanosecondsNumerator) /
                          static_cast<double>(ratio.ticksToNanosecondsDenominator);
    return now + static_cast<uint64_t>(10.0 * factor);
}

bool IsShutDown(const ujob_control_t* control)
{
    return control->shutDown.load(std::memory_order_relaxed) != 0;
}
} // namespace

void ujob_wait_for(ujob_control_t* control, ujob_handle_t handle, int steal)
{
    if (ujob_handle_finished(control, handle) || IsShutDown(control))
        return;
    ProfilerMarkerScope waitSample(gUjobWaitForJobGroupIDMarker);
    const uint32_t index = ujob_handle_index(handle);
    ujob_job_t& job = control->jobs[index];
    const uint32_t flowId = job.flowId.load(std::memory_order_relaxed);
    if (flowId != 0)
        profiler_flow_event(flowId, kFlowWaitStarted);
    const uint64_t state = job.state.load();
    if (ujob_state_version(state) == ujob_handle_version(handle) &&
        (ujob_state_flags(state) & (kUjobFlagScheduled | kUjobFlagManual)) == 0)
        ujob_schedule_job(control, handle);

    lane_allocator laneScope(control);
    ujob_lane_t* lane = laneScope.lane();
    const bool onLane0 = lane == &control->lanes[0];
    const bool help = !onLane0 || control->activeJobs.load() > control->activeWorkers.load();
    uint32_t passes = 0;
    int idleRounds = 0;
    uint64_t deadline = 0;
    while (!ujob_handle_finished(control, handle) && !IsShutDown(control))
    {
        uint32_t participant = 0;
        bool slotsLeft = false;
        if (ujob_participate(control, handle, participant, slotsLeft))
        {
            ujob_execute_job(control, lane, index, handle, participant);
            idleRounds = 0;
        }
        else if (help)
        {
            if (lane_guts(control, lane, false, steal != 0))
                idleRounds = 0;
            else
                lane_pause_and_count(idleRounds);
        }

        if (!onLane0 || ++passes <= kSpinPasses)
            continue;
        const uint64_t now = Platkit_Timer_GetHighPrecisionTimerTicks();
        if (deadline == 0)
            deadline = SleepDeadline(now);
        if (now <= deadline)
            continue;
        // Sleep until the job's completion signals lane 0; the handle is published before the
        // version is checked again, so that either the completion sees it or this check sees
        // the new version.
        control->mainWaitingHandle.store(handle);
        if (!ujob_handle_finished(control, handle))
        {
            wake_or_exhaust_lane(control, lane);
            ProfilerMarkerScope idle(gUjobIdleMarker);
            lane_wait(*lane);
        }
    }
}

void ujob_wait_all(ujob_control_t* control, int steal)
{
    ProfilerMarkerScope sample(gUjobCompleteAllJobsMarker);
    lane_allocator laneScope(control);
    int idleRounds = 0;
    while (!IsShutDown(control) && control->activeJobs.load() > 0)
    {
        if (lane_guts(control, laneScope.lane(), false, steal != 0))
            idleRounds = 0;
        else
            lane_pause_and_count(idleRounds);
    }
}

bool ujob_execute_one_job(ujob_control_t* control)
{
    const uint32_t returned = control->jobAllocator.returnCursor.load();
    if (control->activeJobs.load() > 0 && !IsShutDown(control))
    {
        lane_allocator laneScope(control);
        lane_guts(control, laneScope.lane(), false, true);
    }
    return control->jobAllocator.returnCursor.load() != returned;
}

void ujob_kick_jobs(ujob_control_t* control)
{
    if (control->activeWorkers.load() == 0)
        ujob_run_lane0_ready_jobs(control);
}
