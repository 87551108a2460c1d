// The managed runtime's memory wrapper (TLSF pools under one lock, large blocks from the engine)
// beside glibc malloc and mimalloc on the runtime's typical work: allocate/free pairs of 16 to
// 4096 bytes, sizes drawn at random with a fixed seed, on 1 and 8 threads sharing one allocator.
// A working set of 64 blocks per thread keeps the pairs from collapsing into one reused block.
//
// mimalloc is loaded with dlopen and called through mi_malloc / mi_free: the Debian library
// exports malloc as well, so linking it would replace glibc's malloc for the whole process.
// Allocators: each row is the allocator it is named after; the program's own containers from glibc
// malloc (the benchmark programs' operator new).
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include <dlfcn.h>

#include <benchmark/benchmark.h>

#include "Benchmarks/EngineBenchmarkMain.h"
#include "Runtime/Allocator/MemLabel.h"
#include "Runtime/Scripting/NatrunMemoryWrapper.h"

namespace
{
constexpr size_t kWorkingSet = 64;
constexpr size_t kSizes = 4096;

using Allocate = void* (*)(size_t);
using Free = void (*)(void*);

struct Mimalloc
{
    Allocate allocate = nullptr;
    Free free = nullptr;
};

const Mimalloc& LoadedMimalloc()
{
    static const Mimalloc s_Mimalloc = []
    {
        Mimalloc loaded;
        if (void* handle = dlopen("libmimalloc.so.2", RTLD_NOW | RTLD_LOCAL))
        {
            loaded.allocate = reinterpret_cast<Allocate>(dlsym(handle, "mi_malloc"));
            loaded.free = reinterpret_cast<Free>(dlsym(handle, "mi_free"));
        }
        return loaded;
    }();
    return s_Mimalloc;
}

NatrunMemoryWrapper& Wrapper()
{
    static NatrunMemoryWrapper* s_Wrapper = new NatrunMemoryWrapper(kMemScriptingNativeRuntime);
    return *s_Wrapper;
}

// The same sizes for every allocator and thread count.
const std::vector<uint32_t>& Sizes()
{
    static const std::vector<uint32_t> s_Sizes = []
    {
        std::mt19937 random(20261217);
        std::uniform_int_distribution<uint32_t> size(16, 4096);
        std::vector<uint32_t> sizes(kSizes);
        for (uint32_t& entry : sizes)
            entry = size(random);
        return sizes;
    }();
    return s_Sizes;
}

template <typename AllocateFn, typename FreeFn>
void RunPairs(benchmark::State& state, AllocateFn allocate, FreeFn free)
{
    const std::vector<uint32_t>& sizes = Sizes();
    void* live[kWorkingSet] = {};
    size_t next = static_cast<size_t>(state.thread_index()) * 97;
    for (size_t i = 0; i < kWorkingSet; ++i)
        live[i] = allocate(sizes[(next + i) % kSizes]);
    for (auto _ : state)
    {
        const size_t slot = next % kWorkingSet;
        free(live[slot]);
        const uint32_t size = sizes[next % kSizes];
        char* block = static_cast<char*>(allocate(size));
        block[0] = 1;
        block[size - 1] = 1;
        live[slot] = block;
        ++next;
    }
    for (void* block : live)
        free(block);
    state.SetItemsProcessed(state.iterations());
}

void BM_Wrapper(benchmark::State& state)
{
    NatrunMemoryWrapper& wrapper = Wrapper();
    RunPairs(
        state, [&](size_t size) { return wrapper.AllocateAligned(size, 16); },
        [&](void* block) { wrapper.Deallocate(block); });
}

void BM_Glibc(benchmark::State& state)
{
    RunPairs(
        state, [](size_t size) { return std::malloc(size); }, [](void* block) { std::free(block); });
}

void BM_Mimalloc(benchmark::State& state)
{
    const Mimalloc& mimalloc = LoadedMimalloc();
    if (mimalloc.allocate == nullptr)
    {
        state.SkipWithError("libmimalloc.so.2 is not installed");
        return;
    }
    RunPairs(state, mimalloc.allocate, mimalloc.free);
}

BENCHMARK(BM_Wrapper)->Threads(1)->Threads(8)->UseRealTime()->Apply(ThreadedRow);
BENCHMARK(BM_Glibc)->Threads(1)->Threads(8)->UseRealTime()->Apply(ThreadedRow);
BENCHMARK(BM_Mimalloc)->Threads(1)->Threads(8)->UseRealTime()->Apply(ThreadedRow);
} // namespace

int main(int argc, char** argv)
{
    return RunEngineBenchmarks(argc, argv);
}
