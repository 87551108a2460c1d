// Jobs writing the local positions of 100,000 transforms in 1,000 hierarchies of 100 through a
// TransformAccessArray (sorted into per-hierarchy blocks, each job after its hierarchies' fences),
// beside the same writes into a plain array of the same records with oneTBB's parallel_for. Each
// runs with 1 and 4 workers; the engine's main thread also runs jobs while it waits, so oneTBB is
// allowed the same number of threads plus one. Times are wall-clock, from scheduling to the last
// write.
// Allocators: the jobs through the engine's allocator set, oneTBB through its own (tbbmalloc, which
// it loads when installed).
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/parallel_for.h>

#include "Benchmarks/EngineBenchmarkMain.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectDestruction.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/BootConfig.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformAccessArray.h"
#include "Runtime/Transform/TransformAccessArrayJobs.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
constexpr uint32_t kHierarchies = 1000;
constexpr uint32_t kPerHierarchy = 100;
constexpr uint32_t kTransforms = kHierarchies * kPerHierarchy;

Vector3f PositionOf(uint32_t index)
{
    return Vector3f(float(index), 1.0f, 2.0f);
}

void StartJobs(int workers)
{
    BootConfig::GetGlobalConfig().Set("job-worker-count", std::to_string(workers).c_str());
    JobSystem::CreateJobSystem();
}

void StopJobs()
{
    JobSystem::ShutdownJobThreads();
    JobSystem::DestroyJobSystem();
}

// The engine's classes started as the player does, and 1,000 roots with 99 children each, every
// transform in the array; the array's user order interleaves the hierarchies, so sorting matters.
class Scene
{
public:
    Scene()
    {
        RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
        RegisterAllClasses();
        TypeManager::Get().InitializeAllTypes();
        MessageHandler::Get().Initialize(TypeOf<Object>());
        ManagerContextInitializeClasses();
        TypeManager::Get().CallInitializeTypes();
        TypeManager::Get().CallPostInitializeTypes();
        MessageHandler::Get().ResolveCallbacks();
        StartJobs(1);

        std::vector<Transform*> roots;
        for (uint32_t i = 0; i < kTransforms; ++i)
        {
            GameObject* gameObject = static_cast<GameObject*>(
                Object::Produce(TypeOf<Object>(), TypeOf<GameObject>(), 0, kMemBaseObject, kCreateRegistered));
            Transform* transform = static_cast<Transform*>(
                Object::Produce(TypeOf<Object>(), TypeOf<Transform>(), 0, kMemBaseObject, kCreateRegistered));
            transform->Reset();
            gameObject->AddFirstTransformComponentInternal(transform);
            gameObject->Activate();
            m_GameObjects.push_back(gameObject);
            if (i < kHierarchies)
                roots.push_back(transform);
            else
                transform->SetParent(roots[i % kHierarchies], kSetParentKeepLocal);
            m_Transforms.push_back(transform);
        }
        MakeArray();
    }

    ~Scene()
    {
        DestroyTransformAccessArray(array);
        for (auto it = m_GameObjects.rbegin(); it != m_GameObjects.rend(); ++it)
            DestroySingleObject(*it);
        StopJobs();
        TypeManager::Get().CleanupAllTypes();
        MessageHandler::Get().Cleanup();
        RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
    }

    // Completes every hierarchy's last job (through its root), so that the job system can be replaced.
    void CompleteAll()
    {
        for (uint32_t i = 0; i < kHierarchies; ++i)
            (void)m_Transforms[i]->GetTransformAccess();
    }

    // The array is made again, so that its block count follows the workers.
    void SetWorkers(int workers)
    {
        CompleteAll();
        DestroyTransformAccessArray(array);
        StopJobs();
        StartJobs(workers);
        MakeArray();
    }

    TransformAccessArray* array = nullptr;

private:
    void MakeArray()
    {
        array = CreateTransformAccessArray(kTransforms, 0);
        SetTransforms(*array, m_Transforms.data(), kTransforms);
        PrepareTransformAccessArray(*array);
    }

    std::vector<GameObject*> m_GameObjects;
    std::vector<Transform*> m_Transforms;
};

std::unique_ptr<Scene> s_Scene;

void WritePosition(void*, TransformAccess access)
{
    access.hierarchy->localTransforms[access.index].position = PositionOf(access.index);
}

void BM_TransformAccessArrayJobs(benchmark::State& state)
{
    if (s_Scene == nullptr)
        s_Scene = std::make_unique<Scene>();
    s_Scene->SetWorkers(int(state.range(0)));
    for (auto _ : state)
    {
        TransformAccessJobSchedule schedule;
        ScheduleTransformAccessJobs(*s_Scene->array, &WritePosition, nullptr, schedule);
        CompleteFenceInternal(schedule.fence);
    }
    state.counters["blocks"] = double(s_Scene->array->jobBlockCount);
    state.SetItemsProcessed(state.iterations() * kTransforms);
}
BENCHMARK(BM_TransformAccessArrayJobs)
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Apply(ThreadedRow);

void BM_PlainArrayTbbParallelFor(benchmark::State& state)
{
    tbb::global_control parallelism(tbb::global_control::max_allowed_parallelism, size_t(state.range(0)) + 1);
    std::vector<TransformTRS> records(kTransforms);
    for (auto _ : state)
    {
        tbb::parallel_for(tbb::blocked_range<uint32_t>(0, kTransforms),
                          [&records](const tbb::blocked_range<uint32_t>& range)
                          {
                              for (uint32_t i = range.begin(); i != range.end(); ++i)
                                  records[i].position = PositionOf(i % kPerHierarchy);
                          });
    }
    benchmark::DoNotOptimize(records.data());
    state.SetItemsProcessed(state.iterations() * kTransforms);
}
BENCHMARK(BM_PlainArrayTbbParallelFor)
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Apply(ThreadedRow);
} // namespace

int main(int argc, char** argv)
{
    const int result = RunEngineBenchmarks(argc, argv);
    s_Scene.reset();
    return result;
}
