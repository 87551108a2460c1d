// The asset garbage collector over a registry of 200,000 assets that refer to one another (a
// random tree under 2,000 roots kept by hide flag, so every collection marks every object and
// deletes none): marking on the main thread alone, then with every helper thread while the managed
// world is stopped. Beside it the public collector, bdwgc, collecting a heap of as many small
// objects linked the same way. Objects per second are the items; the helpers' speed-up is the
// ratio of the first two rates.
#include <cstdarg>
#include <cstdio>
#include <random>
#include <vector>

#include <gc/gc.h>

#include "Benchmarks/EngineBenchmarkMain.h"
#include "Benchmarks/EngineBenchmarkStart.h"
#include "PlatformDependent/iPhonePlayer/SystemInfo.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/Logging/ConsoleOutput.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/TransferObject.h"
#include "Runtime/Utilities/DynamicArray.h"

namespace
{
constexpr int kObjects = 200000;
constexpr int kRoots = 2000;
constexpr Object::HideFlags kDontUnloadUnusedAsset = Object::HideFlags(0x20);

class BenchmarkGCAsset : public NamedObject
{
    OXLEN_DECLARE_OBJECT(BenchmarkGCAsset, NamedObject)
    OXLEN_DECLARE_OBJECT_SERIALIZE()
public:
    BenchmarkGCAsset(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

    dynamic_array<PPtr<Object>> m_Children{kMemDefault};
};
} // namespace

OXLEN_IMPLEMENT_OBJECT(BenchmarkGCAsset, 91601);

template <class TransferFunction>
void BenchmarkGCAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Children, "m_Children");
}

OXLEN_IMPLEMENT_OBJECT_SERIALIZE(BenchmarkGCAsset)

namespace
{
// Each object below the roots hangs under a random earlier one.
std::vector<int> ParentsOfTree()
{
    std::mt19937 random(42);
    std::vector<int> parents(kObjects, -1);
    for (int i = kRoots; i < kObjects; ++i)
        parents[i] = int(std::uniform_int_distribution<int>(0, i - 1)(random));
    return parents;
}

bool QuietConsole(LogType, const char*, va_list)
{
    return false;
}

bool s_EngineStarted = false;

void BuildAssets()
{
    if (s_EngineStarted)
        return;
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    RegisterOxlenClass<BenchmarkGCAsset>("Benchmark");
    if (!StartEngineWithScriptTests())
        std::fprintf(stderr, "The managed runtime did not start: managed references cannot be scanned.\n");
    const std::vector<int> parents = ParentsOfTree();
    std::vector<BenchmarkGCAsset*> assets(kObjects);
    for (int i = 0; i < kObjects; ++i)
    {
        assets[i] = static_cast<BenchmarkGCAsset*>(
            Object::Produce(TypeOf<Object>(), TypeOf<BenchmarkGCAsset>(), 0, kMemBaseObject, kCreateRegistered));
        if (parents[i] < 0)
            assets[i]->SetHideFlags(kDontUnloadUnusedAsset);
        else
            assets[parents[i]]->m_Children.push_back(PPtr<Object>(assets[i]));
    }
    SetLogEntryHandler(&QuietConsole);
    s_EngineStarted = true;
}

void BM_CollectUnusedAssets(benchmark::State& state)
{
    BuildAssets();
    const bool withHelpers = state.range(0) != 0;
    for (auto _ : state)
        GarbageCollectSharedAssets(withHelpers, false);
    state.SetItemsProcessed(state.iterations() * kObjects);
    state.counters["threads"] =
        withHelpers ? CalculateAssetGarbageCollectorHelperCount(systeminfo::GetProcessorCount()) + 1 : 1;
    state.SetLabel(withHelpers ? "main thread and every helper" : "main thread only");
}

struct BdwgcNode
{
    BdwgcNode** children;
    int count;
    int capacity;
};

void BM_BdwgcCollect(benchmark::State& state)
{
    // Initialised last: from here on this process's stand-in runtime is not stopped again.
    GC_INIT();
    const std::vector<int> parents = ParentsOfTree();
    BdwgcNode** roots = static_cast<BdwgcNode**>(GC_MALLOC_UNCOLLECTABLE(kRoots * sizeof(BdwgcNode*)));
    std::vector<BdwgcNode*> nodes(kObjects);
    for (int i = 0; i < kObjects; ++i)
    {
        nodes[i] = static_cast<BdwgcNode*>(GC_MALLOC(sizeof(BdwgcNode)));
        if (parents[i] < 0)
        {
            roots[i] = nodes[i];
            continue;
        }
        BdwgcNode& parent = *nodes[parents[i]];
        if (parent.count == parent.capacity)
        {
            parent.capacity = parent.capacity > 0 ? parent.capacity * 2 : 2;
            BdwgcNode** grown = static_cast<BdwgcNode**>(GC_MALLOC(parent.capacity * sizeof(BdwgcNode*)));
            for (int c = 0; c < parent.count; ++c)
                grown[c] = parent.children[c];
            parent.children = grown;
        }
        parent.children[parent.count++] = nodes[i];
    }
    // Only the roots keep the heap: the list of nodes is dropped from view.
    std::vector<BdwgcNode*>().swap(nodes);
    GC_gcollect();
    for (auto _ : state)
        GC_gcollect();
    state.SetItemsProcessed(state.iterations() * kObjects);
    state.counters["heap objects"] = kObjects;
    GC_FREE(roots);
}

// Wall-clock rates: the helpers' work is not on the main thread's clock.
BENCHMARK(BM_CollectUnusedAssets)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BdwgcCollect)->UseRealTime()->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return RunEngineBenchmarks(argc, argv);
}
