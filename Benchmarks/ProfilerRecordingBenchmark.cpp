// The cost of one profiler sample (profiler_begin + profiler_end: two records) while the profiler
// records into a capture file, on 1 and 4 threads, and the bytes each record takes in the file.
// The main thread flushes itself; the other threads write under their spin locks, as engine
// threads do. No packaged tracing library does the same work in process: LTTng-UST, the one in
// Debian, records only under its session daemon, so the engine's figures stand alone here.
// Allocators: the profiler through the engine's allocator set.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "Benchmarks/EngineBenchmarkMain.h"
#include "Modules/Profiler/Public/Profiler.h"
#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
constexpr size_t kMaxUsedMemory = size_t(1) << 30;
constexpr int64_t kIterationsPerThread = 2000000;

std::string s_CapturePath;
std::atomic<uint64_t> s_Records{0};

profiling::Marker* BenchmarkMarker()
{
    static profiling::Marker* marker =
        profiling::GetProfilerManagerPtr()->CreateMarker(profiling::kProfilerCategoryOther, "Benchmark.Recorded", 0);
    return marker;
}

void BM_RecordBeginEndToFile(benchmark::State& state)
{
    profiling::Profiler* profiler = profiling::Profiler::s_ProfilerInstance.load();
    const bool workerThread = profiler_get_thread_id() == 0;
    if (workerThread)
        profiler_initialize_thread("Benchmark", "Worker", nullptr, nullptr);
    profiling::Marker* marker = BenchmarkMarker();
    for (auto _ : state)
    {
        profiler_begin(marker);
        profiler_end(marker);
    }
    s_Records.fetch_add(uint64_t(state.iterations()) * 2);
    if (workerThread)
        profiler_cleanup_thread();
    if (!profiler->IsEnabled())
        state.SkipWithError("the profiler stopped recording (memory limit)");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecordBeginEndToFile)
    ->Iterations(kIterationsPerThread)
    ->Threads(1)
    ->Threads(4)
    ->UseRealTime()
    ->Apply(ThreadedRow);
} // namespace

int main(int argc, char** argv)
{
    MemoryManager::StaticInitialize();
    FileSystem::Start();
    profiling::ProfilerManager::Initialize();
    profiling::Profiler::Initialize(false, kMaxUsedMemory);
    profiling::Profiler* profiler = profiling::Profiler::s_ProfilerInstance.load();
    s_CapturePath = (std::filesystem::temp_directory_path() / "oxlen-profiler-benchmark").string();
    profiler->SetUserFileStream(core::string(s_CapturePath.c_str()));
    profiler->SetUserFileStreamEnabled(true);
    profiler_set_enabled(true);

    if (!InitializeBenchmarks(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    profiler_set_enabled(false);
    profiling::Profiler::Shutdown();
    profiling::ProfilerManager::Shutdown();
    FileSystem::Shutdown();

    const std::string file = s_CapturePath + ".raw";
    std::error_code error;
    const uintmax_t bytes = std::filesystem::file_size(file, error);
    if (!error && s_Records.load() != 0)
        printf("capture: %ju bytes for %llu sample records: %.2f bytes per record (framing and global data "
               "included)\n",
               bytes, static_cast<unsigned long long>(s_Records.load()), double(bytes) / double(s_Records.load()));
    std::filesystem::remove(file, error);
    return 0;
}
