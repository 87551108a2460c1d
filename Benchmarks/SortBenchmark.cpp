// The engine's sorts beside the standard library and oneTBB on the same 10,000,000 random 32-bit
// integers (fixed seed), each run starting from the same unsorted copy. The parallel sorts use the
// same number of threads: the engine's job workers plus the thread that waits, and TBB limited to
// that many. The sorts work in place; the copies come from glibc malloc (the benchmark programs'
// operator new). One sort outlasts the minimum time: every row reports the median of its
// repetitions, the parallel ones with its spread.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <thread>
#include <vector>

#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/parallel_sort.h>

#include "Benchmarks/EngineBenchmarkMain.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Utilities/QSortBlittableMultiThreaded.h"
#include "Runtime/Utilities/QSortMultiThreaded.h"

namespace
{
constexpr size_t kCount = 10000000;

int ThreadCount()
{
    return static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
}

const std::vector<uint32_t>& Input()
{
    static const std::vector<uint32_t> input = []
    {
        std::mt19937 random(12345);
        std::vector<uint32_t> values(kCount);
        for (uint32_t& value : values)
            value = static_cast<uint32_t>(random());
        return values;
    }();
    return input;
}

// Restores the unsorted input outside the timed region, sorts, and checks the result once.
template <typename Sort>
void RunSort(benchmark::State& state, Sort sort)
{
    std::vector<uint32_t> values(kCount);
    for (auto _ : state)
    {
        state.PauseTiming();
        memcpy(values.data(), Input().data(), kCount * sizeof(uint32_t));
        state.ResumeTiming();
        sort(values.data(), values.data() + kCount);
        benchmark::ClobberMemory();
    }
    if (!std::is_sorted(values.begin(), values.end()))
        state.SkipWithError("the result is not sorted");
    state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_Sort_StdSort(benchmark::State& state)
{
    RunSort(state, [](uint32_t* first, uint32_t* last) { std::sort(first, last); });
}
BENCHMARK(BM_Sort_StdSort)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(MedianRow);

void BM_Sort_QSortSingleThreaded(benchmark::State& state)
{
    RunSort(state, [](uint32_t* first, uint32_t* last) { QSortSingleThreaded(first, last, std::less<uint32_t>()); });
}
BENCHMARK(BM_Sort_QSortSingleThreaded)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(MedianRow);

void BM_Sort_TbbParallelSort(benchmark::State& state)
{
    RunSort(state, [](uint32_t* first, uint32_t* last) { tbb::parallel_sort(first, last); });
}
BENCHMARK(BM_Sort_TbbParallelSort)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(ThreadedRow);

void BM_Sort_QSortMultiThreaded(benchmark::State& state)
{
    RunSort(state,
            [](uint32_t* first, uint32_t* last)
            {
                JobFence none;
                QSortMultiThreaded(first, last, std::less<uint32_t>(), none, nullptr);
            });
}
BENCHMARK(BM_Sort_QSortMultiThreaded)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(ThreadedRow);

// The sample sort returns at once. Waiting on the main thread's lane runs only the awaited job (the
// clean-up), so the sort's work falls to the workers; the second form has the caller run jobs
// until the fence is done, as TBB's caller does.
void BM_Sort_QSortBlittableMultiThreaded(benchmark::State& state)
{
    RunSort(state,
            [](uint32_t* first, uint32_t* last)
            {
                JobFence sorted;
                qsort_internal::QSortBlittableMultiThreaded(sorted, first, last, std::less<uint32_t>(), JobFence(),
                                                            nullptr);
                CompleteFenceInternal(sorted);
            });
}
BENCHMARK(BM_Sort_QSortBlittableMultiThreaded)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(ThreadedRow);

void BM_Sort_QSortBlittableMultiThreadedCallerHelps(benchmark::State& state)
{
    RunSort(state,
            [](uint32_t* first, uint32_t* last)
            {
                JobFence sorted;
                qsort_internal::QSortBlittableMultiThreaded(sorted, first, last, std::less<uint32_t>(), JobFence(),
                                                            nullptr);
                while (!IsFenceDone(sorted))
                    JobSystem::ExecuteOneJobQueueJob();
                ClearFenceWithoutSync(sorted);
            });
}
BENCHMARK(BM_Sort_QSortBlittableMultiThreadedCallerHelps)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Apply(ThreadedRow);
} // namespace

int main(int argc, char** argv)
{
    MemoryManager::StaticInitialize();
    const int threads = ThreadCount();
    tbb::global_control parallelism(tbb::global_control::max_allowed_parallelism, threads);
    CreateJobQueue("Job", "", threads - 1, false);
    Input();
    const int result = RunEngineBenchmarks(argc, argv);
    GetJobQueue()->Shutdown(JobQueue::kShutdownWaitForJobs);
    DestroyJobQueue();
    return result;
}
