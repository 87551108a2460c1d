// Loading a 64 MB LZ4 bundle and all its assets beside the work it is made of: 1024 text assets of
// 64 KiB each (text-like words), written by the data writer as a bundle of 128 KiB LZ4 chunks in a
// temporary file. One pass of the bundle row opens the bundle from the file (archive mounted,
// serialized file mapped, bundle object read and registered) and loads every asset of its
// container; the bundle is unloaded with its objects outside the timing. The bounds are
// LZ4_decompress_safe over the archive's stored blocks (in memory, each block decoded into one
// buffer), and the persistent manager's load of the bundle's serialized file unpacked into a file
// of its own (LoadFileCompletely, objects destroyed and the file forgotten outside the timing): the
// bundle costs about their sum when its reading adds nothing. Bytes per second count the
// uncompressed bytes of the serialized file.
// Allocators: the loads through the engine's allocator set, the LZ4 calls into buffers from glibc
// malloc (the benchmark programs' operator new).
#include <cstdio>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>
#include <lz4.h>

#include "Benchmarks/EngineBenchmarkMain.h"
#include "Benchmarks/EngineBenchmarkStart.h"
#include "Modules/AssetBundle/AssetBundle.h"
#include "Modules/AssetBundle/AssetBundleLoadFromEntryPoints.h"
#include "Modules/AssetBundle/AssetBundleLoading.h"
#include "Modules/AssetBundle/AssetBundleModule.h"
#include "Modules/AssetBundle/AssetBundleUnloading.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectDestruction.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Tools/DataWriter/DataWriterBundle.h"
#include "Tools/DataWriter/DataWriterFile.h"

namespace
{
constexpr int kAssets = 1024;
constexpr size_t kAssetTextSize = 64 << 10;

std::string s_BundlePath;
std::string s_UnpackedPath;
size_t s_UnpackedSize = 0;
// The archive's bytes and, per block with the totals last, its first uncompressed byte and the
// start of its stored bytes in them.
std::vector<uint8_t> s_ArchiveBytes;
std::vector<uint64_t> s_BlockStarts;
std::vector<uint64_t> s_StoredStarts;

// Words and spaces, the same for every run: the text of asset i.
std::string MakeAssetText(int index)
{
    static const char* const kWords[] = {"archive ", "bundle ", "chunk ", "data ", "engine ", "frame ", "stream "};
    std::mt19937 random(uint32_t(index) + 1);
    std::string text;
    text.reserve(kAssetTextSize);
    while (text.size() < kAssetTextSize)
        text.append(kWords[random() % 7]);
    text.resize(kAssetTextSize);
    return text;
}

std::string MakeBundleText()
{
    std::string text = "bundle \"bulk\"\ncompression lz4\n";
    char line[128];
    for (int i = 0; i < kAssets; ++i)
    {
        snprintf(line, sizeof(line), "asset \"Assets/Bulk/text%04d.txt\" %d\n", i, i + 2);
        text.append(line);
    }
    text.reserve(text.size() + size_t(kAssets) * (kAssetTextSize + 64));
    for (int i = 0; i < kAssets; ++i)
    {
        snprintf(line, sizeof(line), "object %d TextAsset\n  m_Name: \"text%04d\"\n  m_Script: \"", i + 2, i);
        text.append(line);
        text.append(MakeAssetText(i));
        text.append("\"\n");
    }
    return text;
}

bool WriteBinaryFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = fopen(path.c_str(), "wb");
    const bool written = file != nullptr && fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (file != nullptr)
        fclose(file);
    return written;
}

bool ReadBinaryFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    fseek(file, 0, SEEK_END);
    bytes.resize(size_t(ftell(file)));
    fseek(file, 0, SEEK_SET);
    const bool read = fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    fclose(file);
    return read;
}

// The bundle file, the unpacked serialized file and the archive's blocks.
bool WriteBenchmarkFiles()
{
    const std::string text = MakeBundleText();
    DataWriterBundle bundle;
    DataWriterError error;
    std::vector<DataWriterBundleFile> files;
    uint32_t crc = 0;
    const std::string prefix = "/tmp/oxlen-bundle-benchmark-" + std::to_string(getpid());
    s_BundlePath = prefix + ".bundle";
    s_UnpackedPath = prefix + ".assets";
    if (!ParseDataWriterBundleText(text.data(), text.size(), bundle, error) ||
        !BuildDataWriterBundleFiles(bundle, files, error) ||
        !PackDataWriterBundle(files, DataWriterBundleCompression::kLz4, s_BundlePath, crc, error))
    {
        fprintf(stderr, "writing the bundle failed: %d: %s\n", error.line, error.message.c_str());
        return false;
    }
    if (files.size() != 1 || !WriteBinaryFile(s_UnpackedPath, files[0].bytes) ||
        !ReadBinaryFile(s_BundlePath, s_ArchiveBytes))
        return false;
    s_UnpackedSize = files[0].bytes.size();

    ArchiveStorageReader* reader = OXLEN_NEW(ArchiveStorageReader, kMemFile)(kMemFile);
    const bool opened = reader->Initialize(core::string(s_BundlePath.c_str()), 0) == 0;
    if (opened)
    {
        const dynamic_array<uint64_t>& starts = reader->GetUncompressedOffsets();
        const dynamic_array<uint64_t>& storedStarts = reader->GetCompressedOffsets();
        for (size_t i = 0; i < starts.size(); ++i)
        {
            s_BlockStarts.push_back(starts[i]);
            s_StoredStarts.push_back(reader->GetDataStart() + storedStarts[i]);
        }
    }
    reader->Release();
    return opened && s_BlockStarts.size() > 1;
}

void DestroyLoadedObjects()
{
    dynamic_array<Object*> live(kMemTempAlloc);
    Object::FindObjectsOfType(TypeOf<Object>(), live, false);
    for (Object* object : live)
    {
        if (object->GetInstanceID() > 0)
            DestroySingleObject(object);
    }
}

void BM_LoadBundleAndAllAssets(benchmark::State& state)
{
    size_t loaded = 0;
    for (auto _ : state)
    {
        AssetBundle* bundle = LoadFromFile(core::string(s_BundlePath.c_str()), 0, 0);
        if (bundle == nullptr)
        {
            state.SkipWithError("the bundle did not load");
            break;
        }
        dynamic_array<Object*> assets(kMemTempAlloc);
        LoadAssetWithSubAssetFromAssetBundle(*bundle, core::string(), nullptr, assets);
        state.PauseTiming();
        loaded = assets.size();
        UnloadAssetBundle(*bundle, true, true);
        state.ResumeTiming();
        if (loaded != size_t(kAssets))
        {
            state.SkipWithError("not every asset loaded");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s_UnpackedSize));
    state.counters["assets"] = double(loaded);
}
BENCHMARK(BM_LoadBundleAndAllAssets)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(MedianRow);

void BM_Lz4DecompressSafeOverBlocks(benchmark::State& state)
{
    std::vector<char> out(size_t(s_BlockStarts.back()));
    for (auto _ : state)
    {
        for (size_t block = 0; block + 1 < s_BlockStarts.size(); ++block)
        {
            const int blockSize = int(s_BlockStarts[block + 1] - s_BlockStarts[block]);
            const int storedSize = int(s_StoredStarts[block + 1] - s_StoredStarts[block]);
            const char* stored = reinterpret_cast<const char*>(s_ArchiveBytes.data() + s_StoredStarts[block]);
            if (LZ4_decompress_safe(stored, out.data() + s_BlockStarts[block], storedSize, blockSize) != blockSize)
            {
                state.SkipWithError("a block did not decode");
                break;
            }
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s_UnpackedSize));
    state.counters["blocks"] = double(s_BlockStarts.size() - 1);
}
BENCHMARK(BM_Lz4DecompressSafeOverBlocks)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(MedianRow);

void BM_LoadUnpackedFileCompletely(benchmark::State& state)
{
    for (auto _ : state)
    {
        if (GetPersistentManager().LoadFileCompletely(s_UnpackedPath.c_str()) != 0)
        {
            state.SkipWithError("the file did not load");
            break;
        }
        state.PauseTiming();
        DestroyLoadedObjects();
        GetPersistentManager().UnloadStream(s_UnpackedPath.c_str(), true);
        GetPersistentManager().RemoveObjectsFromPath(s_UnpackedPath.c_str());
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s_UnpackedSize));
}
BENCHMARK(BM_LoadUnpackedFileCompletely)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(MedianRow);
} // namespace

int main(int argc, char** argv)
{
    MemoryManager::StaticInitialize();
    StartEngineWithPersistentManager();
    InitializeAssetBundleModule();
    const bool written = WriteBenchmarkFiles();
    if (written)
    {
        printf("bundle: %zu bytes stored, %zu bytes unpacked in %zu blocks, %d assets\n", s_ArchiveBytes.size(),
               s_UnpackedSize, s_BlockStarts.size() - 1, kAssets);
    }
    if (written && InitializeBenchmarks(argc, argv))
    {
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    unlink(s_BundlePath.c_str());
    unlink(s_UnpackedPath.c_str());
    return written ? 0 : 1;
}
