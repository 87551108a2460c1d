// Loading a 50 MB serialized file of small objects through the persistent manager: 786,432 game
// objects without components (a layer, a tag, an active flag and a 24-character name: 48 bytes
// each with their 24-byte object records), written by the data writer into a temporary file. One
// pass opens the file, reads every object on the calling thread into the activation queue (file
// cacher of 1 MB blocks with read-ahead), then registers and awakes them all, as LoadFileCompletely
// does; the objects are destroyed and the file forgotten outside the timing. The raw bound is pread
// of the same file into memory (warm page cache, as for the load). Bytes per second count the
// file's bytes; page_faults counts the pages a load touches for the first time (minor faults), a
// large share of its time where a fresh page costs microseconds, as in virtual machines.
// Allocators: the load through the engine's allocator set, pread into a buffer from glibc malloc
// (the benchmark programs' operator new).
#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "Benchmarks/EngineBenchmarkMain.h"
#include "Benchmarks/EngineBenchmarkStart.h"
#include "Benchmarks/LoadBenchmarkSupport.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Tools/DataWriter/DataWriterFile.h"

namespace
{
constexpr int kObjects = 786432;

std::string s_Path;
size_t s_FileSize = 0;

bool WriteDataFile()
{
    std::string text;
    text.reserve(size_t(kObjects) * 110);
    char line[160];
    for (int i = 1; i <= kObjects; ++i)
    {
        snprintf(line, sizeof(line),
                 "object %d GameObject\n m_Component: []\n m_Layer: %d\n m_Name: \"Small object number %06d\"\n"
                 " m_Tag: 0\n m_IsActive: true\n",
                 i, i % 32, i);
        text.append(line);
    }
    DataWriterDocument document;
    DataWriterError error;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (!ParseDataWriterText(text.data(), text.size(), document, error) || !BuildDataWriterFile(document, bytes, error))
    {
        fprintf(stderr, "writing the data file failed: %d: %s\n", error.line, error.message.c_str());
        return false;
    }
    s_Path = "/tmp/oxlen-persistent-benchmark-" + std::to_string(getpid()) + ".assets";
    FILE* file = fopen(s_Path.c_str(), "wb");
    const bool written = file != nullptr && fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (file != nullptr)
        fclose(file);
    s_FileSize = bytes.size();
    return written;
}

long MinorFaults()
{
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

void BM_LoadFileCompletely(benchmark::State& state)
{
    long faults = 0;
    for (auto _ : state)
    {
        const long before = MinorFaults();
        if (GetPersistentManager().LoadFileCompletely(s_Path.c_str()) != 0)
            state.SkipWithError("the file did not load");
        state.PauseTiming();
        faults += MinorFaults() - before;
        ForgetPersistentFileObjects(s_Path);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s_FileSize));
    state.counters["objects"] = kObjects;
    state.counters["page_faults"] = benchmark::Counter(double(faults), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LoadFileCompletely)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(MedianRow);

void BM_PreadWholeFile(benchmark::State& state)
{
    RunPreadWholeFile(state, s_Path, s_FileSize);
}
BENCHMARK(BM_PreadWholeFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(MedianRow);
} // namespace

int main(int argc, char** argv)
{
    MemoryManager::StaticInitialize();
    StartEngineWithPersistentManager();
    if (!WriteDataFile())
        return 1;
    printf("data file: %zu bytes, %d objects\n", s_FileSize, kObjects);
    if (!InitializeBenchmarks(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    unlink(s_Path.c_str());
    return 0;
}
