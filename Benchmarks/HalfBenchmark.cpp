// The engine's float/half conversions beside the processor's F16C instructions (_cvtss_sh and
// _cvtsh_ss, one value at a time like the engine) on the same 4096 values. F16C rounds ties to
// even where the engine rounds them away from zero, so a few results differ by one unit; the
// "mismatches" counter counts them, measured once before timing.
// Allocators: neither side allocates while timed.
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>
#include <immintrin.h>

#include "Runtime/Math/Half.h"

namespace
{
constexpr size_t kCount = 4096;

struct Inputs
{
    std::vector<float> floats;
    std::vector<uint16_t> halves;

    Inputs()
    {
        InitializeHalfConversionTables(nullptr);
        std::mt19937 random(7);
        std::uniform_real_distribution<float> range(-70000.0f, 70000.0f), small(-1e-4f, 1e-4f);
        std::uniform_int_distribution<uint32_t> bits(0, 0xFFFF);
        for (size_t i = 0; i < kCount; ++i)
        {
            floats.push_back(i % 2 == 0 ? range(random) : small(random));
            halves.push_back(uint16_t(bits(random)));
        }
    }
};

const Inputs& Data()
{
    static const Inputs inputs;
    return inputs;
}

__attribute__((target("f16c"))) uint16_t F16CFromFloat(float f)
{
    return _cvtss_sh(f, _MM_FROUND_TO_NEAREST_INT);
}

__attribute__((target("f16c"))) float F16CToFloat(uint16_t h)
{
    return _cvtsh_ss(h);
}

bool HasF16C(benchmark::State& state)
{
    if (__builtin_cpu_supports("f16c"))
        return true;
    state.SkipWithError("the processor has no F16C instructions");
    return false;
}

void SetItems(benchmark::State& state)
{
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kCount));
}

void BM_FloatToHalf_Engine(benchmark::State& state)
{
    const Inputs& in = Data();
    if (HasF16C(state))
    {
        int mismatches = 0;
        for (float f : in.floats)
            mismatches += FloatToHalfConverter::Convert(f) != F16CFromFloat(f);
        state.counters["mismatches"] = mismatches;
    }
    std::vector<uint16_t> out(kCount);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kCount; ++i)
            out[i] = FloatToHalfConverter::Convert(in.floats[i]);
        benchmark::ClobberMemory();
    }
    SetItems(state);
}

void BM_FloatToHalf_F16C(benchmark::State& state)
{
    if (!HasF16C(state))
        return;
    const Inputs& in = Data();
    std::vector<uint16_t> out(kCount);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kCount; ++i)
            out[i] = F16CFromFloat(in.floats[i]);
        benchmark::ClobberMemory();
    }
    SetItems(state);
}

void BM_HalfToFloat_Engine(benchmark::State& state)
{
    const Inputs& in = Data();
    if (HasF16C(state))
    {
        int mismatches = 0;
        for (uint16_t h : in.halves)
        {
            const float a = HalfToFloat(h), b = F16CToFloat(h);
            mismatches += std::memcmp(&a, &b, sizeof(a)) != 0 && !(a != a && b != b);
        }
        state.counters["mismatches"] = mismatches;
    }
    std::vector<float> out(kCount);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kCount; ++i)
            out[i] = HalfToFloat(in.halves[i]);
        benchmark::ClobberMemory();
    }
    SetItems(state);
}

void BM_HalfToFloat_F16C(benchmark::State& state)
{
    if (!HasF16C(state))
        return;
    const Inputs& in = Data();
    std::vector<float> out(kCount);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kCount; ++i)
            out[i] = F16CToFloat(in.halves[i]);
        benchmark::ClobberMemory();
    }
    SetItems(state);
}

BENCHMARK(BM_FloatToHalf_Engine);
BENCHMARK(BM_FloatToHalf_F16C);
BENCHMARK(BM_HalfToFloat_Engine);
BENCHMARK(BM_HalfToFloat_F16C);
} // namespace

BENCHMARK_MAIN();
