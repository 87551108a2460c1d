// The managed runtime's collector with its additions beside the collector's own conservative
// kind, on arrays of value types that hold references (two words per element, the first a
// reference): allocating them, and a full collection that marks a heap of them. The vector kind
// traces only the reference words; the conservative kind looks at every word. Both run on the
// same static collector the runtime carries (one collector per process), so this program links
// the collector and calls none of the engine.
// Allocators: both kinds on the collector's heap; the program's own containers from glibc malloc
// (the benchmark programs' operator new).
#if __has_include("private/gc_priv.h")
#include <cstddef>
#include <vector>

#include <benchmark/benchmark.h>

#include "Platform/Natrun/NatrunGcAdditions.h"

namespace
{
constexpr unsigned kPairWords = 2;
constexpr GC_word kPairDescriptor = (GC_word(1) << 61) | GC_DS_BITMAP;
constexpr size_t kArrays = 2000;

int s_VectorIndex = -1;
int s_DescriptorHolder;

// The object: a descriptor word, the element count, then the elements.
struct GC_ms_entry* MarkPairs(GC_word* address, struct GC_ms_entry* top, struct GC_ms_entry* limit, GC_word env)
{
    GC_word* object = env != 0 ? static_cast<GC_word*>(GC_base(address)) : address;
    GC_word* elements = object + 2;
    GC_word* end = elements + object[1] * kPairWords;
    return GC_gcj_vector_mark_proc(top, limit, kPairDescriptor, env != 0 ? address : elements, end, kPairWords);
}

void InitializeCollector()
{
    if (s_VectorIndex >= 0)
        return;
    GC_INIT();
    s_VectorIndex = static_cast<int>(GC_new_proc(MarkPairs));
    GC_init_gcj_vector(s_VectorIndex, reinterpret_cast<void*>(MarkPairs));
}

GC_word* NewPairs(bool vectorKind, size_t elements)
{
    const size_t bytes = (2 + elements * kPairWords) * sizeof(GC_word);
    GC_word* object =
        static_cast<GC_word*>(vectorKind ? GC_gcj_vector_malloc(bytes, &s_DescriptorHolder) : GC_MALLOC(bytes));
    object[1] = elements;
    return object;
}

// A heap of arrays whose elements name small objects, and pointer-like numbers in the second words.
GC_word** BuildHeap(bool vectorKind, size_t elements)
{
    GC_word** roots = static_cast<GC_word**>(GC_MALLOC_UNCOLLECTABLE(kArrays * sizeof(GC_word*)));
    for (size_t i = 0; i < kArrays; ++i)
    {
        roots[i] = NewPairs(vectorKind, elements);
        for (size_t e = 0; e < elements; ++e)
        {
            roots[i][2 + e * kPairWords] = reinterpret_cast<GC_word>(GC_MALLOC_ATOMIC(16));
            roots[i][3 + e * kPairWords] = reinterpret_cast<GC_word>(roots[i]) + e;
        }
    }
    return roots;
}

void BM_Allocate(benchmark::State& state)
{
    InitializeCollector();
    const bool vectorKind = state.range(0) != 0;
    const size_t elements = static_cast<size_t>(state.range(1));
    for (auto _ : state)
        benchmark::DoNotOptimize(NewPairs(vectorKind, elements));
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(vectorKind ? "vector kind" : "conservative");
}

void BM_FullCollection(benchmark::State& state)
{
    InitializeCollector();
    const bool vectorKind = state.range(0) != 0;
    GC_word** roots = BuildHeap(vectorKind, static_cast<size_t>(state.range(1)));
    GC_gcollect();
    for (auto _ : state)
        GC_gcollect();
    GC_FREE(roots);
    GC_gcollect();
    state.SetLabel(vectorKind ? "vector kind" : "conservative");
}

BENCHMARK(BM_Allocate)->ArgsProduct({{0, 1}, {10, 100, 1000}});
BENCHMARK(BM_FullCollection)->ArgsProduct({{0, 1}, {10, 100}})->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
#else
#include <cstdio>

int main()
{
    std::puts("The runtime links the shared collector (OXLEN_NATRUN_SHARED_COLLECTOR): no additions to time.");
    return 0;
}
#endif
