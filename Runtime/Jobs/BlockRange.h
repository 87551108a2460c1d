#pragma once
// Splitting an index range into jobs: how many jobs to use, equal blocks per job, balanced jobs
// over groups of uneven size, and compacting the results that each block wrote.
#include <cstddef>
#include <cstdint>

#include "Runtime/Utilities/DynamicArray.h"

struct BlockRange
{
    uint64_t startIndex;
    uint64_t rangeSize;
    uint64_t rangesTotal; // ranges in the whole split, written into every range
};
static_assert(sizeof(BlockRange) == 24, "three 64-bit words");

// Places groups of indices into jobs of at most `indicesPerJob` indices each. Each job is a run
// of ranges: startIndex is its first range, rangeSize the number of its ranges.
struct BlockRangeBalancedWorkload
{
    // Jobs of no index would never fill: at least one index per job.
    explicit BlockRangeBalancedWorkload(uint64_t indicesPerJob, const MemLabelId& label = kMemTempAlloc)
        : jobs(label), indicesPerJob(indicesPerJob > 0 ? indicesPerJob : 1)
    {
    }

    uint64_t currentJobIndex = 0;
    uint64_t currentJobIndicesCount = 0; // indices placed in the current job
    uint32_t currentGroupIndex = 0;
    dynamic_array<BlockRange> jobs;
    uint64_t indicesPerJob;
};

// Job counts for `count` indices with at least `minimum` indices per job (a minimum of 0 counts
// as 1), given the main queue's active workers or `workers`.
int CalculateJobCountWithMinIndicesPerJob(size_t count, size_t minimum);
int CalculateJobCountWithMinIndicesPerJob(size_t count, size_t minimum, int workers);
// At most one job per worker.
int CalculateJobCountWithMinIndicesPerJobMaxWorkerThreads(size_t count, size_t minimum);
// At most one job per worker and one for the scheduling thread.
int CalculateJobCountWithMinIndicesPerJobMaxWorkerThreadsPlusOne(size_t count, size_t minimum);

// Splits `count` indices into equal ranges for `jobs` jobs (at least 1), the last one taking the
// remainder; returns the number of ranges written (0 for no index). `ranges` holds room for `jobs`.
int ConfigureBlockRanges(BlockRange* ranges, size_t count, int jobs);
// The same with the job count of CalculateJobCountWithMinIndicesPerJob; room for 16 ranges.
int ConfigureBlockRangesWithMinIndicesPerJob(BlockRange* ranges, size_t count, size_t minimum);

// Adds one group of `groupSize` indices to the workload: the group is cut into ranges (offsets
// within the group) that fill the current job and start new ones; each range is appended with
// the group's index. Returns {first new range, number of ranges added}.
BlockRange AddGroupToWorkload(BlockRangeBalancedWorkload& workload, uint64_t groupSize,
                              dynamic_array<BlockRange>& ranges, dynamic_array<int>& groupIndices);

// Range i wrote counts[i] elements of `elementSize` bytes at the element where it starts; moves
// them, in range order, to follow one another from element 0. Returns the total.
size_t CombineBlockRangesOrdered(void* buffer, size_t elementSize, const BlockRange* ranges, const size_t* counts,
                                 int rangeCount);

namespace BlockRangeInternal
{
// The end of the last non-empty range; 0 when all are empty.
uint64_t GetSizeFromLastBlockRange(const BlockRange* ranges, int rangeCount);
// From the last range down to range stop + 1, the first non-empty one gives up its last index,
// which is returned; -1 when they are all empty.
int64_t PopLastNodeIndex(BlockRange* ranges, int rangeCount, int stop);
} // namespace BlockRangeInternal
