#pragma once
// The main of the engine benchmarks: the engine's allocator set is built first, as after engine
// start, so that engine containers allocate as they do in the player.
#include <benchmark/benchmark.h>

#include "Benchmarks/BenchmarkRows.h"
#include "Runtime/Allocator/MemoryManager.h"

inline int RunEngineBenchmarks(int argc, char** argv)
{
    MemoryManager::StaticInitialize();
    if (!InitializeBenchmarks(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
