#pragma once
// Divides the blocks of an indexed job among its participants. Each participant runs its own
// share front to back; one that runs dry steals the upper half of another's remaining blocks, so
// every block runs exactly once and the participants finish close together.
#include <atomic>
#include <cstdint>

class BatchAllocator;

// One per participant, on a cache line of its own: low 32 bits the next block, high 32 bits the
// end block. The owner claims with an atomic add; thieves shorten it with a compare-exchange.
struct alignas(64) WorkStealingSlot
{
    std::atomic<uint64_t> word;
};
static_assert(sizeof(WorkStealingSlot) == 64);

struct WorkStealingRange
{
    uint32_t batchSize; // indices per block
    uint32_t participantCount;
    uint32_t count; // total indices
    WorkStealingSlot* slots;
};

// The range before its slots are initialised; `slots` is set when the batch is committed.
struct WorkStealingAllocationData
{
    uint32_t batchSize;
    uint32_t participantCount;
    uint32_t count;
    WorkStealingSlot* slots;
};

// Adds the participants' slots to `allocator`; `data` must stay in place until the batch is
// committed. The batch size is limited to `count` and raised to at least 1. Participants -1 means
// one per active worker of the main queue and one for the scheduling thread, but no more than there
// are blocks.
void AllocateWorkStealingRange(BatchAllocator& allocator, uint32_t count, uint32_t batchSize,
                               WorkStealingAllocationData& data, int participants);
void InitializeWorkStealingRange(const WorkStealingAllocationData& data, WorkStealingRange& range);
// The index range [begin, end) of the next block for `participant`: its own, else a stolen one.
// False with begin = end = 0 when no blocks are left anywhere.
bool GetWorkStealingRange(WorkStealingRange& range, uint32_t participant, uint32_t& begin, uint32_t& end);
