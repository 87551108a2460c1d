#include "Runtime/Jobs/Internal/UjobHandleRing.h"

#include "Runtime/Jobs/Internal/UjobExecute.h"

namespace
{
std::atomic<ujob_handle_t>& Slot(handle_ring_t& ring, int64_t position)
{
    return ring.slots[static_cast<uint64_t>(position) % kUjobRingSize];
}
} // namespace

bool try_enqueue(handle_ring_t& ring, ujob_handle_t handle)
{
    const int64_t back = ring.back;
    if (back - ring.cachedFront > kUjobRingSize - 1)
    {
        ring.cachedFront = ring.front.load(std::memory_order_acquire);
        if (back - ring.cachedFront > kUjobRingSize - 1)
            return false;
    }
    Slot(ring, back).store(handle, std::memory_order_relaxed);
    ring.back = back + 1;
    ring.publishedBack.store(back + 1, std::memory_order_release);
    return true;
}

// The lowered back is published before front is read (both sequentially consistent): a thief
// that still sees the old back and the owner then both look at the last entry, and its job
// decides between them.
bool try_dequeue_front(ujob_control_t* control, handle_ring_t& ring, ujob_claim& claim)
{
    const int64_t back = ring.back;
    const int64_t last = back - 1;
    ring.publishedBack.store(last, std::memory_order_seq_cst);
    const int64_t front = ring.front.load(std::memory_order_seq_cst);
    ring.cachedFront = front;
    if (last - front < 0)
    {
        ring.publishedBack.store(back, std::memory_order_relaxed);
        return false;
    }

    const ujob_handle_t handle = Slot(ring, last).load(std::memory_order_relaxed);
    bool slotsLeft = false;
    const bool claimed = ujob_participate(control, handle, claim.participant, slotsLeft);
    claim.handle = handle;
    if (claimed && slotsLeft)
    {
        ring.publishedBack.store(back, std::memory_order_release);
        return true;
    }
    if (last == front)
    {
        // The last entry: move front past it (a thief may have done so) and leave the ring empty.
        int64_t expected = front;
        ring.front.compare_exchange_strong(expected, back, std::memory_order_seq_cst);
        ring.cachedFront = back;
        ring.publishedBack.store(back, std::memory_order_relaxed);
    }
    else
    {
        ring.back = last;
    }
    return claimed;
}

bool try_dequeue(ujob_control_t* control, handle_ring_t& ring, ujob_claim& claim)
{
    int64_t front = ring.front.load(std::memory_order_seq_cst);
    for (;;)
    {
        const int64_t back = ring.publishedBack.load(std::memory_order_seq_cst);
        if (back - front <= 0)
            return false;
        const ujob_handle_t handle = Slot(ring, front).load(std::memory_order_relaxed);
        bool slotsLeft = false;
        const bool claimed = ujob_participate(control, handle, claim.participant, slotsLeft);
        claim.handle = handle;
        if (claimed && slotsLeft)
            return true;
        // Consumed: move front on; a failure means another thread has, and `front` now says where.
        if (ring.front.compare_exchange_strong(front, front + 1, std::memory_order_seq_cst))
            ++front;
        if (claimed)
            return true;
    }
}

uint32_t ring_distance(const handle_ring_t& ring)
{
    int64_t distance = ring.back - ring.cachedFront;
    if (distance < 0 || distance > kUjobRingSize)
        distance = ring.cachedFront - ring.back;
    return distance < 0 || distance > kUjobRingSize ? 0 : static_cast<uint32_t>(distance);
}
