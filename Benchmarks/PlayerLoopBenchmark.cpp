// One frame of the default player loop (the TimeUpdate phase, then the other phases over their 130
// records) beside the bound of any such dispatch: a plain loop that calls 121 function pointers.
// The loop runs with every slot empty, and with every slot filled by a function that does nothing;
// the full frame adds PlayerLoop's own per-frame work (the on-demand rendering query into the
// managed runtime, the time manager's pacing). No public library runs a player loop. Items per
// second count frames. Run from the build folder (the assembly lies in ScriptTestData/Managed) or
// with OXLEN_NATRUN_DATA_FOLDER naming that folder.
// Allocators: the loop through the engine's allocator set; the plain loop does not allocate.
#include <cstddef>

#include <benchmark/benchmark.h>

#include "Benchmarks/EngineBenchmarkMain.h"
#include "Benchmarks/EngineBenchmarkStart.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Misc/PlayerLoop.h"

namespace
{
__attribute__((noinline)) void NoOpStep()
{
    benchmark::ClobberMemory();
}

bool StartPlayerLoop()
{
    static const bool ready = []
    {
        if (!StartEngineWithScriptTests() || !CheckPlayerLoopScriptingClasses())
            return false;
        InitDefaultPlayerLoop();
        return true;
    }();
    return ready;
}

void FillSlots(PlayerLoopCallbacks::UpdateFunction function)
{
    for (size_t i = 0; i < PlayerLoopCallbacks::kStepCount; ++i)
        *PlayerLoopCallbacks::GetStepSlot(i) = function;
}

// The records of one frame: TimeUpdate, then the loop without PlayerLoop's per-frame work.
void RunFrameRecords()
{
    ExecuteTimeUpdate();
    ExecutePlayerLoop(GetCurrentPlayerLoop());
}

template <bool FilledSlots>
void BM_DefaultLoopRecords(benchmark::State& state)
{
    if (!StartPlayerLoop())
    {
        state.SkipWithError("the managed runtime or the tests' assembly could not be started");
        return;
    }
    FillSlots(FilledSlots ? &NoOpStep : nullptr);
    for (auto _ : state)
        RunFrameRecords();
    FillSlots(nullptr);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DefaultLoopRecords<false>)->Name("BM_DefaultLoopRecords/EmptySlots");
BENCHMARK(BM_DefaultLoopRecords<true>)->Name("BM_DefaultLoopRecords/NoOpSlots");

void BM_DefaultLoopFullFrame(benchmark::State& state)
{
    if (!StartPlayerLoop())
    {
        state.SkipWithError("the managed runtime or the tests' assembly could not be started");
        return;
    }
    FillSlots(nullptr);
    for (auto _ : state)
    {
        ExecuteTimeUpdate();
        PlayerLoop();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DefaultLoopFullFrame);

void BM_PlainFunctionPointers(benchmark::State& state)
{
    PlayerLoopCallbacks::UpdateFunction functions[PlayerLoopCallbacks::kStepCount];
    for (PlayerLoopCallbacks::UpdateFunction& function : functions)
        function = &NoOpStep;
    benchmark::DoNotOptimize(functions);
    for (auto _ : state)
    {
        for (PlayerLoopCallbacks::UpdateFunction function : functions)
            function();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainFunctionPointers);
} // namespace

int main(int argc, char** argv)
{
    return RunEngineBenchmarks(argc, argv);
}
