// The composite formatter beside {fmt}: the same format strings in each library's syntax, each
// producing a new string (core::Format, fmt::format). Engine strings allocate through the engine's
// allocator set, {fmt}'s std::string from glibc malloc (the benchmark programs' operator new).
#include <string>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "Benchmarks/EngineBenchmarkMain.h"

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Format/Format.h"

namespace
{
void BM_Core_ThreadName(benchmark::State& state)
{
    const core::string name("Worker");
    int i = 0;
    for (auto _ : state)
    {
        core::string s = core::Format("{0}.{1} {2}", name, i++ & 63, 7);
        benchmark::DoNotOptimize(s.data());
    }
}

void BM_Fmt_ThreadName(benchmark::State& state)
{
    const std::string name("Worker");
    int i = 0;
    for (auto _ : state)
    {
        std::string s = fmt::format("{}.{} {}", name, i++ & 63, 7);
        benchmark::DoNotOptimize(s.data());
    }
}

void BM_Core_Integers(benchmark::State& state)
{
    int i = 123456;
    for (auto _ : state)
    {
        core::string s = core::Format("{0} {1:X8} {2:D6} {3,8}", i, unsigned(i) * 2654435761u, i & 1023, -i);
        ++i;
        benchmark::DoNotOptimize(s.data());
    }
}

void BM_Fmt_Integers(benchmark::State& state)
{
    int i = 123456;
    for (auto _ : state)
    {
        std::string s = fmt::format("{} {:08X} {:06} {:>8}", i, unsigned(i) * 2654435761u, i & 1023, -i);
        ++i;
        benchmark::DoNotOptimize(s.data());
    }
}

void BM_Core_Reals(benchmark::State& state)
{
    double x = 1.0 / 3.0;
    for (auto _ : state)
    {
        core::string s = core::Format("{0:F2} {1:E3} {2:F6}", x, x * 12345.0, float(x));
        x += 0.001;
        benchmark::DoNotOptimize(s.data());
    }
}

void BM_Fmt_Reals(benchmark::State& state)
{
    double x = 1.0 / 3.0;
    for (auto _ : state)
    {
        std::string s = fmt::format("{:.2f} {:.3E} {:.6f}", x, x * 12345.0, double(float(x)));
        x += 0.001;
        benchmark::DoNotOptimize(s.data());
    }
}

void BM_Core_Aligned(benchmark::State& state)
{
    const core::string name("MyMesh");
    for (auto _ : state)
    {
        core::string s = core::Format("{0,4:D3} | {1,-10} | {2,-10} |", 1, name, "Mesh");
        benchmark::DoNotOptimize(s.data());
    }
}

void BM_Fmt_Aligned(benchmark::State& state)
{
    const std::string name("MyMesh");
    for (auto _ : state)
    {
        std::string s = fmt::format("{:>4} | {:<10} | {:<10} |", fmt::format("{:03}", 1), name, "Mesh");
        benchmark::DoNotOptimize(s.data());
    }
}

BENCHMARK(BM_Core_ThreadName);
BENCHMARK(BM_Fmt_ThreadName);
BENCHMARK(BM_Core_Integers);
BENCHMARK(BM_Fmt_Integers);
BENCHMARK(BM_Core_Reals);
BENCHMARK(BM_Fmt_Reals);
BENCHMARK(BM_Core_Aligned);
BENCHMARK(BM_Fmt_Aligned);
} // namespace

int main(int argc, char** argv)
{
    return RunEngineBenchmarks(argc, argv);
}
