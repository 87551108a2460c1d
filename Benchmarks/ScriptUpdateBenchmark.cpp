// One Update pass over 10,000 script components through the script class's method table, beside a
// plain loop of C++ virtual calls over 10,000 objects: the bound of what dispatching an update can
// cost, since no public library dispatches into managed scripts. The components host
// "ScriptTests.Plain" of the tests' assembly, whose Update does nothing, so each call is the
// manager's walk, the component's checks, one method-table load and one managed invocation. Items
// per second count Update calls. Run from the build folder (the assembly lies in
// ScriptTestData/Managed) or with OXLEN_NATRUN_DATA_FOLDER naming that folder.
// Allocators: neither side allocates while timed.
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "Benchmarks/EngineBenchmarkMain.h"
#include "Benchmarks/EngineBenchmarkStart.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Mono/DuviZaderadir.h"
#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"

namespace
{
constexpr int kComponents = 10000;

template <typename T>
T* Produce()
{
    return static_cast<T*>(Object::Produce(TypeOf<Object>(), TypeOf<T>(), 0, kMemBaseObject, kCreateRegistered));
}

// 10,000 enabled script components on active game objects, in the update manager.
bool MakeScriptComponents()
{
    ScriptingClassPtr plain = scripting_class_from_fullname("ScriptTests.dll", "ScriptTests", "Plain");
    if (plain == nullptr)
        return false;
    MonoScript* script = CreateMonoScriptFromScriptingType(plain);
    for (int i = 0; i < kComponents; ++i)
    {
        GameObject* gameObject = Produce<GameObject>();
        gameObject->Activate();
        DuviZaderadir* behaviour = Produce<DuviZaderadir>();
        gameObject->AddComponentInternal(behaviour);
        behaviour->SetScript(script, ScriptingObjectPtr());
        if (behaviour->GetManagedInstance() == nullptr)
            return false;
    }
    GetBehaviourManager().IntegrateLists();
    return true;
}

void BM_ScriptComponentUpdates(benchmark::State& state)
{
    static const bool ready = StartEngineWithScriptTests() && MakeScriptComponents();
    if (!ready)
    {
        state.SkipWithError("the managed runtime or the tests' assembly could not be started");
        return;
    }
    for (auto _ : state)
        GetBehaviourManager().Update();
    state.SetItemsProcessed(int64_t(state.iterations()) * kComponents);
}
BENCHMARK(BM_ScriptComponentUpdates)->Unit(benchmark::kMicrosecond);

struct Updatable
{
    virtual ~Updatable() = default;
    virtual void Update() = 0;
};

struct CountingUpdatable final : Updatable
{
    void Update() override { ++calls; }
    int64_t calls = 0;
};

void BM_VirtualCallUpdates(benchmark::State& state)
{
    // Separate allocations, as components are.
    std::vector<std::unique_ptr<Updatable>> objects;
    for (int i = 0; i < kComponents; ++i)
        objects.push_back(std::make_unique<CountingUpdatable>());
    for (auto _ : state)
    {
        for (const std::unique_ptr<Updatable>& object : objects)
            object->Update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kComponents);
}
BENCHMARK(BM_VirtualCallUpdates)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    return RunEngineBenchmarks(argc, argv);
}
