// The runtime script registry's lookups by name beside absl::flat_hash_map<std::string, int>: 20,000
// script assets (class names "Script00000" on, in 50 namespaces "Game.Area00" on), 5,000 names
// looked up, by class name alone and by namespace, "." and class name. Every name was looked up
// once before the timing, so each lookup is a cache hit: one hash probe and the script's object
// lookup. The map holds the same 20,000 names (or qualified names) with an index; its lookups
// take the same prepared strings. Items per second count lookups.
// Allocators: the registry through the engine's allocator set, the absl map and its strings from
// glibc malloc (the benchmark programs' operator new).
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <benchmark/benchmark.h>

#include "Benchmarks/EngineBenchmarkMain.h"
#include "Benchmarks/EngineBenchmarkStart.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptManager.h"

namespace
{
constexpr int kScripts = 20000;
constexpr int kNamespaces = 50;
constexpr int kLookups = 5000;

struct Names
{
    std::vector<std::string> classNames;
    std::vector<std::string> qualifiedNames;
    // Indices of the scripts looked up, drawn with a fixed seed.
    std::vector<int> lookups;
};

Names* s_Names = nullptr;
MonoScriptManager* s_Registry = nullptr;

// The scripts, listed, and every looked-up name cached by one lookup.
bool MakeScripts()
{
    s_Names = new Names;
    s_Registry = new MonoScriptManager;
    char text[64];
    for (int i = 0; i < kScripts; ++i)
    {
        snprintf(text, sizeof(text), "Script%05d", i);
        const std::string className = text;
        snprintf(text, sizeof(text), "Game.Area%02d", i % kNamespaces);
        const std::string nameSpace = text;
        Object* object =
            Object::Produce(TypeOf<MonoScript>(), TypeOf<MonoScript>(), 0, kMemBaseObject, kCreateRegistered);
        if (object == nullptr)
            return false;
        MonoScript* script = static_cast<MonoScript*>(object);
        script->Initialize(core::string_ref(className.data(), className.size()),
                           core::string_ref(nameSpace.data(), nameSpace.size()), "Game");
        s_Registry->RegisterRuntimeScript(*script);
        s_Names->classNames.push_back(className);
        s_Names->qualifiedNames.push_back(nameSpace + "." + className);
    }
    std::mt19937 random(20000);
    std::uniform_int_distribution<int> pick(0, kScripts - 1);
    for (int i = 0; i < kLookups; ++i)
        s_Names->lookups.push_back(pick(random));
    for (int index : s_Names->lookups)
    {
        const std::string& name = s_Names->classNames[size_t(index)];
        const std::string& qualified = s_Names->qualifiedNames[size_t(index)];
        if (s_Registry->FindRuntimeScript(core::string_ref(name.data(), name.size())) == nullptr ||
            s_Registry->FindRuntimeScript(core::string_ref(qualified.data(), qualified.size())) == nullptr)
            return false;
    }
    return true;
}

void RegistryHits(benchmark::State& state, const std::vector<std::string>& names)
{
    for (auto _ : state)
    {
        for (int index : s_Names->lookups)
        {
            const std::string& name = names[size_t(index)];
            benchmark::DoNotOptimize(s_Registry->FindRuntimeScript(core::string_ref(name.data(), name.size())));
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kLookups);
}

void AbslHits(benchmark::State& state, const std::vector<std::string>& names)
{
    absl::flat_hash_map<std::string, int> map;
    for (int i = 0; i < kScripts; ++i)
        map.emplace(names[size_t(i)], i);
    for (auto _ : state)
    {
        for (int index : s_Names->lookups)
            benchmark::DoNotOptimize(map.find(names[size_t(index)]));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kLookups);
}

void BM_RegistryClassNameHits(benchmark::State& state)
{
    RegistryHits(state, s_Names->classNames);
}
BENCHMARK(BM_RegistryClassNameHits);

void BM_AbslClassNameHits(benchmark::State& state)
{
    AbslHits(state, s_Names->classNames);
}
BENCHMARK(BM_AbslClassNameHits);

void BM_RegistryQualifiedNameHits(benchmark::State& state)
{
    RegistryHits(state, s_Names->qualifiedNames);
}
BENCHMARK(BM_RegistryQualifiedNameHits);

void BM_AbslQualifiedNameHits(benchmark::State& state)
{
    AbslHits(state, s_Names->qualifiedNames);
}
BENCHMARK(BM_AbslQualifiedNameHits);
} // namespace

int main(int argc, char** argv)
{
    MemoryManager::StaticInitialize();
    StartEngineTypes();
    if (!MakeScripts())
        return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
