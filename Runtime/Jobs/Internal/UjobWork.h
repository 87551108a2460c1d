#pragma once
// The work loop of a lane (pop, steal, sleep) and the waking of idle workers.
#include <cstdint>

#include "Runtime/Jobs/Internal/ujob.h"

struct ujob_lane_t;

// One round of work for `lane`'s thread: its own newest job, else a stolen one, else (when
// allowed) sleep until woken. Returns after running at most one job; true when it ran one.
bool lane_guts(ujob_control_t* control, ujob_lane_t* lane, bool sleepAllowed, bool stealAllowed);
// The pause of a thread that found nothing for the `round`-th time in a row: 1, 2, 4 processor
// pauses, then a yield of the thread, so that searching threads leave the lines they poll, and
// the processors, to the threads with work.
void lane_pause(int round);
// lane_pause for a wait's next empty round; the count stops where the pauses no longer differ, so a
// wait of any length cannot overflow it.
inline void lane_pause_and_count(int& round)
{
    lane_pause(round);
    if (round < 64)
        ++round;
}
// Wakes up to min(active workers, n) idle workers, lowest lanes first.
void lane_wake_buddies(ujob_control_t* control, ujob_lane_t* lane, uint32_t n);
// After queueing into `lane`: with no worker active, runs the lane's ready jobs on the caller;
// otherwise wakes a worker to take the new work.
void wake_or_exhaust_lane(ujob_control_t* control, ujob_lane_t* lane);
// Runs the lane's ready jobs, oldest first, including those queued meanwhile. Inside such a run
// on the same lane it does nothing: the running loop picks the new jobs up.
void ujob_exhaust_all_ready_jobs(ujob_control_t* control, ujob_lane_t* lane);
// Runs lane 0's ready jobs on the calling thread, whichever lane it owns.
void ujob_run_lane0_ready_jobs(ujob_control_t* control);
