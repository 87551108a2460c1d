#include "Runtime/Jobs/Internal/UjobJobAllocator.h"

#include "Runtime/Threads/Thread.h"

namespace
{
constexpr uint16_t kFirstCycle = 0xABCD;
constexpr uint32_t kPositionMask = kUjobMaxJobs - 1;
static_assert((kUjobMaxJobs & kPositionMask) == 0, "positions wrap by masking");

constexpr uint32_t MakeWord(uint32_t low, uint16_t cycle)
{
    return (static_cast<uint32_t>(cycle) << 16) | low;
}
constexpr uint32_t Low(uint32_t word)
{
    return word & 0xFFFF;
}
constexpr uint16_t Cycle(uint32_t word)
{
    return static_cast<uint16_t>(word >> 16);
}
// Cycles wrap: a cycle is older when the 16-bit difference is negative.
constexpr bool IsOlder(uint16_t cycle, uint16_t than)
{
    return static_cast<int16_t>(cycle - than) < 0;
}

// The position after `position` of `cycle`, growing the cycle at the wrap.
void Step(uint32_t& position, uint16_t& cycle)
{
    position = (position + 1) & kPositionMask;
    if (position == 0)
        ++cycle;
}

// Moves the cursor once past `position`; a failure means others have moved it on.
void AdvanceCursor(std::atomic<uint32_t>& cursor, uint32_t seen, uint32_t position, uint16_t cycle)
{
    Step(position, cycle);
    cursor.compare_exchange_strong(seen, MakeWord(position, cycle), std::memory_order_relaxed);
}
} // namespace

void job_allocator_init(job_allocator_t& allocator)
{
    for (uint32_t k = 0; k < kUjobMaxJobs; ++k)
        allocator.slots[k].store(MakeWord(k, kFirstCycle), std::memory_order_relaxed);
    allocator.takeCursor.store(MakeWord(0, kFirstCycle), std::memory_order_relaxed);
    allocator.returnCursor.store(MakeWord(0, kFirstCycle + 1), std::memory_order_relaxed);
}

// A slot of the taker's cycle holding an index is free to take; an empty one of that cycle has
// not been given back since the previous lap took it, so every job is in use. Slots of other
// cycles were taken on this lap already (or the cursor lags): walk past them.
uint32_t take_job(job_allocator_t& allocator)
{
    for (;;)
    {
        const uint32_t cursor = allocator.takeCursor.load(std::memory_order_acquire);
        uint32_t position = Low(cursor) & kPositionMask;
        uint16_t cycle = Cycle(cursor);
        for (uint32_t walked = 0; walked < kUjobMaxJobs;)
        {
            uint32_t slot = allocator.slots[position].load(std::memory_order_acquire);
            if (Cycle(slot) != cycle)
            {
                Step(position, cycle);
                ++walked;
                continue;
            }
            if (Low(slot) == kUjobNoJob)
                return kUjobNoJob;
            if (allocator.slots[position].compare_exchange_strong(slot, MakeWord(kUjobNoJob, cycle + 1),
                                                                  std::memory_order_acq_rel))
            {
                AdvanceCursor(allocator.takeCursor, cursor, position, cycle);
                return Low(slot);
            }
            Thread::YieldProcessor();
        }
    }
}

// The first empty slot of the returner's cycle takes the index. Full slots of that cycle, and
// slots of later cycles, were filled by other returners (or the cursor lags): walk past them. A
// slot of an older cycle lies beyond the takers: this walk overtook the free slots, so it starts
// again from the cursor.
void free_job(job_allocator_t& allocator, uint32_t index)
{
    for (;;)
    {
        const uint32_t cursor = allocator.returnCursor.load(std::memory_order_acquire);
        uint32_t position = Low(cursor) & kPositionMask;
        uint16_t cycle = Cycle(cursor);
        for (uint32_t walked = 0; walked < kUjobMaxJobs;)
        {
            uint32_t slot = allocator.slots[position].load(std::memory_order_acquire);
            if (IsOlder(Cycle(slot), cycle))
                break;
            if (Cycle(slot) != cycle || Low(slot) != kUjobNoJob)
            {
                Step(position, cycle);
                ++walked;
                continue;
            }
            if (allocator.slots[position].compare_exchange_strong(slot, MakeWord(index, cycle),
                                                                  std::memory_order_acq_rel))
            {
                AdvanceCursor(allocator.returnCursor, cursor, position, cycle);
                return;
            }
            Thread::YieldProcessor();
        }
        Thread::YieldProcessor();
    }
}
