// Loading a level of 10,000 objects (5,000 root game objects, each with its transform), written by
// the data writer into a temporary file. BM_LoadSceneAsync loads it as an additive scene through
// the scene manager and the preload manager: the loading thread reads while the main thread runs
// frames back to back (each integrating within the default budget) until the scene is active.
// BM_LoadSceneSynchronous is the same load waited for at once. The bound is the persistent
// manager's plain load of the same file on the calling thread (read, register and awake, as
// LoadFileCompletely does); the difference is the cost of the loading machinery. The scenes and
// objects are destroyed outside the timing.
// Allocators: every load through the engine's allocator set.
#include <cstdio>
#include <string>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "Benchmarks/EngineBenchmarkMain.h"
#include "Benchmarks/EngineBenchmarkStart.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectDestruction.h"
#include "Runtime/Export/Scripting/AsyncOperation.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Tools/DataWriter/DataWriterFile.h"

namespace
{
constexpr int kGameObjects = 5000;

std::string s_Path;

bool WriteLevelFile()
{
    std::string text;
    text.reserve(size_t(kGameObjects) * 400);
    char entry[512];
    for (int i = 0; i < kGameObjects; ++i)
    {
        const int gameObject = 2 * i + 1;
        snprintf(entry, sizeof(entry),
                 "object %d GameObject\n m_Component: [{component: {file: 0, id: %d}}]\n m_Layer: 0\n"
                 " m_Name: \"Object %05d\"\n m_Tag: 0\n m_IsActive: true\n"
                 "object %d Transform\n m_GameObject: {file: 0, id: %d}\n"
                 " m_LocalRotation: {x: 0, y: 0, z: 0, w: 1}\n m_LocalPosition: {x: %d, y: 0, z: 0}\n"
                 " m_LocalScale: {x: 1, y: 1, z: 1}\n m_Children: []\n m_Father: {file: 0, id: 0}\n",
                 gameObject, gameObject + 1, i, gameObject + 1, gameObject, i);
        text.append(entry);
    }
    DataWriterDocument document;
    DataWriterError error;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (!ParseDataWriterText(text.data(), text.size(), document, error) || !BuildDataWriterFile(document, bytes, error))
    {
        fprintf(stderr, "writing the level file failed: %d: %s\n", error.line, error.message.c_str());
        return false;
    }
    s_Path = "/tmp/oxlen-scene-benchmark-" + std::to_string(getpid()) + ".level";
    FILE* file = fopen(s_Path.c_str(), "wb");
    const bool written = file != nullptr && fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (file != nullptr)
        fclose(file);
    return written;
}

void ForgetLoadedObjects()
{
    GetSceneManager().UnloadAllScenesAndDestroyAllGameObjects();
    dynamic_array<Object*> live(kMemTempAlloc);
    Object::FindObjectsOfType(TypeOf<Object>(), live, false);
    for (Object* object : live)
    {
        if (object->GetInstanceID() > 0)
            DestroySingleObject(object);
    }
    GetPersistentManager().UnloadStream(s_Path.c_str(), true);
    GetPersistentManager().RemoveObjectsFromPath(s_Path.c_str());
}

AsyncOperation* QueueSceneLoad(bool mustCompleteNextFrame)
{
    InternalLoadSceneParameters parameters;
    parameters.loadingMode = kSceneLoadAdditive;
    parameters.mustCompleteNextFrame = mustCompleteNextFrame;
    OxlenScene* scene = nullptr;
    return GetSceneManager().LoadSceneAsync("Assets/Benchmark.oxlen", s_Path.c_str(), "", OxlenGUID(), 0, parameters,
                                            scene);
}

void BM_LoadSceneAsync(benchmark::State& state)
{
    int64_t frames = 0;
    for (auto _ : state)
    {
        AsyncOperation* operation = QueueSceneLoad(false);
        if (operation == nullptr)
        {
            state.SkipWithError("the scene did not load");
            break;
        }
        while (!operation->IsDone())
        {
            GetPreloadManager().UpdatePreloading();
            ++frames;
        }
        state.PauseTiming();
        operation->Release();
        ForgetLoadedObjects();
        state.ResumeTiming();
    }
    state.counters["objects"] = 2 * kGameObjects;
    state.counters["frames"] = benchmark::Counter(double(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LoadSceneAsync)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(MedianRow);

void BM_LoadSceneSynchronous(benchmark::State& state)
{
    for (auto _ : state)
    {
        AsyncOperation* operation = QueueSceneLoad(true);
        if (operation == nullptr)
        {
            state.SkipWithError("the scene did not load");
            break;
        }
        GetPreloadManager().UpdatePreloading();
        if (!operation->IsDone())
            state.SkipWithError("the synchronous load took more than a frame");
        state.PauseTiming();
        operation->Release();
        ForgetLoadedObjects();
        state.ResumeTiming();
    }
    state.counters["objects"] = 2 * kGameObjects;
}
BENCHMARK(BM_LoadSceneSynchronous)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(MedianRow);

void BM_LoadFileCompletely(benchmark::State& state)
{
    for (auto _ : state)
    {
        if (GetPersistentManager().LoadFileCompletely(s_Path.c_str()) != 0)
            state.SkipWithError("the file did not load");
        state.PauseTiming();
        ForgetLoadedObjects();
        state.ResumeTiming();
    }
    state.counters["objects"] = 2 * kGameObjects;
}
BENCHMARK(BM_LoadFileCompletely)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(MedianRow);
} // namespace

int main(int argc, char** argv)
{
    MemoryManager::StaticInitialize();
    StartEngineWithPersistentManager();
    if (!WriteLevelFile())
        return 1;
    if (!InitializeBenchmarks(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ReleasePreloadManager();
    unlink(s_Path.c_str());
    return 0;
}
