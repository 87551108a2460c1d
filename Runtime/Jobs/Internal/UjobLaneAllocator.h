#pragma once
// Which lane the calling thread uses. Every thread keeps its lane in a thread-specific value:
// none, kUjobMainLane (lane 0 of whichever control block it calls), or a lane's address. A thread
// without a lane of the control block it calls (no lane, or a lane of another control block)
// borrows a free spare lane for the duration of the call.
#include <cstdint>

#include "Runtime/Jobs/Internal/UjobControl.h"

constexpr uintptr_t kUjobMainLane = 1;

// The calling thread's lane value (0 for none).
void ujob_set_thread_lane(uintptr_t lane);

// The calling thread's lane of `control` for the scope; a borrowed spare lane is given back
// (and the thread's previous lane restored) when the scope ends, also by an exception.
class lane_allocator
{
public:
    explicit lane_allocator(ujob_control_t* control);
    ~lane_allocator();
    lane_allocator(const lane_allocator&) = delete;
    lane_allocator& operator=(const lane_allocator&) = delete;

    ujob_lane_t* lane() const { return m_Lane; }

private:
    ujob_control_t* m_Control;
    ujob_lane_t* m_Lane;
    uintptr_t m_Previous;
    uint64_t m_SpareBit; // 0 unless a spare lane was borrowed
};
