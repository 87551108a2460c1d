// Block decoding through the compressor factory beside the same libraries called directly, on the
// same blocks: LZ4 (LZ4_decompress_safe) and LZMA (the SDK's LzmaDecode, and its streaming
// LzmaDec_DecodeToBuf), for 128 KB blocks of text-like data and of noise.
// Allocators: the factory's decoders through the engine's allocator set; the direct library calls
// into buffers from glibc malloc (the benchmark programs' operator new).
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>
#include <lz4.h>
#include <lzma/LzmaDec.h>
#include <lzma/LzmaEnc.h>

#include "Benchmarks/EngineBenchmarkMain.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/Compression/CompressorFactory.h"
#include "Runtime/Core/Compression/IDecompressor.h"

namespace
{
const size_t kBlockSize = 128 * 1024;

void* SdkAlloc(void*, size_t size)
{
    return malloc(size);
}

void SdkFree(void*, void* address)
{
    free(address);
}

ISzAlloc g_SdkAllocator = {SdkAlloc, SdkFree};

std::vector<uint8_t> MakeData(bool compressible)
{
    static const char* const kWords[] = {"archive ", "block ", "chunk ", "data ", "engine ", "frame ", "stream "};
    std::mt19937 random(42);
    std::vector<uint8_t> data;
    while (data.size() < kBlockSize)
    {
        if (!compressible)
        {
            data.push_back(uint8_t(random()));
            continue;
        }
        for (const char* c = kWords[random() % 7]; *c != '\0' && data.size() < kBlockSize; ++c)
            data.push_back(uint8_t(*c));
        if (random() % 5 == 0 && data.size() < kBlockSize)
            data.push_back(uint8_t(random()));
    }
    return data;
}

struct Blocks
{
    std::vector<uint8_t> lz4;
    std::vector<uint8_t> lzma; // 5 property bytes, then the raw stream
};

const Blocks& GetBlocks(bool compressible)
{
    static Blocks blocks[2];
    Blocks& b = blocks[compressible ? 1 : 0];
    if (!b.lz4.empty())
        return b;
    const std::vector<uint8_t> data = MakeData(compressible);

    b.lz4.resize(size_t(LZ4_compressBound(int(data.size()))));
    b.lz4.resize(
        size_t(LZ4_compress_default(reinterpret_cast<const char*>(data.data()), reinterpret_cast<char*>(b.lz4.data()),
                                    int(data.size()), int(b.lz4.size()))));

    CLzmaEncProps props;
    LzmaEncProps_Init(&props);
    props.level = 5;
    props.dictSize = 1u << 20;
    props.numThreads = 1;
    b.lzma.resize(LZMA_PROPS_SIZE + data.size() + data.size() / 2 + 1024);
    SizeT streamSize = b.lzma.size() - LZMA_PROPS_SIZE;
    SizeT propsSize = LZMA_PROPS_SIZE;
    LzmaEncode(b.lzma.data() + LZMA_PROPS_SIZE, &streamSize, data.data(), data.size(), &props, b.lzma.data(),
               &propsSize, 0, nullptr, &g_SdkAllocator, &g_SdkAllocator);
    b.lzma.resize(LZMA_PROPS_SIZE + streamSize);
    return b;
}

void Finish(benchmark::State& state, bool ok)
{
    if (!ok)
        state.SkipWithError("decode failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBlockSize));
}

void BM_Lz4Factory(benchmark::State& state)
{
    const Blocks& blocks = GetBlocks(state.range(0) != 0);
    IDecompressor* decompressor = CreateDecompressor(kCompressionLz4, kMemFile);
    std::vector<uint8_t> out(kBlockSize);
    bool ok = true;
    for (auto _ : state)
    {
        size_t srcSize = blocks.lz4.size();
        size_t dstSize = out.size();
        ok &= decompressor->DecompressMemory(blocks.lz4.data(), &srcSize, out.data(), &dstSize);
        benchmark::DoNotOptimize(out.data());
    }
    OXLEN_DELETE(decompressor, kMemFile);
    Finish(state, ok);
}

void BM_Lz4Library(benchmark::State& state)
{
    const Blocks& blocks = GetBlocks(state.range(0) != 0);
    std::vector<uint8_t> out(kBlockSize);
    bool ok = true;
    for (auto _ : state)
    {
        const int decoded =
            LZ4_decompress_safe(reinterpret_cast<const char*>(blocks.lz4.data()), reinterpret_cast<char*>(out.data()),
                                int(blocks.lz4.size()), int(out.size()));
        ok &= decoded == int(kBlockSize);
        benchmark::DoNotOptimize(out.data());
    }
    Finish(state, ok);
}

void BM_LzmaFactory(benchmark::State& state)
{
    const Blocks& blocks = GetBlocks(state.range(0) != 0);
    IDecompressor* decompressor = CreateDecompressor(kCompressionLzma, kMemFile);
    std::vector<uint8_t> out(kBlockSize);
    bool ok = true;
    for (auto _ : state)
    {
        size_t srcSize = blocks.lzma.size();
        size_t dstSize = out.size();
        ok &= decompressor->DecompressMemory(blocks.lzma.data(), &srcSize, out.data(), &dstSize);
        benchmark::DoNotOptimize(out.data());
    }
    OXLEN_DELETE(decompressor, kMemFile);
    Finish(state, ok);
}

void BM_LzmaLibrary(benchmark::State& state)
{
    const Blocks& blocks = GetBlocks(state.range(0) != 0);
    std::vector<uint8_t> out(kBlockSize);
    bool ok = true;
    for (auto _ : state)
    {
        SizeT srcSize = blocks.lzma.size() - LZMA_PROPS_SIZE;
        SizeT dstSize = out.size();
        ELzmaStatus status;
        ok &= LzmaDecode(out.data(), &dstSize, blocks.lzma.data() + LZMA_PROPS_SIZE, &srcSize, blocks.lzma.data(),
                         LZMA_PROPS_SIZE, LZMA_FINISH_ANY, &status, &g_SdkAllocator) == SZ_OK;
        benchmark::DoNotOptimize(out.data());
    }
    Finish(state, ok);
}

// Streaming, as the archive reader does it: one state per block, the window filled in 16 KB steps.
const size_t kWindowStep = 16 * 1024;

void BM_LzmaStreamFactory(benchmark::State& state)
{
    const Blocks& blocks = GetBlocks(state.range(0) != 0);
    IDecompressor* decompressor = CreateDecompressor(kCompressionLzma, kMemFile);
    std::vector<uint8_t> out(kBlockSize);
    void* stream = nullptr;
    bool ok = true;
    for (auto _ : state)
    {
        ok &= decompressor->DecompressStreamInit(&stream);
        size_t inPos = 0;
        for (size_t outPos = 0; ok && outPos < kBlockSize;)
        {
            size_t srcSize = blocks.lzma.size() - inPos;
            size_t dstSize = kWindowStep;
            ok &= decompressor->DecompressStream(stream, blocks.lzma.data() + inPos, &srcSize, out.data() + outPos,
                                                 &dstSize, outPos + kWindowStep == kBlockSize);
            inPos += srcSize;
            outPos += dstSize;
        }
        benchmark::DoNotOptimize(out.data());
    }
    decompressor->DecompressStreamDeinit(stream);
    OXLEN_DELETE(decompressor, kMemFile);
    Finish(state, ok);
}

void BM_LzmaStreamLibrary(benchmark::State& state)
{
    const Blocks& blocks = GetBlocks(state.range(0) != 0);
    std::vector<uint8_t> out(kBlockSize);
    CLzmaDec decoder;
    LzmaDec_Construct(&decoder);
    bool ok = true;
    for (auto _ : state)
    {
        LzmaDec_Free(&decoder, &g_SdkAllocator);
        LzmaDec_Construct(&decoder);
        ok &= LzmaDec_Allocate(&decoder, blocks.lzma.data(), LZMA_PROPS_SIZE, &g_SdkAllocator) == SZ_OK;
        LzmaDec_Init(&decoder);
        size_t inPos = LZMA_PROPS_SIZE;
        for (size_t outPos = 0; ok && outPos < kBlockSize;)
        {
            SizeT srcSize = blocks.lzma.size() - inPos;
            SizeT dstSize = kWindowStep;
            ELzmaStatus status;
            ok &= LzmaDec_DecodeToBuf(&decoder, out.data() + outPos, &dstSize, blocks.lzma.data() + inPos, &srcSize,
                                      outPos + kWindowStep == kBlockSize ? LZMA_FINISH_END : LZMA_FINISH_ANY,
                                      &status) == SZ_OK;
            inPos += srcSize;
            outPos += dstSize;
        }
        benchmark::DoNotOptimize(out.data());
    }
    LzmaDec_Free(&decoder, &g_SdkAllocator);
    Finish(state, ok);
}

// Argument: 1 text-like data, 0 noise.
BENCHMARK(BM_Lz4Factory)->Arg(1)->Arg(0);
BENCHMARK(BM_Lz4Library)->Arg(1)->Arg(0);
BENCHMARK(BM_LzmaFactory)->Arg(1)->Arg(0);
BENCHMARK(BM_LzmaLibrary)->Arg(1)->Arg(0);
BENCHMARK(BM_LzmaStreamFactory)->Arg(1)->Arg(0);
BENCHMARK(BM_LzmaStreamLibrary)->Arg(1)->Arg(0);
} // namespace

int main(int argc, char** argv)
{
    return RunEngineBenchmarks(argc, argv);
}
