// Float curve evaluation three ways, on the same curves and the same million times in [0, 1]:
// the animation curve keeping one cache across calls (cached), the animation curve with a new
// cache every call (uncached: key search and segment polynomial each time), and the polynomial
// forms particles evaluate (the two-segment form for the three-key curve, the eight-segment form
// for the eight-key curve). Times come in random order, as particles of different ages ask, and
// sorted, as one particle ages. No public library evaluates this curve model, so the engine's
// numbers stand alone.
// Allocators: nothing is allocated while timed; the curves allocate through the engine's allocator
// set.
#include <algorithm>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "Benchmarks/EngineBenchmarkMain.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/OptimizedPolynomialCurve.h"
#include "Runtime/Math/PolynomialCurve.h"

namespace
{
constexpr int kEvaluations = 1000000;

KeyframeTpl<float> Key(float time, float value, float inSlope, float outSlope)
{
    KeyframeTpl<float> key(time, value);
    key.inSlope = inSlope;
    key.outSlope = outSlope;
    return key;
}

struct Fixture
{
    AnimationCurveTpl<float> threeKeys, eightKeys;
    OptimizedPolynomialCurve optimized;
    PolynomialCurve general;
    std::vector<float> randomTimes, sortedTimes;

    Fixture()
    {
        threeKeys.AddKey(Key(0.0f, 0.0f, 0.0f, 4.0f));
        threeKeys.AddKey(Key(0.3f, 1.0f, 0.0f, 0.0f));
        threeKeys.AddKey(Key(1.0f, 0.2f, -1.0f, 0.0f));
        const float values[8] = {0.0f, 0.8f, 0.3f, 1.0f, -0.4f, 0.6f, 0.1f, 0.5f};
        for (int i = 0; i < 8; ++i)
            eightKeys.AddKey(Key(i / 7.0f, values[i], 1.0f - i * 0.3f, 1.0f - i * 0.3f));
        optimized.BuildOptimizedCurve(threeKeys, 1.0f);
        general.BuildCurve(eightKeys, 1.0f);

        std::mt19937 engine(2024);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        randomTimes.resize(kEvaluations);
        for (float& t : randomTimes)
            t = unit(engine);
        sortedTimes = randomTimes;
        std::sort(sortedTimes.begin(), sortedTimes.end());
    }

    const AnimationCurveTpl<float>& Curve(const benchmark::State& state) const
    {
        return state.range(0) == 3 ? threeKeys : eightKeys;
    }
    const std::vector<float>& Times(const benchmark::State& state) const
    {
        return state.range(1) != 0 ? sortedTimes : randomTimes;
    }
};

const Fixture& Data()
{
    static const Fixture fixture;
    return fixture;
}

void Finish(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * kEvaluations);
}

void BM_CurveCached(benchmark::State& state)
{
    const AnimationCurveTpl<float>& curve = Data().Curve(state);
    const std::vector<float>& times = Data().Times(state);
    for (auto _ : state)
    {
        AnimationCurveTpl<float>::Cache cache;
        float sum = 0.0f;
        for (float t : times)
            sum += curve.Evaluate(t, &cache);
        benchmark::DoNotOptimize(sum);
    }
    Finish(state);
}

void BM_CurveUncached(benchmark::State& state)
{
    const AnimationCurveTpl<float>& curve = Data().Curve(state);
    const std::vector<float>& times = Data().Times(state);
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (float t : times)
        {
            AnimationCurveTpl<float>::Cache cache;
            sum += curve.Evaluate(t, &cache);
        }
        benchmark::DoNotOptimize(sum);
    }
    Finish(state);
}

void BM_CurvePolynomial(benchmark::State& state)
{
    const std::vector<float>& times = Data().Times(state);
    const bool three = state.range(0) == 3;
    const OptimizedPolynomialCurve& optimized = Data().optimized;
    const PolynomialCurve& general = Data().general;
    for (auto _ : state)
    {
        float sum = 0.0f;
        if (three)
        {
            for (float t : times)
                sum += optimized.Evaluate(t);
        }
        else
        {
            for (float t : times)
                sum += general.Evaluate(t);
        }
        benchmark::DoNotOptimize(sum);
    }
    Finish(state);
}

void CurveArgs(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"keys", "sorted"});
    for (int keys : {3, 8})
        for (int sorted : {0, 1})
            b->Args({keys, sorted});
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_CurveCached)->Apply(CurveArgs);
BENCHMARK(BM_CurveUncached)->Apply(CurveArgs);
BENCHMARK(BM_CurvePolynomial)->Apply(CurveArgs);
} // namespace

int main(int argc, char** argv)
{
    return RunEngineBenchmarks(argc, argv);
}
