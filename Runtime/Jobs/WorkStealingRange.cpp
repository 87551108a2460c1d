#include "Runtime/Jobs/WorkStealingRange.h"

#include <algorithm>

#include "Runtime/Allocator/BatchAllocator.h"
#include "Runtime/Jobs/Internal/JobQueue.h"

namespace
{
constexpr uint64_t MakeSlot(uint32_t next, uint32_t end)
{
    return (uint64_t(end) << 32) | next;
}
constexpr uint32_t SlotNext(uint64_t slot)
{
    return uint32_t(slot);
}
constexpr uint32_t SlotEnd(uint64_t slot)
{
    return uint32_t(slot >> 32);
}

void BlockToIndices(const WorkStealingRange& range, uint32_t block, uint32_t& begin, uint32_t& end)
{
    begin = block * range.batchSize;
    end = std::min(range.count, begin + range.batchSize);
}
} // namespace

void AllocateWorkStealingRange(BatchAllocator& allocator, uint32_t count, uint32_t batchSize,
                               WorkStealingAllocationData& data, int participants)
{
    batchSize = std::max(1u, std::min(batchSize, count));
    data.batchSize = batchSize;
    if (participants == -1)
    {
        const int workers = JobQueueCreated() ? GetJobQueue()->GetWorkerThreadCount() : 0;
        const uint32_t blocks = (count + batchSize - 1) / batchSize;
        participants = int(std::min<uint32_t>(uint32_t(workers) + 1, blocks));
    }
    data.participantCount = uint32_t(std::max(participants, 1));
    data.count = count;
    data.slots = nullptr;
    allocator.PadToCacheLine();
    allocator.Allocate(data.slots, data.participantCount, alignof(WorkStealingSlot));
}

void InitializeWorkStealingRange(const WorkStealingAllocationData& data, WorkStealingRange& range)
{
    range.batchSize = data.batchSize;
    range.participantCount = data.participantCount;
    range.count = data.count;
    range.slots = data.slots;

    const uint32_t blocks = (data.count + data.batchSize - 1) / data.batchSize;
    const uint32_t perParticipant = blocks / data.participantCount;
    for (uint32_t i = 0; i < data.participantCount; ++i)
    {
        const uint32_t end = i + 1 == data.participantCount ? blocks : perParticipant * (i + 1);
        range.slots[i].word.store(MakeSlot(perParticipant * i, end), std::memory_order_relaxed);
    }
}

bool GetWorkStealingRange(WorkStealingRange& range, uint32_t participant, uint32_t& begin, uint32_t& end)
{
    WorkStealingSlot& own = range.slots[participant];
    const uint64_t claimed = own.word.fetch_add(1, std::memory_order_acq_rel);
    if (SlotNext(claimed) < SlotEnd(claimed))
    {
        BlockToIndices(range, SlotNext(claimed), begin, end);
        return true;
    }

    for (uint32_t step = 1; step < range.participantCount; ++step)
    {
        WorkStealingSlot& victim = range.slots[(participant + step) % range.participantCount];
        uint64_t seen = victim.word.load(std::memory_order_acquire);
        while (SlotNext(seen) < SlotEnd(seen))
        {
            // The victim keeps the lower half; the thief takes the midpoint and what lies above it.
            const uint32_t next = SlotNext(seen);
            const uint32_t middle = next + (SlotEnd(seen) - next) / 2;
            if (victim.word.compare_exchange_weak(seen, MakeSlot(next, middle), std::memory_order_acq_rel,
                                                  std::memory_order_acquire))
            {
                own.word.store(MakeSlot(middle + 1, SlotEnd(seen)), std::memory_order_release);
                BlockToIndices(range, middle, begin, end);
                return true;
            }
        }
    }
    begin = end = 0;
    return false;
}
