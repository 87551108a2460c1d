// Loading a 256 MB content file of small objects through the content loader: 245,760 game objects
// without components (a layer, a tag, an active flag and a 1,024-character name: about 1 KiB each
// with its object record), written by the data writer into a temporary file. One pass asks the
// front end for the file, waits for it (the back end streams it in 2 MiB pages and reads the
// objects in jobs as pages arrive; the main thread registers and awakes them) and is timed until
// the last object is integrated; unloading happens outside the timing. Beside it, the persistent
// manager's load of the same file (LoadFileCompletely: one thread reads every object, then
// registers and awakes them) and the raw bound: pread of the file into memory. Warm page cache for
// all three. Bytes per second count the file's bytes.
#include <cstdio>
#include <string>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "Benchmarks/EngineBenchmarkMain.h"
#include "Benchmarks/EngineBenchmarkStart.h"
#include "Benchmarks/LoadBenchmarkSupport.h"
#include "Modules/ContentLoad/ContentLoadFrontend.h"
#include "Modules/ContentLoad/ContentLoadInterfaces.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Scripting/ScriptingExceptionPtr.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Tools/DataWriter/DataWriterFile.h"

namespace
{
constexpr int kContentObjects = 245760;
constexpr size_t kNameLength = 1024;

std::string s_ContentPath;
size_t s_ContentSize = 0;

DataWriterMember Field(const char* name, DataWriterValue::Kind kind, std::string text = std::string())
{
    DataWriterMember member;
    member.name = name;
    member.value.kind = kind;
    member.value.text = std::move(text);
    return member;
}

bool WriteContentFile()
{
    DataWriterDocument document;
    document.objects.reserve(kContentObjects);
    std::string name(kNameLength, 'n');
    for (int i = 1; i <= kContentObjects; ++i)
    {
        DataWriterObject object;
        object.pathID = i;
        object.className = "GameObject";
        snprintf(name.data(), name.size(), "%08d", i);
        name[8] = '-';
        object.fields.push_back(Field("m_Component", DataWriterValue::kArray));
        object.fields.push_back(Field("m_Layer", DataWriterValue::kWord, std::to_string(i % 32)));
        object.fields.push_back(Field("m_Name", DataWriterValue::kString, name));
        object.fields.push_back(Field("m_Tag", DataWriterValue::kWord, "0"));
        DataWriterMember active = Field("m_IsActive", DataWriterValue::kBoolean);
        active.value.boolean = true;
        object.fields.push_back(active);
        document.objects.push_back(std::move(object));
    }
    DataWriterError error;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (!BuildDataWriterFile(document, bytes, error))
    {
        fprintf(stderr, "writing the content file failed: %d: %s\n", error.line, error.message.c_str());
        return false;
    }
    s_ContentPath = "/tmp/oxlen-content-benchmark-" + std::to_string(getpid()) + ".content";
    FILE* file = fopen(s_ContentPath.c_str(), "wb");
    const bool written = file != nullptr && fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (file != nullptr)
        fclose(file);
    s_ContentSize = bytes.size();
    return written;
}

void BM_ContentLoad(benchmark::State& state)
{
    ContentLoadFrontend& frontend = *GetContentLoadFrontend();
    for (auto _ : state)
    {
        ScriptingExceptionPtr exception;
        const ContentFileId id = frontend.LoadContentFileAsync(0, core::string(s_ContentPath.c_str()), nullptr, 0,
                                                               JobFence(), &exception);
        if (!frontend.WaitForLoadCompletion(id, 0) || frontend.ContentFile_GetLoadingStatus(id) != kContentLoadCompleted)
            state.SkipWithError("the content file did not load");
        state.PauseTiming();
        const JobFence fence = frontend.ContentFile_UnloadAsync(id, &exception);
        frontend.WaitForJobCompletion(fence, 0);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s_ContentSize));
    state.counters["objects"] = kContentObjects;
}
BENCHMARK(BM_ContentLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(MedianRow);

void BM_PersistentManagerLoadFileCompletely(benchmark::State& state)
{
    for (auto _ : state)
    {
        if (GetPersistentManager().LoadFileCompletely(s_ContentPath.c_str()) != 0)
            state.SkipWithError("the file did not load");
        state.PauseTiming();
        ForgetPersistentFileObjects(s_ContentPath);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s_ContentSize));
    state.counters["objects"] = kContentObjects;
}
BENCHMARK(BM_PersistentManagerLoadFileCompletely)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(MedianRow);

void BM_PreadContentFile(benchmark::State& state)
{
    RunPreadWholeFile(state, s_ContentPath, s_ContentSize);
}
BENCHMARK(BM_PreadContentFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(MedianRow);
} // namespace
int main(int argc, char** argv)
{
    MemoryManager::StaticInitialize();
    StartEngineWithPersistentManager();
    // Loads record the scripting domain they were asked for in; no script assembly is needed.
    const char* arguments[] = {""};
    if (!LoadNatrun(core::string()) || !InitializeNatrunFromMain(core::string(), core::string(), 1, arguments, false))
        return 1;
    JobSystem::CreateJobSystem();
    ShutdownContentLoadSystem();
    InitializeContentLoadSystemWithBackend(&CreateContentLoadSystemBackend);
    if (!WriteContentFile())
        return 1;
    printf("content file: %zu bytes, %d objects\n", s_ContentSize, kContentObjects);
    if (!InitializeBenchmarks(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ShutdownContentLoadSystem();
    unlink(s_ContentPath.c_str());
    return 0;
}
