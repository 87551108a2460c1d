#pragma once
// A sample sort over the main job queue for large arrays of plain records (renderable objects and
// the like), scheduled as one chain of jobs that the caller does not wait for:
// 1. a pivot job picks B - 1 splitters (plus the largest sample) from 16 B evenly spaced samples;
// 2. a parallel loop sorts segments of 256 elements in place and records where each segment
//    crosses each splitter;
// 3. its completion adds up every bucket's size over all segments;
// 4. a parallel loop over the B buckets, largest first, gathers each bucket's slices into a scratch
//    copy, segment after segment, and sorts the bucket there;
// 5. a clean-up job copies the scratch copy back and frees everything.
// B is one bucket per job worker plus one for the waiting thread (at most 16), and no more than one
// per 64 elements. Fewer than 256 elements, or no job worker, sort as one job.
//
// Elements are moved by copying their bytes. The range must not be touched until the fence is done.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Runtime/Jobs/JobBatchDispatcher.h"
#include "Runtime/Utilities/QSortMultiThreaded.h"

namespace qsort_internal
{
constexpr size_t kSampleSortMinCount = 256;
constexpr size_t kSampleSortSegmentSize = 256;
constexpr int kSampleSortMaxBuckets = 16;
constexpr int kSamplesPerBucket = 16;
constexpr size_t kMinElementsPerBucket = 64;

// The bucket count for `count` elements with `workers` job workers.
constexpr int CalculateSampleSortBucketCount(size_t count, int workers)
{
    const size_t byWorkers = static_cast<size_t>(std::min(workers, kSampleSortMaxBuckets - 1)) + 1;
    const size_t byCount = (count + kMinElementsPerBucket - 1) / kMinElementsPerBucket;
    return static_cast<int>(std::min(byWorkers, byCount));
}

template <typename T, typename Less>
struct QSortBlittableMultiThreadedImpl
{
    static_assert(std::is_trivially_copyable_v<T>, "the sample sort moves elements as bytes");

    QSortBlittableMultiThreadedImpl(profiling::Marker* marker, T* first, size_t count, const Less& less, int buckets)
        : marker(marker), first(first), count(count), less(less), bucketCount(buckets),
          segmentCount((count + kSampleSortSegmentSize - 1) / kSampleSortSegmentSize),
          boundaries(static_cast<uint32_t*>(
              OXLEN_MALLOC(kMemTempJobAlloc, segmentCount * static_cast<size_t>(buckets) * sizeof(uint32_t)))),
          scratch(static_cast<T*>(OXLEN_MALLOC_ALIGNED(kMemTempJobAlloc, count * sizeof(T), kScratchAlignment)))
    {
    }

    static constexpr size_t kScratchAlignment = alignof(T) > kDefaultMemoryAlignment ? alignof(T)
                                                                                     : kDefaultMemoryAlignment;

    profiling::Marker* marker;
    T samples[kSampleSortMaxBuckets * kSamplesPerBucket];
    T splitters[kSampleSortMaxBuckets];
    T* first;
    size_t count;
    Less less;
    int bucketCount;
    size_t segmentCount;
    size_t bucketOffsets[kSampleSortMaxBuckets + 1];
    // The buckets by descending size: index i of the bucket loop sorts bucketOrder[i].
    uint8_t bucketOrder[kSampleSortMaxBuckets];
    uint32_t* boundaries; // per segment, the end of each bucket within the segment
    T* scratch;

    size_t SegmentSize(size_t segment) const
    {
        const size_t begin = segment * kSampleSortSegmentSize;
        return count - begin < kSampleSortSegmentSize ? count - begin : kSampleSortSegmentSize;
    }

    // Samples are taken here, after the dependency, which may still be producing the data.
    static void PickSplitters(void* userData)
    {
        QSortBlittableMultiThreadedImpl& impl = *static_cast<QSortBlittableMultiThreadedImpl*>(userData);
        BeginSample(impl.marker);
        const size_t sampleCount = static_cast<size_t>(kSamplesPerBucket) * impl.bucketCount;
        for (size_t k = 0; k < sampleCount; ++k)
            impl.samples[k] = impl.first[(k + 1) * (impl.count - 1) / sampleCount];
        QSort(impl.samples, impl.samples + sampleCount, static_cast<ptrdiff_t>(sampleCount), impl.less);
        for (int j = 0; j < impl.bucketCount; ++j)
            impl.splitters[j] = impl.samples[(j + 1) * (sampleCount - 1) / impl.bucketCount];
        EndSample(impl.marker);
    }

    // An element belongs to the first bucket whose splitter is not less than it; the last bucket
    // takes the rest.
    static void SortSegment(void* userData, unsigned segment)
    {
        QSortBlittableMultiThreadedImpl& impl = *static_cast<QSortBlittableMultiThreadedImpl*>(userData);
        BeginSample(impl.marker);
        Less less = impl.less;
        const size_t size = impl.SegmentSize(segment);
        T* elements = impl.first + segment * kSampleSortSegmentSize;
        QSort(elements, elements + size, static_cast<ptrdiff_t>(size), less);

        const int lastBucket = impl.bucketCount - 1;
        uint32_t* ends = impl.boundaries + static_cast<size_t>(segment) * impl.bucketCount;
        int splitter = 0;
        for (size_t i = 0; i < size && splitter < lastBucket; ++i)
        {
            while (splitter < lastBucket && less(impl.splitters[splitter], elements[i]))
                ends[splitter++] = static_cast<uint32_t>(i);
        }
        for (; splitter <= lastBucket; ++splitter)
            ends[splitter] = static_cast<uint32_t>(size);
        EndSample(impl.marker);
    }

    static void SumBuckets(void* userData)
    {
        QSortBlittableMultiThreadedImpl& impl = *static_cast<QSortBlittableMultiThreadedImpl*>(userData);
        BeginSample(impl.marker);
        const int buckets = impl.bucketCount;
        size_t totals[kSampleSortMaxBuckets] = {};
        for (size_t segment = 0; segment < impl.segmentCount; ++segment)
        {
            const uint32_t* ends = impl.boundaries + segment * buckets;
            uint32_t begin = 0;
            for (int j = 0; j < buckets; ++j)
            {
                totals[j] += ends[j] - begin;
                begin = ends[j];
            }
        }
        impl.bucketOffsets[0] = 0;
        for (int j = 0; j < buckets; ++j)
            impl.bucketOffsets[j + 1] = impl.bucketOffsets[j] + totals[j];
        // Largest first: a bucket that waits for a free thread is then one of the smallest.
        for (int j = 0; j < buckets; ++j)
        {
            int k = j;
            for (; k > 0 && totals[impl.bucketOrder[k - 1]] < totals[j]; --k)
                impl.bucketOrder[k] = impl.bucketOrder[k - 1];
            impl.bucketOrder[k] = static_cast<uint8_t>(j);
        }
        EndSample(impl.marker);
    }

    static void SortBucket(void* userData, unsigned index)
    {
        QSortBlittableMultiThreadedImpl& impl = *static_cast<QSortBlittableMultiThreadedImpl*>(userData);
        const unsigned bucket = impl.bucketOrder[index];
        BeginSample(impl.marker);
        const int buckets = impl.bucketCount;
        T* const bucketBegin = impl.scratch + impl.bucketOffsets[bucket];
        T* out = bucketBegin;
        for (size_t segment = 0; segment < impl.segmentCount; ++segment)
        {
            const uint32_t* ends = impl.boundaries + segment * buckets;
            const uint32_t begin = bucket == 0 ? 0 : ends[bucket - 1];
            const size_t size = ends[bucket] - begin;
            if (size != 0)
                memcpy(static_cast<void*>(out), impl.first + segment * kSampleSortSegmentSize + begin,
                       size * sizeof(T));
            out += size;
        }
        QSort(bucketBegin, out, static_cast<ptrdiff_t>(out - bucketBegin), impl.less);
        EndSample(impl.marker);
    }

    static void CopyBackAndFree(void* userData)
    {
        QSortBlittableMultiThreadedImpl* impl = static_cast<QSortBlittableMultiThreadedImpl*>(userData);
        profiling::Marker* marker = impl->marker;
        BeginSample(marker);
        memcpy(static_cast<void*>(impl->first), impl->scratch, impl->count * sizeof(T));
        OXLEN_FREE(kMemTempJobAlloc, impl->boundaries);
        OXLEN_FREE(kMemTempJobAlloc, impl->scratch);
        OXLEN_DELETE(impl, kMemTempJobAlloc);
        EndSample(marker);
    }
};

// Schedules the sort of [first, last) after `dependency` and returns at once; `out_fence` completes
// when the range is sorted.
template <typename T, typename Less>
void QSortBlittableMultiThreaded(JobFence& out_fence, T* first, T* last, Less less, const JobFence& dependency,
                                 profiling::Marker* marker)
{
    const size_t count = static_cast<size_t>(last - first);
    const int workers = GetJobQueue()->GetWorkerThreadCount();
    BeginSample(marker);
    if (count < kSampleSortMinCount || workers < 1)
    {
        ScheduleQSortSingleJob(out_fence, first, last, less, dependency, marker);
        EndSample(marker);
        return;
    }

    using Impl = QSortBlittableMultiThreadedImpl<T, Less>;
    Impl* impl =
        OXLEN_NEW(Impl, kMemTempJobAlloc)(marker, first, count, less, CalculateSampleSortBucketCount(count, workers));

    JobBatchDispatcher dispatcher;
    JobFence splittersPicked;
    JobFence segmentsSorted;
    JobFence bucketsSorted;
    dispatcher.ScheduleJobDependsInternal(splittersPicked, &Impl::PickSplitters, impl, dependency);
    dispatcher.ScheduleJobForEachInternal(segmentsSorted, &Impl::SortSegment, impl,
                                          static_cast<unsigned>(impl->segmentCount), &Impl::SumBuckets, nullptr,
                                          splittersPicked);
    dispatcher.ScheduleJobForEachInternal(bucketsSorted, &Impl::SortBucket, impl,
                                          static_cast<unsigned>(impl->bucketCount), nullptr, nullptr, segmentsSorted);
    dispatcher.ScheduleJobDependsInternal(out_fence, &Impl::CopyBackAndFree, impl, bucketsSorted);
    dispatcher.KickJobs();
    EndSample(marker);
}
} // namespace qsort_internal
