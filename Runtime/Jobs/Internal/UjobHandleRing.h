#pragma once
// A lane's work-stealing deque of job handles. Its owner pushes and pops at the back (newest
// first); any thread takes from the front (oldest first). Taking an entry means claiming a
// participant slot of its job, which the job's state word arbitrates: an entry read by two
// threads at once is harmless, and an entry of a job that can no longer be claimed is dropped.
// An indexed job with slots left stays in the ring so that others can join it.
#include <atomic>
#include <cstdint>

#include "Runtime/Jobs/Internal/ujob.h"

constexpr uint32_t kUjobRingSize = 4096;

// Positions only grow (slot = position modulo the size); back minus front is the number of
// entries. Compared as signed differences: the owner's pop lowers back below front for a moment.
struct handle_ring_t
{
    std::atomic<int64_t> publishedBack; // read by thieves, written by the owner
    int64_t back;                       // the owner's
    int64_t cachedFront;                // the owner's last reading of front
    alignas(64) std::atomic<int64_t> front;
    alignas(64) std::atomic<ujob_handle_t> slots[kUjobRingSize];
};

// A claimed participant slot of a job.
struct ujob_claim
{
    ujob_handle_t handle;
    uint32_t participant;
};

// Owner: appends `handle`; false when the ring is full.
bool try_enqueue(handle_ring_t& ring, ujob_handle_t handle);
// Owner: claims a slot of the newest entry's job.
bool try_dequeue_front(ujob_control_t* control, handle_ring_t& ring, ujob_claim& claim);
// Any thread: claims a slot of the oldest claimable entry's job.
bool try_dequeue(ujob_control_t* control, handle_ring_t& ring, ujob_claim& claim);
// Owner: how many entries the ring held at the owner's last look.
uint32_t ring_distance(const handle_ring_t& ring);
