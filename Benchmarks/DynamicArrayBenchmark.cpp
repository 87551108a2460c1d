// dynamic_array beside std::vector on the same data: appending one element at a time, appending
// after reserve, and copying a filled array. dynamic_array allocates through the engine's memory
// manager, std::vector from glibc malloc (the benchmark programs' operator new).
#include <benchmark/benchmark.h>

#include "Benchmarks/EngineBenchmarkMain.h"

#include <cstdint>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/DynamicArray.h"

namespace
{
std::vector<uint32_t> MakeData(size_t count)
{
    std::vector<uint32_t> data(count);
    uint32_t state = 0x9E3779B9u;
    for (uint32_t& value : data)
    {
        state = state * 1664525u + 1013904223u;
        value = state;
    }
    return data;
}

template <typename Array>
void PushBack(benchmark::State& state)
{
    const std::vector<uint32_t> data = MakeData(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
    {
        Array array;
        for (uint32_t value : data)
            array.push_back(value);
        benchmark::DoNotOptimize(array.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

template <typename Array>
void ReserveThenPushBack(benchmark::State& state)
{
    const std::vector<uint32_t> data = MakeData(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
    {
        Array array;
        array.reserve(data.size());
        for (uint32_t value : data)
            array.push_back(value);
        benchmark::DoNotOptimize(array.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

template <typename Array>
void Copy(benchmark::State& state)
{
    const std::vector<uint32_t> data = MakeData(static_cast<size_t>(state.range(0)));
    Array source;
    for (uint32_t value : data)
        source.push_back(value);
    for (auto _ : state)
    {
        Array copy(source);
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

using EngineArray = dynamic_array<uint32_t>;
using StdVector = std::vector<uint32_t>;

// The engine array under the label std::vector allocates with, to tell the array's own cost from
// that of the allocator serving its default label.
struct EngineArrayNewDeleteLabel : dynamic_array<uint32_t>
{
    EngineArrayNewDeleteLabel() : dynamic_array<uint32_t>(kMemNewDelete) {}
};
} // namespace

BENCHMARK_TEMPLATE(PushBack, EngineArray)->Arg(16)->Arg(1024)->Arg(1 << 16);
BENCHMARK_TEMPLATE(PushBack, EngineArrayNewDeleteLabel)->Arg(16)->Arg(1024)->Arg(1 << 16);
BENCHMARK_TEMPLATE(PushBack, StdVector)->Arg(16)->Arg(1024)->Arg(1 << 16);
BENCHMARK_TEMPLATE(ReserveThenPushBack, EngineArray)->Arg(16)->Arg(1024)->Arg(1 << 16);
BENCHMARK_TEMPLATE(ReserveThenPushBack, EngineArrayNewDeleteLabel)->Arg(16)->Arg(1024)->Arg(1 << 16);
BENCHMARK_TEMPLATE(ReserveThenPushBack, StdVector)->Arg(16)->Arg(1024)->Arg(1 << 16);
BENCHMARK_TEMPLATE(Copy, EngineArray)->Arg(16)->Arg(1024)->Arg(1 << 16);
BENCHMARK_TEMPLATE(Copy, EngineArrayNewDeleteLabel)->Arg(16)->Arg(1024)->Arg(1 << 16);
BENCHMARK_TEMPLATE(Copy, StdVector)->Arg(16)->Arg(1024)->Arg(1 << 16);

int main(int argc, char** argv)
{
    return RunEngineBenchmarks(argc, argv);
}
