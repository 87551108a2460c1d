#include "Runtime/Jobs/Internal/UjobLaneAllocator.h"

#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Threads/ThreadSpecificValue.h"

namespace
{
ThreadSpecificValue<uintptr_t> s_ThreadLane;

ujob_lane_t* OwnLane(ujob_control_t* control, uintptr_t value)
{
    if (value == kUjobMainLane)
        return &control->lanes[0];
    const uintptr_t first = reinterpret_cast<uintptr_t>(control->lanes);
    const uintptr_t end = reinterpret_cast<uintptr_t>(control->lanes + control->laneCount);
    return value >= first && value < end ? reinterpret_cast<ujob_lane_t*>(value) : nullptr;
}
} // namespace

void ujob_set_thread_lane(uintptr_t lane)
{
    s_ThreadLane = lane;
}

lane_allocator::lane_allocator(ujob_control_t* control) : m_Control(control), m_Previous(s_ThreadLane), m_SpareBit(0)
{
    m_Lane = OwnLane(control, m_Previous);
    if (m_Lane != nullptr)
        return;
    uint64_t free = control->spareLanes.load(std::memory_order_relaxed);
    for (;;)
    {
        if (free == 0)
        {
            CurrentThread::Yield();
            free = control->spareLanes.load(std::memory_order_relaxed);
            continue;
        }
        const uint64_t bit = free & (~free + 1);
        if (control->spareLanes.compare_exchange_weak(free, free & ~bit, std::memory_order_acquire,
                                                      std::memory_order_relaxed))
        {
            m_SpareBit = bit;
            break;
        }
    }
    m_Lane = &control->lanes[control->laneCount - kUjobSpareLanes + __builtin_ctzll(m_SpareBit)];
    s_ThreadLane = reinterpret_cast<uintptr_t>(m_Lane);
}

lane_allocator::~lane_allocator()
{
    if (m_SpareBit == 0)
        return;
    s_ThreadLane = m_Previous;
    m_Control->spareLanes.fetch_or(m_SpareBit, std::memory_order_release);
}
