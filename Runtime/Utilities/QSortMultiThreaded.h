#pragma once
// Sorts that spread the engine's introsort over the main job queue.
//
// QSortMultiThreaded / QSortFastMultiThreaded split recursively: the whole range starts as one job,
// and each job offers the smaller side of every partitioning step to a new job while one of at most
// 16 job slots is free (fewer for smaller inputs), sorting it itself otherwise. The caller waits,
// running jobs meanwhile, and returns with the range sorted.
//
// ScheduleQSortSingleJob runs one plain sort as a job and returns its fence at once.
//
// Call from any thread that may wait on job fences; the range must not be touched until the sort is
// done.
#include <atomic>
#include <cstddef>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Utilities/QSort.h"

namespace qsort_internal
{
constexpr int kMaxSortJobs = 16;
// Below this many elements the recursive split uses no job at all.
constexpr size_t kMinJobSplitCount = 64;

inline void BeginSample(profiling::Marker* marker)
{
    if (marker != nullptr)
        profiler_begin(marker);
}

inline void EndSample(profiling::Marker* marker)
{
    profiler_end(marker);
}

// How many jobs the recursive split may use for `count` elements: none below 64, then one more for
// every doubling from 128 on, 16 above 2,097,151.
constexpr int CalculateSortJobSlotLimit(size_t count)
{
    if (count < kMinJobSplitCount)
        return 0;
    if (count > 2097151)
        return kMaxSortJobs;
    int log2 = 0;
    while ((count >> (log2 + 1)) != 0)
        ++log2;
    return log2 - 5;
}

// The state of one recursive split; `Flavour` supplies the partition and the plain sort.
template <typename It, typename Flavour>
struct QSortJobSplitImpl
{
    struct JobData
    {
        QSortJobSplitImpl* impl;
        It first;
        It last;
        ptrdiff_t budget;
        JobFence dependency;
        JobFence fence;
    };

    QSortJobSplitImpl(const Flavour& flavour, int slotLimit, profiling::Marker* marker)
        : marker(marker), slotCounter(-1), slotLimit(slotLimit), flavour(flavour)
    {
    }

    // Schedules [first, last) as a job when a slot is free and the range is large enough, and sorts
    // it on the calling thread otherwise.
    void Sort(It first, It last, const JobFence& dependency)
    {
        const ptrdiff_t count = last - first;
        Flavour plain = flavour;
        if (count < kInsertionSortThreshold)
        {
            plain.Sort(first, last, count);
            return;
        }
        const int slot = slotCounter.fetch_add(1) + 1;
        if (slot >= slotLimit)
        {
            // Keeps the counter from creeping towards overflow on large inputs.
            slotCounter.store(slotLimit);
            plain.Sort(first, last, count);
            return;
        }
        if (slot < 0)
        {
            plain.Sort(first, last, count);
            return;
        }
        JobData& job = jobs[slot];
        job.impl = this;
        job.first = first;
        job.last = last;
        job.budget = count;
        job.dependency = dependency;
        ScheduleJobDependsInternal(job.fence, &RunJob, &job, job.dependency);
    }

    static void RunJob(void* userData)
    {
        JobData& job = *static_cast<JobData*>(userData);
        QSortJobSplitImpl& impl = *job.impl;
        BeginSample(impl.marker);
        // Each job sorts with its own copy of the predicates.
        Flavour flavour = impl.flavour;
        auto partition = [&flavour](It a, It b) { return flavour.Split(a, b); };
        auto smaller = [&impl](It a, It b) { impl.Sort(a, b, JobFence()); };
        PartitionLoop(job.first, job.last, job.budget, partition, smaller, flavour.less);
        EndSample(impl.marker);
    }

    // A job schedules only records above its own, so waiting in record order sees every job.
    void WaitForJobs()
    {
        for (JobData& job : jobs)
        {
            if (job.fence.handle != 0)
                CompleteFenceInternal(job.fence);
        }
    }

    profiling::Marker* marker;
    JobData jobs[kMaxSortJobs] = {};
    std::atomic<int> slotCounter;
    int slotLimit;
    Flavour flavour;
};

template <typename It, typename Less>
struct TwoWayFlavour
{
    Less less;

    Partition<It> Split(It first, It last) { return PartitionTwoWay(first, last, less); }
    void Sort(It first, It last, ptrdiff_t budget) { QSort(first, last, budget, less); }
};

template <typename It, typename Less, typename Equals>
struct ThreeWayFlavour
{
    Less less;
    Equals equals;

    Partition<It> Split(It first, It last) { return PartitionThreeWay(first, last, less, equals); }
    void Sort(It first, It last, ptrdiff_t budget) { QSortFast(first, last, budget, less, equals); }
};

template <typename It, typename Less>
using QSortMultiThreadedImpl = QSortJobSplitImpl<It, TwoWayFlavour<It, Less>>;
template <typename It, typename Less, typename Equals>
using QSortFastMultiThreadedImpl = QSortJobSplitImpl<It, ThreeWayFlavour<It, Less, Equals>>;

template <typename It, typename Flavour>
void SortWithJobSplit(It first, It last, Flavour flavour, JobFence& dependency, profiling::Marker* marker)
{
    const size_t count = static_cast<size_t>(last - first);
    if (count == 0)
        return;
    BeginSample(marker);
    if (count < kMinJobSplitCount)
    {
        // Sorted right here, so the data that the dependency produces must be there first.
        if (dependency.handle != 0)
            CompleteFenceInternal(dependency);
        flavour.Sort(first, last, static_cast<ptrdiff_t>(count));
        EndSample(marker);
        return;
    }
    using Impl = QSortJobSplitImpl<It, Flavour>;
    Impl* impl = OXLEN_NEW(Impl, kMemTempJobAlloc)(flavour, CalculateSortJobSlotLimit(count), marker);
    impl->Sort(first, last, dependency);
    if (dependency.handle != 0)
        CompleteFenceInternal(dependency);
    impl->WaitForJobs();
    OXLEN_DELETE(impl, kMemTempJobAlloc);
    EndSample(marker);
}

template <typename It, typename Less>
struct QSortSingleJobData
{
    It first;
    It last;
    Less less;
    profiling::Marker* marker;

    static void SortJob(void* userData)
    {
        QSortSingleJobData* data = static_cast<QSortSingleJobData*>(userData);
        profiling::Marker* marker = data->marker;
        BeginSample(marker);
        QSort(data->first, data->last, static_cast<ptrdiff_t>(data->last - data->first), data->less);
        OXLEN_DELETE(data, kMemTempJobAlloc);
        EndSample(marker);
    }
};
} // namespace qsort_internal

// Sorts [first, last) by `less` with jobs, after `dependency`, which is completed and cleared.
template <typename It, typename Less>
void QSortMultiThreaded(It first, It last, Less less, JobFence& dependency, profiling::Marker* marker)
{
    qsort_internal::SortWithJobSplit(first, last, qsort_internal::TwoWayFlavour<It, Less>{less}, dependency, marker);
}

// The three-way flavour of QSortMultiThreaded.
template <typename It, typename Less, typename Equals>
void QSortFastMultiThreaded(It first, It last, Less less, Equals equals, JobFence& dependency,
                            profiling::Marker* marker)
{
    qsort_internal::SortWithJobSplit(first, last, qsort_internal::ThreeWayFlavour<It, Less, Equals>{less, equals},
                                     dependency, marker);
}

// Schedules one job that sorts [first, last) after `dependency`; `fence` completes when it is sorted.
template <typename It, typename Less>
void ScheduleQSortSingleJob(JobFence& fence, It first, It last, Less less, const JobFence& dependency,
                            profiling::Marker* marker)
{
    using Data = qsort_internal::QSortSingleJobData<It, Less>;
    Data* data = OXLEN_NEW(Data, kMemTempJobAlloc)(Data{first, last, less, marker});
    ScheduleJobDependsInternal(fence, &Data::SortJob, data, dependency);
}
