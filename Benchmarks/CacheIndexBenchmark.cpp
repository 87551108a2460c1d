// Indexing a bundle cache of 10,000 entries (one name folder each, one version folder with a
// "__data" and an "__info" file) beside std::filesystem::recursive_directory_iterator summing the
// sizes of the same files. The cache's walk lists folders and sums sizes as the iterator does; the
// whole index read also reads every entry's "__info" for its last use. The cache lies in a fresh
// folder under the system's temporary directory, removed afterwards.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Benchmarks/EngineBenchmarkMain.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Misc/Cache.h"
#include "Runtime/Misc/CacheIndexWalk.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
constexpr int kEntries = 10000;

class CacheFolder
{
public:
    CacheFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "oxlen-cache-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        m_Path = pattern + "/cache";
        std::filesystem::create_directories(m_Path);
        std::ofstream(m_Path + "/__info") << "2147483647\n1\n0\n";
        for (int i = 0; i < kEntries; ++i)
        {
            const std::string entry = m_Path + "/bundle" + std::to_string(i) + "/0123456789abcdef0123456789abcdef";
            std::filesystem::create_directories(entry);
            std::ofstream(entry + "/__data") << std::string(100 + i % 50, 'd');
            std::ofstream(entry + "/__info") << "-1\n0\n1\n__data\n";
        }
    }
    ~CacheFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(std::filesystem::path(m_Path).parent_path(), error);
    }
    const std::string& Path() const { return m_Path; }

private:
    std::string m_Path;
};

const CacheFolder& Folder()
{
    static const CacheFolder folder;
    return folder;
}

void BM_StdRecursiveDirectoryIterator(benchmark::State& state)
{
    const std::string& path = Folder().Path();
    for (auto _ : state)
    {
        uint64_t bytes = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
        {
            if (entry.is_regular_file())
                bytes += entry.file_size();
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}

void BM_CacheWalk(benchmark::State& state)
{
    const core::string path(Folder().Path().c_str());
    for (auto _ : state)
    {
        CachedPaths paths;
        GetAllCachedPathsRecursively(path, paths, nullptr);
        if (paths.size() != size_t(kEntries))
            state.SkipWithError("wrong entry count");
        benchmark::DoNotOptimize(paths);
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}

void BM_CacheIndexRead(benchmark::State& state)
{
    Cache* cache = OXLEN_NEW(Cache, kMemDefault)(kMemDefault);
    cache->SetPath(Folder().Path().c_str());
    cache->SetReadOnly(true);
    for (auto _ : state)
    {
        cache->ReadCacheIndex(true);
        while (!cache->IsReady())
            Thread::Sleep(0.0001);
        if (cache->GetCachedFiles().size() != size_t(kEntries))
            state.SkipWithError("wrong entry count");
    }
    cache->Release();
    state.SetItemsProcessed(state.iterations() * kEntries);
}

BENCHMARK(BM_StdRecursiveDirectoryIterator)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CacheWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CacheIndexRead)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    MemoryManager::StaticInitialize();
    FileSystem::Start();
    Folder();
    if (!InitializeBenchmarks(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FileSystem::Shutdown();
    return 0;
}
