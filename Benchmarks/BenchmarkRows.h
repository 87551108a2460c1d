#pragma once
// What every benchmark program shares about its rows. Repetitions run in random order among the
// other rows' (random interleaving, on unless the command line says otherwise), so that a burst of
// load on the shared machine spreads over all rows instead of landing on one. Every benchmark
// program replaces the global operator new with glibc malloc (Support/SystemNewDelete.cpp): the
// peers allocate as in their own programs, engine code through the engine's allocator set.
#include <algorithm>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

// Repetitions of the rows reported as a median.
constexpr int kMedianRepetitions = 5;

// For rows whose one iteration outlasts the minimum time, which would otherwise be one
// measurement (`->Apply(MedianRow)`): the median, mean and spread of their repetitions.
inline void MedianRow(benchmark::internal::Benchmark* row)
{
    row->Repetitions(kMedianRepetitions)->ReportAggregatesOnly(true);
}

// For multi-threaded rows (`->Apply(ThreadedRow)`): the median of their repetitions with the
// spread (fastest, slowest, coefficient of variation), since threads sharing the machine with
// other work vary most.
inline void ThreadedRow(benchmark::internal::Benchmark* row)
{
    MedianRow(row);
    row->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
        ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
}

// benchmark::Initialize with random interleaving on by default (the default goes first: a later
// flag on the command line overrides it); false when the command line has unknown arguments.
inline bool InitializeBenchmarks(int argc, char** argv)
{
    static std::string s_Interleaving = "--benchmark_enable_random_interleaving=true";
    static std::vector<char*> s_Arguments; // benchmark keeps pointers into the arguments
    s_Arguments.assign(argv, argv + argc);
    s_Arguments.insert(s_Arguments.begin() + (argc > 0 ? 1 : 0), s_Interleaving.data());
    int count = static_cast<int>(s_Arguments.size());
    s_Arguments.push_back(nullptr);
    benchmark::Initialize(&count, s_Arguments.data());
    return !benchmark::ReportUnrecognizedArguments(count, s_Arguments.data());
}
