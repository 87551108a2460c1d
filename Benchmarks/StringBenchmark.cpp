// core::string beside std::string: construction, appending and comparison of short texts (kept in
// place by both) and long ones (on the heap). Engine strings allocate through the engine's
// allocator set, std::string from glibc malloc (the benchmark programs' operator new).
#include <string>

#include <benchmark/benchmark.h>

#include "Benchmarks/EngineBenchmarkMain.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/String.h"

namespace
{
constexpr int64_t kShort = 12;
constexpr int64_t kLong = 300;

const char* Text()
{
    static const std::string text = []
    {
        std::string s;
        for (int i = 0; s.size() < 4096; ++i)
            s += char('a' + i % 26);
        return s;
    }();
    return text.c_str();
}

template <typename String>
void BM_Construct(benchmark::State& state)
{
    const char* text = Text();
    const size_t length = size_t(state.range(0));
    for (auto _ : state)
    {
        String s(text, length);
        benchmark::DoNotOptimize(s.data());
    }
}

// Builds a text of the given length from pieces of seven characters.
template <typename String>
void BM_Append(benchmark::State& state)
{
    const char* text = Text();
    const size_t length = size_t(state.range(0));
    for (auto _ : state)
    {
        String s;
        for (size_t size = 0; size < length; size += 7)
            s.append(text + size, 7);
        benchmark::DoNotOptimize(s.data());
    }
}

// Equal texts in separate buffers, and texts that differ only in their last character.
template <typename String>
void BM_Compare(benchmark::State& state)
{
    const char* text = Text();
    const size_t length = size_t(state.range(0));
    const String a(text, length);
    const String b(text, length);
    String c(text, length - 1);
    c.push_back('#');
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(a == b);
        benchmark::DoNotOptimize(c < a);
    }
}

BENCHMARK_TEMPLATE(BM_Construct, core::string)->Arg(kShort)->Arg(kLong);
BENCHMARK_TEMPLATE(BM_Construct, std::string)->Arg(kShort)->Arg(kLong);
BENCHMARK_TEMPLATE(BM_Append, core::string)->Arg(kShort)->Arg(kLong);
BENCHMARK_TEMPLATE(BM_Append, std::string)->Arg(kShort)->Arg(kLong);
BENCHMARK_TEMPLATE(BM_Compare, core::string)->Arg(kShort)->Arg(kLong);
BENCHMARK_TEMPLATE(BM_Compare, std::string)->Arg(kShort)->Arg(kLong);
} // namespace

int main(int argc, char** argv)
{
    return RunEngineBenchmarks(argc, argv);
}
