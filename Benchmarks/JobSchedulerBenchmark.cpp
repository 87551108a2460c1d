// The scheduler core beside oneTBB doing the same work on the same number of threads (the
// processors: the workers plus the thread that schedules):
// - 10,000 empty jobs scheduled and completed;
// - a parallel loop over 1,000,000 light elements (one out-of-line call per element on both sides,
//   so that the loops differ only in how they share the work);
// - a chain of 1,000 jobs, each starting after the one before: with the core every job is
//   scheduled up front with its dependency; TBB has no per-task dependencies, so it builds the
//   same chain as a flow graph. Both also run the chain as jobs that each schedule the next.
// Allocators: the scheduler through the engine's allocator set, oneTBB through its own (tbbmalloc,
// which it loads when installed, as here). Every row runs on several threads: the median of its
// repetitions is reported with its spread.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include <oneapi/tbb/flow_graph.h>
#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_group.h>

#include "Benchmarks/EngineBenchmarkMain.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/Internal/ujob.h"

namespace
{
constexpr int kEmptyJobs = 10000;
constexpr uint32_t kElements = 1000000;
constexpr int kChainLength = 1000;

ujob_control_t* s_Core = nullptr;
std::vector<float> s_Elements(kElements, 1.0f);

int ThreadCount()
{
    return static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
}

void* Allocate(size_t size, size_t alignment)
{
    return malloc_internal(size, alignment, kMemJobScheduler, kAllocateOptionNone, __FILE__, __LINE__);
}

void Free(void* pointer)
{
    free_alloc_internal(pointer, kMemJobScheduler, __FILE__, __LINE__);
}

void EmptyJob(void*) {}

__attribute__((noinline)) void LightElement(void* elements, uint32_t index)
{
    float& element = static_cast<float*>(elements)[index];
    element = element * 0.5f + 1.0f;
}

void BM_EmptyJobs_Ujob(benchmark::State& state)
{
    for (auto _ : state)
    {
        for (int i = 0; i < kEmptyJobs; ++i)
            ujob_schedule_single(s_Core, &EmptyJob, nullptr, nullptr, 0);
        ujob_wait_all(s_Core, 1);
    }
    state.SetItemsProcessed(state.iterations() * kEmptyJobs);
}
BENCHMARK(BM_EmptyJobs_Ujob)->Unit(benchmark::kMicrosecond)->UseRealTime()->Apply(ThreadedRow);

void BM_EmptyJobs_Tbb(benchmark::State& state)
{
    for (auto _ : state)
    {
        tbb::task_group group;
        for (int i = 0; i < kEmptyJobs; ++i)
            group.run([] {});
        group.wait();
    }
    state.SetItemsProcessed(state.iterations() * kEmptyJobs);
}
BENCHMARK(BM_EmptyJobs_Tbb)->Unit(benchmark::kMicrosecond)->UseRealTime()->Apply(ThreadedRow);

void BM_ParallelFor_Ujob(benchmark::State& state)
{
    const JobsCallbackFunctions functions{&LightElement, nullptr, nullptr};
    const uint32_t batchSize = static_cast<uint32_t>(state.range(0));
    for (auto _ : state)
    {
        const ujob_handle_t job = ujob_schedule_parallel_for(s_Core, &functions, s_Elements.data(), nullptr, kElements,
                                                             batchSize, nullptr, 0);
        ujob_wait_for(s_Core, job, 1);
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_ParallelFor_Ujob)
    ->Arg(256)
    ->Arg(1024)
    ->Arg(4096)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Apply(ThreadedRow);

void BM_ParallelFor_Tbb(benchmark::State& state)
{
    void* elements = s_Elements.data();
    void (*volatile element)(void*, uint32_t) = &LightElement;
    for (auto _ : state)
    {
        tbb::parallel_for(tbb::blocked_range<uint32_t>(0, kElements),
                          [elements, element](const tbb::blocked_range<uint32_t>& range)
                          {
                              for (uint32_t i = range.begin(); i != range.end(); ++i)
                                  element(elements, i);
                          });
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_ParallelFor_Tbb)->Unit(benchmark::kMicrosecond)->UseRealTime()->Apply(ThreadedRow);

void CountLink(void* counter)
{
    static_cast<std::atomic<int>*>(counter)->fetch_add(1, std::memory_order_relaxed);
}

void BM_Chain_Ujob(benchmark::State& state)
{
    std::atomic<int> counter{0};
    for (auto _ : state)
    {
        ujob_handle_t previous = 0;
        for (int i = 0; i < kChainLength; ++i)
            previous = ujob_schedule_single(s_Core, &CountLink, &counter, &previous, previous != 0 ? 1 : 0);
        ujob_wait_for(s_Core, previous, 1);
    }
    benchmark::DoNotOptimize(counter.load());
    state.SetItemsProcessed(state.iterations() * kChainLength);
}
BENCHMARK(BM_Chain_Ujob)->Unit(benchmark::kMicrosecond)->UseRealTime()->Apply(ThreadedRow);

void BM_Chain_TbbFlowGraph(benchmark::State& state)
{
    std::atomic<int> counter{0};
    for (auto _ : state)
    {
        tbb::flow::graph graph;
        std::vector<tbb::flow::continue_node<tbb::flow::continue_msg>> nodes;
        nodes.reserve(kChainLength);
        for (int i = 0; i < kChainLength; ++i)
        {
            nodes.emplace_back(graph, [&counter](const tbb::flow::continue_msg&) { CountLink(&counter); });
            if (i > 0)
                tbb::flow::make_edge(nodes[i - 1], nodes[i]);
        }
        nodes[0].try_put(tbb::flow::continue_msg());
        graph.wait_for_all();
    }
    benchmark::DoNotOptimize(counter.load());
    state.SetItemsProcessed(state.iterations() * kChainLength);
}
BENCHMARK(BM_Chain_TbbFlowGraph)->Unit(benchmark::kMicrosecond)->UseRealTime()->Apply(ThreadedRow);

struct UjobChainLink
{
    std::atomic<int>* counter;
    int remaining;
};

void RunUjobChainLink(void* userData)
{
    UjobChainLink* link = static_cast<UjobChainLink*>(userData);
    CountLink(link->counter);
    if (--link->remaining > 0)
        ujob_schedule_single(s_Core, &RunUjobChainLink, link, nullptr, 0);
}

void BM_Chain_UjobSpawnNext(benchmark::State& state)
{
    std::atomic<int> counter{0};
    for (auto _ : state)
    {
        UjobChainLink link{&counter, kChainLength};
        ujob_schedule_single(s_Core, &RunUjobChainLink, &link, nullptr, 0);
        ujob_wait_all(s_Core, 1);
    }
    benchmark::DoNotOptimize(counter.load());
    state.SetItemsProcessed(state.iterations() * kChainLength);
}
BENCHMARK(BM_Chain_UjobSpawnNext)->Unit(benchmark::kMicrosecond)->UseRealTime()->Apply(ThreadedRow);

struct TbbChainLink
{
    tbb::task_group* group;
    std::atomic<int>* counter;
    int remaining;
    void operator()() const
    {
        CountLink(counter);
        if (remaining > 1)
            group->run(TbbChainLink{group, counter, remaining - 1});
    }
};

void BM_Chain_TbbSpawnNext(benchmark::State& state)
{
    std::atomic<int> counter{0};
    for (auto _ : state)
    {
        tbb::task_group group;
        group.run(TbbChainLink{&group, &counter, kChainLength});
        group.wait();
    }
    benchmark::DoNotOptimize(counter.load());
    state.SetItemsProcessed(state.iterations() * kChainLength);
}
BENCHMARK(BM_Chain_TbbSpawnNext)->Unit(benchmark::kMicrosecond)->UseRealTime()->Apply(ThreadedRow);
} // namespace

int main(int argc, char** argv)
{
    MemoryManager::StaticInitialize();
    const int threads = ThreadCount();
    tbb::global_control parallelism(tbb::global_control::max_allowed_parallelism, threads);
    s_Core = ujob_init("Job", threads - 1, 262144, kNormalPriority, &Allocate);
    const int result = RunEngineBenchmarks(argc, argv);
    ujob_shutdown(s_Core, &Free, 1);
    return result;
}
