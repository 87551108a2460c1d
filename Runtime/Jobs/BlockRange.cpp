#include "Runtime/Jobs/BlockRange.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Profiler/Marker.h"
#include "Runtime/Profiler/ProfilerSampling.h"

namespace
{
constexpr int kMaxJobCount = 16;

profiling::Marker s_CombineJobResultsMarker(profiling::kProfilerCategoryInternal, "CombineJobResults",
                                            profiling::Marker::kFlagNone);

int MainQueueWorkers()
{
    return JobQueueCreated() ? GetJobQueue()->GetWorkerThreadCount() : 0;
}

int64_t BlocksOf(size_t count, size_t minimum)
{
    minimum = std::max<size_t>(minimum, 1);
    return static_cast<int64_t>((count + minimum - 1) / minimum);
}
} // namespace

int CalculateJobCountWithMinIndicesPerJob(size_t count, size_t minimum)
{
    return CalculateJobCountWithMinIndicesPerJob(count, minimum, MainQueueWorkers());
}

int CalculateJobCountWithMinIndicesPerJob(size_t count, size_t minimum, int workers)
{
    if (workers <= 0)
        return 1;
    return static_cast<int>(std::min<int64_t>({2 * workers + 2, BlocksOf(count, minimum), kMaxJobCount}));
}

int CalculateJobCountWithMinIndicesPerJobMaxWorkerThreads(size_t count, size_t minimum)
{
    const int workers = MainQueueWorkers();
    if (workers <= 0)
        return 1;
    const int64_t jobs = std::min<int64_t>({2 * workers + 2, BlocksOf(count, minimum), kMaxJobCount, workers});
    return static_cast<int>(std::max<int64_t>(jobs, 1));
}

int CalculateJobCountWithMinIndicesPerJobMaxWorkerThreadsPlusOne(size_t count, size_t minimum)
{
    const int workers = MainQueueWorkers();
    const int64_t jobs = std::min<int64_t>({2 * workers + 4, BlocksOf(count, minimum), kMaxJobCount, workers + 1});
    return static_cast<int>(std::max<int64_t>(jobs, 1));
}

int ConfigureBlockRanges(BlockRange* ranges, size_t count, int jobs)
{
    if (count == 0)
        return 0;
    const size_t jobCount = static_cast<size_t>(std::max(jobs, 1));
    const size_t perRange = (count + jobCount - 1) / jobCount;
    const size_t rangeCount = (count + perRange - 1) / perRange;
    for (size_t i = 0; i < rangeCount; ++i)
        ranges[i] = {i * perRange, perRange, rangeCount};
    ranges[rangeCount - 1].rangeSize = count - (rangeCount - 1) * perRange;
    return static_cast<int>(rangeCount);
}

int ConfigureBlockRangesWithMinIndicesPerJob(BlockRange* ranges, size_t count, size_t minimum)
{
    return ConfigureBlockRanges(ranges, count, CalculateJobCountWithMinIndicesPerJob(count, minimum));
}

BlockRange AddGroupToWorkload(BlockRangeBalancedWorkload& workload, uint64_t groupSize,
                              dynamic_array<BlockRange>& ranges, dynamic_array<int>& groupIndices)
{
    const uint64_t firstRange = ranges.size();
    uint64_t offset = 0;
    while (offset < groupSize)
    {
        const bool full = workload.currentJobIndicesCount == workload.indicesPerJob;
        if (workload.jobs.empty() || full)
        {
            if (!workload.jobs.empty())
                ++workload.currentJobIndex;
            workload.currentJobIndicesCount = 0;
            workload.jobs.push_back({ranges.size(), 0, 0});
        }
        const uint64_t piece = std::min(workload.indicesPerJob - workload.currentJobIndicesCount, groupSize - offset);
        ranges.push_back({offset, piece, 0});
        groupIndices.push_back(static_cast<int>(workload.currentGroupIndex));
        ++workload.jobs[workload.currentJobIndex].rangeSize;
        workload.currentJobIndicesCount += piece;
        offset += piece;
    }
    ++workload.currentGroupIndex;
    return {firstRange, ranges.size() - firstRange, 0};
}

size_t CombineBlockRangesOrdered(void* buffer, size_t elementSize, const BlockRange* ranges, const size_t* counts,
                                 int rangeCount)
{
    ProfilerMarkerScope sample(s_CombineJobResultsMarker);
    unsigned char* bytes = static_cast<unsigned char*>(buffer);
    size_t total = 0;
    for (int i = 0; i < rangeCount; ++i)
    {
        if (counts[i] != 0 && ranges[i].startIndex != total)
            memmove(bytes + total * elementSize, bytes + ranges[i].startIndex * elementSize, counts[i] * elementSize);
        total += counts[i];
    }
    return total;
}

namespace BlockRangeInternal
{
uint64_t GetSizeFromLastBlockRange(const BlockRange* ranges, int rangeCount)
{
    for (int i = rangeCount - 1; i >= 0; --i)
    {
        if (ranges[i].rangeSize != 0)
            return ranges[i].startIndex + ranges[i].rangeSize;
    }
    return 0;
}

int64_t PopLastNodeIndex(BlockRange* ranges, int rangeCount, int stop)
{
    for (int i = rangeCount - 1; i > stop; --i)
    {
        if (ranges[i].rangeSize != 0)
        {
            --ranges[i].rangeSize;
            return static_cast<int64_t>(ranges[i].startIndex + ranges[i].rangeSize);
        }
    }
    return -1;
}
} // namespace BlockRangeInternal
