// The cost of one profiler sample (profiler_begin + profiler_end): with nobody listening it must be
// close to an empty loop; with one listener it is the two listener calls.
// Allocators: a sample allocates nothing.
#include <cstdint>

#include <benchmark/benchmark.h>

#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Profiler/ProfilerSampling.h"

namespace
{
profiling::Marker s_BenchmarkMarker(profiling::kProfilerCategoryOther, "Benchmark.Sample", 0);

void BM_EmptyLoop(benchmark::State& state)
{
    profiling::Marker* marker = &s_BenchmarkMarker;
    for (auto _ : state)
        benchmark::DoNotOptimize(marker);
}
BENCHMARK(BM_EmptyLoop);

void BM_BeginEndNobodyListening(benchmark::State& state)
{
    profiling::Marker* marker = &s_BenchmarkMarker;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(marker);
        profiler_begin(marker);
        profiler_end(marker);
    }
}
BENCHMARK(BM_BeginEndNobodyListening);

void CountEvent(const profiling::Marker*, uint16_t, uint16_t, const ProfilerMarkerData*, void* userData)
{
    ++*static_cast<uint64_t*>(userData);
}

void BM_BeginEndOneListener(benchmark::State& state)
{
    profiling::ProfilerManager::Initialize();
    profiling::ProfilerManager* manager = profiling::GetProfilerManagerPtr();
    uint64_t events = 0;
    profiling::Marker::Callback node{&CountEvent, &events, nullptr};
    manager->RegisterMarkerCallback(&node, &s_BenchmarkMarker);

    profiling::Marker* marker = &s_BenchmarkMarker;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(marker);
        profiler_begin(marker);
        profiler_end(marker);
    }
    benchmark::DoNotOptimize(events);

    manager->UnregisterMarkerCallback(&node, &s_BenchmarkMarker);
    profiling::ProfilerManager::Shutdown();
}
BENCHMARK(BM_BeginEndOneListener);
} // namespace

BENCHMARK_MAIN();
