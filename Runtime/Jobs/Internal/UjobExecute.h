#pragma once
// Running jobs: claiming a participant slot, running a participant's share, finishing it, and
// completing the job (new version, waiters queued, record returned).
#include <cstdint>

#include "Runtime/Jobs/Internal/ujob.h"

struct ujob_lane_t;

// The execute function of jobs without work (combined dependencies, manual fences).
void combine_deps_fn(void* userData);

// Claims one unclaimed participant slot of the queued job `handle`; `participant` is the slot's
// participant index and `slotsLeft` whether others can still join.
bool ujob_participate(ujob_control_t* control, ujob_handle_t handle, uint32_t& participant, bool& slotsLeft);
// Runs one claimed participant on `lane`'s thread; the last participant to finish completes the job.
void ujob_execute_job(ujob_control_t* control, ujob_lane_t* lane, uint32_t index, ujob_handle_t handle,
                      uint32_t participant);
// Moves the record to its next version, queues the waiters that became ready into `lane` and
// returns the record.
void job_completed(ujob_control_t* control, uint32_t index, ujob_lane_t* lane, ujob_handle_t handle);
// Opens the job's participant slots and pushes it onto `lane`'s ring, then wakes a worker (or,
// with none active, runs the lane's ready jobs).
void ujobs_add_to_lane(ujob_control_t* control, ujob_lane_t* lane, uint32_t index, ujob_handle_t handle);
