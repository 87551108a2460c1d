// The engine's default allocator set, as engine code reaches it, and its parts (bucket allocator,
// two-level segregated fit heap, dynamic heaps) beside glibc malloc, mimalloc and jemalloc, all
// doing the same work in the same run:
//   SmallChurn:       16-128 byte blocks freed and replaced at random in a working set of 4096 blocks;
//   SmallChurnShared: the same on 4 threads, each freeing the blocks its neighbour allocated
//                     (thread-safe allocators only);
//   MixedSizes:       16 B - 64 KB blocks, log-uniform, in a working set of 2048 blocks.
// Every operation touches the first and last byte of its block. The counter live_rss_MB is the
// process's resident memory while the working set is live; the peak resident memory of the whole
// process is printed at exit, so running one allocator per process (--benchmark_filter=/<name>$)
// gives each allocator's peak.
//
// mimalloc and jemalloc are loaded with dlopen and called through their own entry points
// (mi_malloc / mi_free, mallocx / dallocx): the Debian libraries export malloc as well, so linking
// either would replace glibc's malloc for the whole process. jemalloc needs static TLS room that
// glibc reserves only on request, so the program restarts itself once with GLIBC_TUNABLES set.
//
// "Engine" is the memory manager after engine start with the default options (what oxlen-player
// runs), called through malloc_internal / free_alloc_internal under kMemDefault: label routing,
// per-label statistics, the memory profiler's registration and the memory lock included.
//
// The program's own containers, and the glibc row, allocate from glibc malloc (the benchmark
// programs' operator new); each other row allocates from the allocator it is named after.
// SmallChurnShared rows report the median of their repetitions with its spread.
//
// Adding an allocator is one entry in kAllocators.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <sys/resource.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "Benchmarks/EngineBenchmarkMain.h"

#include "Runtime/Allocator/BucketAllocator.h"
#include "Runtime/Allocator/DualThreadAllocator.h"
#include "Runtime/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/TlsfHeap.h"
#include "Runtime/Allocator/VirtualAllocator.h"

namespace
{
constexpr size_t kKB = 1024;
constexpr size_t kMB = 1024 * kKB;

// What a workload needs of an allocator.
class BenchAllocator
{
public:
    virtual ~BenchAllocator() = default;
    virtual void* Allocate(size_t size) = 0;
    virtual void Free(void* block) = 0;
};

class GlibcAllocator final : public BenchAllocator
{
public:
    void* Allocate(size_t size) override { return malloc(size); }
    void Free(void* block) override { free(block); }
};

// A library's own allocation entry points, looked up in a library loaded privately.
class LoadedAllocator final : public BenchAllocator
{
public:
    using AllocateFunction = void* (*)(size_t, int);
    using FreeFunction = void (*)(void*, int);

    LoadedAllocator(AllocateFunction allocate, FreeFunction free) : m_Allocate(allocate), m_Free(free) {}
    void* Allocate(size_t size) override { return m_Allocate(size, 0); }
    void Free(void* block) override { m_Free(block, 0); }

private:
    AllocateFunction m_Allocate;
    FreeFunction m_Free;
};

void* LoadSymbol(const char* library, const char* symbol)
{
    void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    return handle != nullptr ? dlsym(handle, symbol) : nullptr;
}

// mi_malloc and mi_free take no flags; the wrappers give them the shape of mallocx and dallocx.
using MiMalloc = void* (*)(size_t);
using MiFree = void (*)(void*);
MiMalloc s_MiMalloc = nullptr;
MiFree s_MiFree = nullptr;

std::unique_ptr<BenchAllocator> MakeMimalloc()
{
    s_MiMalloc = reinterpret_cast<MiMalloc>(LoadSymbol("libmimalloc.so.2", "mi_malloc"));
    s_MiFree = reinterpret_cast<MiFree>(LoadSymbol("libmimalloc.so.2", "mi_free"));
    if (s_MiMalloc == nullptr || s_MiFree == nullptr)
        return nullptr;
    return std::make_unique<LoadedAllocator>([](size_t size, int) { return s_MiMalloc(size); },
                                             [](void* block, int) { s_MiFree(block); });
}

std::unique_ptr<BenchAllocator> MakeJemalloc()
{
    auto allocate = reinterpret_cast<LoadedAllocator::AllocateFunction>(LoadSymbol("libjemalloc.so.2", "mallocx"));
    auto release = reinterpret_cast<LoadedAllocator::FreeFunction>(LoadSymbol("libjemalloc.so.2", "dallocx"));
    if (allocate == nullptr || release == nullptr)
        return nullptr;
    return std::make_unique<LoadedAllocator>(allocate, release);
}

// The entry points engine code allocates through, under the default label.
class EngineEntryPoints final : public BenchAllocator
{
public:
    void* Allocate(size_t size) override
    {
        return malloc_internal(size, kDefaultMemoryAlignment, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__);
    }
    void Free(void* block) override { free_alloc_internal(block, kMemDefault, __FILE__, __LINE__); }
};

// Only once the default set serves the label: before engine start it would time the system heap.
std::unique_ptr<BenchAllocator> MakeEngineEntryPoints()
{
    const BaseAllocator* allocator = GetMemoryManagerPtr()->GetAllocator(kMemDefault);
    if (allocator == nullptr || strcmp(allocator->GetName(), "ALLOC_DEFAULT") != 0)
        return nullptr;
    return std::make_unique<EngineEntryPoints>();
}

MemoryManager::VirtualAllocator& EngineVirtualAllocator()
{
    return GetMemoryManagerPtr()->GetVirtualAllocator();
}

// An engine allocator, with the allocators it is built on (owned, destroyed after it).
class EngineAllocator final : public BenchAllocator
{
public:
    explicit EngineAllocator(std::unique_ptr<BaseAllocator> allocator,
                             std::unique_ptr<BaseAllocator> dependency = nullptr)
        : m_Dependency(std::move(dependency)), m_Allocator(std::move(allocator))
    {
    }
    void* Allocate(size_t size) override { return m_Allocator->Allocate(size, 16); }
    void Free(void* block) override { m_Allocator->Deallocate(block); }

private:
    std::unique_ptr<BaseAllocator> m_Dependency;
    std::unique_ptr<BaseAllocator> m_Allocator;
};

std::unique_ptr<BaseAllocator> MakeBucket()
{
    // The engine's default layout (16-byte steps, 8 buckets, 4 MB blocks) with room to grow.
    return std::make_unique<BucketAllocator>("BENCH_BUCKET", 16, 8, 4 * kMB, 32, &EngineVirtualAllocator());
}

std::unique_ptr<BaseAllocator> MakeHeap(bool useLocking, BaseAllocator* bucket = nullptr)
{
    return std::make_unique<DynamicHeapAllocator>(16 * kMB, useLocking, static_cast<BucketAllocator*>(bucket),
                                                  &EngineVirtualAllocator(), "BENCH_HEAP");
}

std::unique_ptr<BenchAllocator> MakeHeapWithBucket()
{
    std::unique_ptr<BaseAllocator> bucket = MakeBucket();
    std::unique_ptr<BaseAllocator> heap = MakeHeap(true, bucket.get());
    return std::make_unique<EngineAllocator>(std::move(heap), std::move(bucket));
}

// The dual-thread allocator as the engine's default set builds it: the bucket allocator in front, a
// main-thread heap without a lock and a locked worker heap, which reserve through the allocator.
class DualThreadBenchAllocator final : public BenchAllocator
{
public:
    void* Allocate(size_t size) override { return m_Dual.Allocate(size, 16); }
    void Free(void* block) override { m_Dual.Deallocate(block); }

private:
    std::unique_ptr<BaseAllocator> m_Bucket = MakeBucket();
    DynamicHeapAllocator m_Main{16 * kMB, false, nullptr, nullptr, "BENCH_DUAL_MAIN"};
    DynamicHeapAllocator m_Thread{16 * kMB, true, nullptr, nullptr, "BENCH_DUAL_THREAD"};
    DualThreadAllocator<DynamicHeapAllocator> m_Dual{"BENCH_DUAL", static_cast<BucketAllocator*>(m_Bucket.get()),
                                                     &m_Main, &m_Thread, &EngineVirtualAllocator()};
};

// The bare heap over one 256 MB pool, as the dynamic heap drives it (16-byte payloads).
class TlsfAllocator final : public BenchAllocator
{
public:
    static constexpr size_t kPoolSize = 256 * kMB;

    TlsfAllocator() : m_Control(malloc(tlsf_size()))
    {
        m_Tlsf = tlsf_create(m_Control);
        m_Pool = EngineVirtualAllocator().ReserveMemoryBlock(kPoolSize, 0);
        EngineVirtualAllocator().CommitMemory(m_Pool, kPoolSize);
        tlsf_add_pool(m_Tlsf, m_Pool, kPoolSize);
    }
    ~TlsfAllocator() override
    {
        EngineVirtualAllocator().DecommitMemory(m_Pool, kPoolSize);
        EngineVirtualAllocator().ReleaseMemoryBlock(m_Pool, kPoolSize);
        free(m_Control);
    }
    void* Allocate(size_t size) override { return tlsf_memalign(m_Tlsf, 16, size); }
    void Free(void* block) override { tlsf_free(m_Tlsf, block); }

private:
    void* m_Control;
    tlsf_t m_Tlsf;
    void* m_Pool;
};

constexpr bool kThreadSafe = true;
constexpr size_t kAnySize = SIZE_MAX;

struct AllocatorEntry
{
    const char* name;
    bool threadSafe;
    size_t maxSize; // the largest request it serves
    std::unique_ptr<BenchAllocator> (*create)();
};

const AllocatorEntry kAllocators[] = {
    {"glibc", kThreadSafe, kAnySize, [] { return std::unique_ptr<BenchAllocator>(new GlibcAllocator); }},
    {"mimalloc", kThreadSafe, kAnySize, MakeMimalloc},
    {"jemalloc", kThreadSafe, kAnySize, MakeJemalloc},
    {"Engine", kThreadSafe, kAnySize, MakeEngineEntryPoints},
    {"Bucket", kThreadSafe, 128, [] { return std::unique_ptr<BenchAllocator>(new EngineAllocator(MakeBucket())); }},
    {"Tlsf", !kThreadSafe, kAnySize, [] { return std::unique_ptr<BenchAllocator>(new TlsfAllocator); }},
    {"DynamicHeapUnlocked", !kThreadSafe, kAnySize,
     [] { return std::unique_ptr<BenchAllocator>(new EngineAllocator(MakeHeap(false))); }},
    {"DynamicHeap", kThreadSafe, kAnySize,
     [] { return std::unique_ptr<BenchAllocator>(new EngineAllocator(MakeHeap(true))); }},
    {"DynamicHeap+Bucket", kThreadSafe, kAnySize, MakeHeapWithBucket},
    {"DualThread", kThreadSafe, kAnySize, [] { return std::unique_ptr<BenchAllocator>(new DualThreadBenchAllocator); }},
};

// Built on first use, by whichever thread comes first, and kept: every repetition of a benchmark
// reuses the same instance.
BenchAllocator* GetAllocator(const AllocatorEntry& entry)
{
    static std::unique_ptr<BenchAllocator> s_Instances[std::size(kAllocators)];
    static std::once_flag s_Created[std::size(kAllocators)];
    const size_t index = &entry - kAllocators;
    std::call_once(s_Created[index], [&] { s_Instances[index] = entry.create(); });
    return s_Instances[index].get();
}

double ResidentMegabytes()
{
    long pages = 0;
    long resident = 0;
    if (FILE* statm = fopen("/proc/self/statm", "r"))
    {
        if (fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        fclose(statm);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / double(kMB);
}

// One step of a churn: the slot whose block is replaced and the new block's size.
struct Step
{
    uint32_t slot;
    uint32_t size;
};

std::vector<Step> MakeSteps(size_t slots, size_t minSize, size_t maxSize, bool logUniform, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<Step> steps(1 << 16);
    const int minBits = 64 - __builtin_clzll(minSize);
    const int maxBits = 64 - __builtin_clzll(maxSize);
    for (Step& step : steps)
    {
        step.slot = random() % slots;
        if (logUniform)
        {
            const int bits = minBits + static_cast<int>(random() % (maxBits - minBits + 1));
            const size_t low = size_t(1) << (bits - 1);
            step.size = static_cast<uint32_t>(std::clamp(low + random() % low, minSize, maxSize));
        }
        else
        {
            step.size = static_cast<uint32_t>(minSize + random() % (maxSize - minSize + 1));
        }
    }
    return steps;
}

void* Touch(void* block, size_t size)
{
    static_cast<volatile char*>(block)[0] = 1;
    static_cast<volatile char*>(block)[size - 1] = 1;
    return block;
}

struct Workload
{
    size_t slots;
    std::vector<Step> steps;
};

const Workload& SmallWorkload()
{
    static const Workload s_Workload{4096, MakeSteps(4096, 16, 128, false, 1)};
    return s_Workload;
}

const Workload& MixedWorkload()
{
    static const Workload s_Workload{2048, MakeSteps(2048, 16, 64 * kKB, true, 2)};
    return s_Workload;
}

void RunChurn(benchmark::State& state, const AllocatorEntry& entry, const Workload& workload)
{
    BenchAllocator* allocator = GetAllocator(entry);
    if (allocator == nullptr)
    {
        state.SkipWithError("allocator not available");
        return;
    }
    std::vector<void*> blocks(workload.slots, nullptr);
    const std::vector<Step>& steps = workload.steps;
    for (const Step& step : steps)
    {
        if (blocks[step.slot] == nullptr)
            blocks[step.slot] = Touch(allocator->Allocate(step.size), step.size);
    }

    size_t index = 0;
    for (auto _ : state)
    {
        const Step& step = steps[index++ & (steps.size() - 1)];
        allocator->Free(blocks[step.slot]);
        blocks[step.slot] = Touch(allocator->Allocate(step.size), step.size);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["live_rss_MB"] = ResidentMegabytes();
    for (void* block : blocks)
    {
        if (block != nullptr)
            allocator->Free(block);
    }
}

// Blocks handed from one thread to the next: one producer, one consumer.
class Handoff
{
public:
    static constexpr size_t kCapacity = 1024;

    bool Push(void* block)
    {
        const size_t tail = m_Tail.load(std::memory_order_relaxed);
        if (tail - m_Head.load(std::memory_order_acquire) == kCapacity)
            return false;
        m_Blocks[tail % kCapacity] = block;
        m_Tail.store(tail + 1, std::memory_order_release);
        return true;
    }
    void* Pop()
    {
        const size_t head = m_Head.load(std::memory_order_relaxed);
        if (head == m_Tail.load(std::memory_order_acquire))
            return nullptr;
        void* block = m_Blocks[head % kCapacity];
        m_Head.store(head + 1, std::memory_order_release);
        return block;
    }

private:
    alignas(64) std::atomic<size_t> m_Head{0};
    alignas(64) std::atomic<size_t> m_Tail{0};
    void* m_Blocks[kCapacity] = {};
};

constexpr int kSharedThreads = 4;
Handoff s_Handoffs[kSharedThreads]; // s_Handoffs[t] carries blocks from thread t to thread t + 1
std::atomic<int> s_Drained{0};

void RunSharedChurn(benchmark::State& state, const AllocatorEntry& entry)
{
    BenchAllocator* allocator = GetAllocator(entry);
    if (state.thread_index() == 0)
        s_Drained = 0; // the other threads wait at the loop's start
    if (allocator == nullptr)
    {
        state.SkipWithError("allocator not available");
        return;
    }
    const Workload& workload = SmallWorkload();
    const int thread = state.thread_index();
    Handoff& outgoing = s_Handoffs[thread];
    Handoff& incoming = s_Handoffs[(thread + kSharedThreads - 1) % kSharedThreads];
    size_t index = static_cast<size_t>(thread) * 7919;
    for (auto _ : state)
    {
        const Step& step = workload.steps[index++ & (workload.steps.size() - 1)];
        void* block = Touch(allocator->Allocate(step.size), step.size);
        if (!outgoing.Push(block))
            allocator->Free(block); // the neighbour is behind: same work, done here
        if (void* theirs = incoming.Pop())
            allocator->Free(theirs);
    }
    state.SetItemsProcessed(state.iterations());
    if (thread == 0)
        state.counters["live_rss_MB"] = ResidentMegabytes();

    // Nothing is pushed after the loop; each thread frees what is left for it.
    while (void* theirs = incoming.Pop())
        allocator->Free(theirs);
    s_Drained.fetch_add(1);
    while (s_Drained.load() < state.threads())
        std::this_thread::yield();
}

// jemalloc keeps its thread data in static TLS, which a library loaded with dlopen only gets when
// glibc reserves room for it: the program restarts itself once with that room reserved.
void ReserveStaticTlsForJemalloc(char** argv)
{
    const char* kTunable = "glibc.rtld.optional_static_tls=8192";
    const char* current = getenv("GLIBC_TUNABLES");
    if (current != nullptr && strstr(current, kTunable) != nullptr)
        return;
    const std::string tunables = current != nullptr ? std::string(current) + ":" + kTunable : kTunable;
    setenv("GLIBC_TUNABLES", tunables.c_str(), 1);
    execv("/proc/self/exe", argv); // returns only on failure: jemalloc is then skipped
}

void PrintPeakResidentMemory()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    fprintf(stderr, "peak resident memory: %ld KB\n", usage.ru_maxrss);
}
} // namespace

int main(int argc, char** argv)
{
    ReserveStaticTlsForJemalloc(argv);
    for (const AllocatorEntry& entry : kAllocators)
    {
        const std::string name = entry.name;
        benchmark::RegisterBenchmark(("SmallChurn/" + name).c_str(),
                                     [&entry](benchmark::State& state) { RunChurn(state, entry, SmallWorkload()); });
        if (entry.threadSafe)
        {
            benchmark::RegisterBenchmark(("SmallChurnShared/" + name).c_str(),
                                         [&entry](benchmark::State& state) { RunSharedChurn(state, entry); })
                ->Threads(kSharedThreads)
                ->UseRealTime()
                ->Apply(ThreadedRow);
        }
        if (entry.maxSize >= 64 * kKB)
        {
            benchmark::RegisterBenchmark(("MixedSizes/" + name).c_str(), [&entry](benchmark::State& state)
                                         { RunChurn(state, entry, MixedWorkload()); });
        }
    }
    const int result = RunEngineBenchmarks(argc, argv);
    PrintPeakResidentMemory();
    return result;
}
