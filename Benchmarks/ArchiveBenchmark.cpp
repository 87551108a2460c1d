// Reads of a 256 MB archive through the archive reader beside the libraries doing the same work on
// the same stored blocks: LZ4 chunks of 128 KiB beside LZ4_decompress_safe, one raw stream beside
// memcpy, and LZMA streams of 1 MiB beside LzmaDec_DecodeToBuf. Sequential reads walk each thread's
// share of the data in 1 MiB pieces; random reads take 64 KiB at random offsets. One archive is
// held at a time, in memory: the engine's creator writes the LZ4 and raw ones; the LZMA one, which
// the engine does not write, is laid out with the archive header functions.
// Allocators: the reader through the engine's allocator set; the direct library calls decode into
// buffers from glibc malloc (the benchmark programs' operator new).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>
#include <lz4.h>
#include <lzma/LzmaDec.h>
#include <lzma/LzmaEnc.h>

#include "Benchmarks/EngineBenchmarkMain.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageCreator.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFile.h"

using namespace ArchiveStorageHeader;

namespace
{
constexpr uint64_t kDataSize = 256ull << 20;
constexpr uint64_t kPieceSize = 1 << 20;
constexpr uint32_t kLz4ChunkSize = 128 << 10;
constexpr uint64_t kLzmaStreamSize = 1 << 20;
constexpr uint64_t kSequentialPiece = 1 << 20;
constexpr uint64_t kRandomPiece = 64 << 10;
const char kCreatedPath[] = "mem:/archive-benchmark.oxlen3d";

enum ArchiveKind
{
    kLz4Chunks,
    kRawStream,
    kLzmaStreams,
};

void* SdkAlloc(void*, size_t size)
{
    return malloc(size);
}

void SdkFree(void*, void* address)
{
    free(address);
}

ISzAlloc g_SdkAllocator = {SdkAlloc, SdkFree};

// Text-like data with repeats, the same for every run: piece i of the uncompressed stream.
std::vector<uint8_t> MakePiece(uint64_t index)
{
    static const char* const kWords[] = {"archive ", "block ", "chunk ", "data ", "engine ", "frame ", "stream "};
    std::mt19937 random(uint32_t(index) + 1);
    std::vector<uint8_t> data;
    data.reserve(kPieceSize);
    while (data.size() < kPieceSize)
    {
        for (const char* c = kWords[random() % 7]; *c != '\0' && data.size() < kPieceSize; ++c)
            data.push_back(uint8_t(*c));
        if (random() % 5 == 0 && data.size() < kPieceSize)
            data.push_back(uint8_t(random()));
    }
    return data;
}

// The engine's form of an LZMA stream: the 5 property bytes, then the stream.
std::vector<uint8_t> EncodeLzma(const std::vector<uint8_t>& data)
{
    CLzmaEncProps props;
    LzmaEncProps_Init(&props);
    props.level = 1;
    props.dictSize = 1u << 20;
    props.numThreads = 1;
    std::vector<uint8_t> stream(LZMA_PROPS_SIZE + data.size() + data.size() / 2 + 1024);
    SizeT streamSize = stream.size() - LZMA_PROPS_SIZE;
    SizeT propsSize = LZMA_PROPS_SIZE;
    LzmaEncode(stream.data() + LZMA_PROPS_SIZE, &streamSize, data.data(), data.size(), &props, stream.data(),
               &propsSize, 0, nullptr, &g_SdkAllocator, &g_SdkAllocator);
    stream.resize(LZMA_PROPS_SIZE + streamSize);
    return stream;
}

bool CreateArchive(ArchiveKind kind)
{
    ArchiveStorageCreator creator;
    if (!creator.Initialize(kCreatedPath, false, false, 0))
        return false;
    const bool begun = kind == kLz4Chunks ? creator.BeginBlock(kCompressionLz4, kCompressionLevelNormal, kLz4ChunkSize)
                                          : creator.BeginStreamBlock(kCompressionNone, kCompressionLevelNormal);
    if (!begun || !creator.AppendNode("data", NodeFlags(0), kDataSize))
        return false;
    for (uint64_t i = 0; i < kDataSize / kPieceSize; ++i)
    {
        const std::vector<uint8_t> piece = MakePiece(i);
        if (!creator.AppendData(piece.data(), piece.size()))
            return false;
    }
    return creator.Finalize(nullptr);
}

std::vector<uint8_t> ReadCreatedArchive()
{
    FileAccessor file;
    std::vector<uint8_t> bytes;
    uint64_t actual = 0;
    if (file.Open(kCreatedPath, kReadPermission, kNormalBehavior))
    {
        bytes.resize(size_t(file.Size()));
        if (!file.Read(0, bytes.size(), bytes.data(), &actual, kFileReadNoFlags) || actual != bytes.size())
            bytes.clear();
    }
    file.Close();
    GetFileSystem().Delete(kCreatedPath, false);
    return bytes;
}

std::vector<uint8_t> LayOutLzmaArchive()
{
    Header header;
    header.flags = kArchiveDirectoryInBlocksInfo | kArchiveDataAligned;
    BlocksInfo blocksInfo;
    DirectoryInfo directory;
    Node& node = directory.nodes.emplace_back();
    node.size = kDataSize;
    node.path.assign("data");
    std::vector<uint8_t> stored;
    for (uint64_t i = 0; i < kDataSize / kLzmaStreamSize; ++i)
    {
        const std::vector<uint8_t> stream = EncodeLzma(MakePiece(i));
        blocksInfo.blocks.push_back(StorageBlock{uint32_t(kLzmaStreamSize), uint32_t(stream.size()),
                                                 uint16_t(kBlockStreamed) | uint16_t(kCompressionLzma)});
        stored.insert(stored.end(), stream.begin(), stream.end());
    }
    const uint64_t section =
        16 + 4 + kStorageBlockRecordSize * blocksInfo.blocks.size() + 4 + kNodeRecordMinimumSize + node.path.size();
    header.compressedBlocksInfoSize = uint32_t(section);
    header.uncompressedBlocksInfoSize = uint32_t(section);
    const uint64_t dataOffset = GetDataOffset(header);
    header.size = dataOffset + stored.size();

    std::vector<uint8_t> bytes(size_t(header.size), 0);
    FileSystemEntry entry =
        MemoryFile::CreateFileSystemEntry(kMemFile, kReadWritePermission, bytes.data(), bytes.size(), false);
    FileAccessor file;
    const bool written = file.Open(entry, kReadWritePermission, kNormalBehavior) && WriteHeader(file, header) &&
                         file.Seek(VFS::FileOffset(GetHeaderSize(header)), kBeginning) &&
                         WriteBlocksInfo(file, blocksInfo) && WriteDirectoryInfo(file, directory);
    file.Close();
    if (!written)
        return {};
    memcpy(bytes.data() + dataOffset, stored.data(), stored.size());
    return bytes;
}

// The archive being measured and its blocks, as both the reader and the libraries see them.
struct BenchmarkArchive
{
    ~BenchmarkArchive()
    {
        if (reader != nullptr)
            reader->Release();
    }

    ArchiveKind kind;
    std::vector<uint8_t> bytes;
    ArchiveStorageReader* reader = nullptr;
    // Per block, with the totals last: its first uncompressed byte and its stored bytes in `bytes`.
    std::vector<uint64_t> starts;
    std::vector<uint64_t> storedStarts;
};

std::mutex g_ArchiveMutex;
std::unique_ptr<BenchmarkArchive> g_Archive;

// The archive of the kind; the one of another kind is released first, so that one is held at a time.
BenchmarkArchive* GetArchive(ArchiveKind kind)
{
    std::lock_guard<std::mutex> lock(g_ArchiveMutex);
    if (g_Archive != nullptr && g_Archive->kind == kind)
        return g_Archive.get();
    g_Archive.reset();
    std::unique_ptr<BenchmarkArchive> archive(new BenchmarkArchive);
    archive->kind = kind;
    if (kind == kLzmaStreams)
        archive->bytes = LayOutLzmaArchive();
    else if (CreateArchive(kind))
        archive->bytes = ReadCreatedArchive();
    FileSystemEntry entry = MemoryFile::CreateFileSystemEntry(kMemFile, kReadPermission, archive->bytes.data(),
                                                              archive->bytes.size(), false);
    archive->reader = OXLEN_NEW(ArchiveStorageReader, kMemFile)(kMemFile);
    if (archive->bytes.empty() || archive->reader->Initialize(entry, 0, false, true) != 0)
        return nullptr;
    const dynamic_array<uint64_t>& starts = archive->reader->GetUncompressedOffsets();
    const dynamic_array<uint64_t>& storedStarts = archive->reader->GetCompressedOffsets();
    for (size_t i = 0; i < starts.size(); ++i)
    {
        archive->starts.push_back(starts[i]);
        archive->storedStarts.push_back(archive->reader->GetDataStart() + storedStarts[i]);
    }
    g_Archive = std::move(archive);
    return g_Archive.get();
}

// The reader's work done with the library: the blocks a read touches, decoded whole into the
// destination when it takes all of them, else into a block of its own and copied.
class LibraryReader
{
public:
    explicit LibraryReader(const BenchmarkArchive& archive) : m_Archive(archive) { LzmaDec_Construct(&m_Decoder); }
    ~LibraryReader() { LzmaDec_Free(&m_Decoder, &g_SdkAllocator); }

    bool Read(uint64_t offset, uint64_t size, uint8_t* out)
    {
        if (m_Archive.kind == kRawStream)
        {
            memcpy(out, m_Archive.bytes.data() + m_Archive.storedStarts[0] + offset, size);
            return true;
        }
        const std::vector<uint64_t>& starts = m_Archive.starts;
        size_t block = size_t(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin()) - 1;
        for (uint64_t done = 0; done < size; ++block)
        {
            const uint64_t inBlock = offset + done - starts[block];
            const uint64_t count = std::min(size - done, starts[block + 1] - starts[block] - inBlock);
            if (!(m_Archive.kind == kLz4Chunks ? ReadLz4(block, inBlock, count, out + done)
                                               : ReadLzma(block, inBlock, count, out + done)))
                return false;
            done += count;
        }
        return true;
    }

private:
    bool ReadLz4(size_t block, uint64_t inBlock, uint64_t count, uint8_t* out)
    {
        const char* stored = reinterpret_cast<const char*>(m_Archive.bytes.data() + m_Archive.storedStarts[block]);
        const int storedSize = int(m_Archive.storedStarts[block + 1] - m_Archive.storedStarts[block]);
        const int blockSize = int(m_Archive.starts[block + 1] - m_Archive.starts[block]);
        if (inBlock == 0 && count == uint64_t(blockSize))
            return LZ4_decompress_safe(stored, reinterpret_cast<char*>(out), storedSize, blockSize) == blockSize;
        m_Block.resize(size_t(blockSize));
        if (LZ4_decompress_safe(stored, reinterpret_cast<char*>(m_Block.data()), storedSize, blockSize) != blockSize)
            return false;
        memcpy(out, m_Block.data() + inBlock, count);
        return true;
    }

    // One stream state that goes on where the last read ended and starts over otherwise.
    bool ReadLzma(size_t block, uint64_t inBlock, uint64_t count, uint8_t* out)
    {
        const uint8_t* stored = m_Archive.bytes.data() + m_Archive.storedStarts[block];
        if (block != m_StreamBlock || inBlock != m_Produced)
        {
            LzmaDec_Free(&m_Decoder, &g_SdkAllocator);
            LzmaDec_Construct(&m_Decoder);
            if (LzmaDec_Allocate(&m_Decoder, stored, LZMA_PROPS_SIZE, &g_SdkAllocator) != SZ_OK)
                return false;
            LzmaDec_Init(&m_Decoder);
            m_StreamBlock = block;
            m_Produced = 0;
            m_Consumed = LZMA_PROPS_SIZE;
        }
        m_Skipped.resize(kRandomPiece);
        while (m_Produced < inBlock)
        {
            if (!Decode(stored, block, m_Skipped.data(), std::min<uint64_t>(inBlock - m_Produced, m_Skipped.size())))
                return false;
        }
        return Decode(stored, block, out, count);
    }

    bool Decode(const uint8_t* stored, size_t block, uint8_t* out, uint64_t count)
    {
        const uint64_t storedSize = m_Archive.storedStarts[block + 1] - m_Archive.storedStarts[block];
        SizeT produced = count;
        SizeT consumed = storedSize - m_Consumed;
        ELzmaStatus status;
        if (LzmaDec_DecodeToBuf(&m_Decoder, out, &produced, stored + m_Consumed, &consumed, LZMA_FINISH_ANY, &status) !=
                SZ_OK ||
            produced != count)
            return false;
        m_Produced += produced;
        m_Consumed += consumed;
        return true;
    }

    const BenchmarkArchive& m_Archive;
    std::vector<uint8_t> m_Block;
    std::vector<uint8_t> m_Skipped;
    CLzmaDec m_Decoder;
    size_t m_StreamBlock = SIZE_MAX;
    uint64_t m_Produced = 0;
    uint64_t m_Consumed = 0;
};

// Argument 0: sequential reads through the thread's share, 1: random reads.
template <ArchiveKind kKind, bool kThroughReader>
void BM_Read(benchmark::State& state)
{
    BenchmarkArchive* archive = GetArchive(kKind);
    if (archive == nullptr)
    {
        state.SkipWithError("the archive could not be made");
        return;
    }
    const bool random = state.range(0) != 0;
    const uint64_t pieceSize = random ? kRandomPiece : kSequentialPiece;
    const uint64_t share = kDataSize / uint64_t(state.threads());
    const uint64_t shareStart = share * uint64_t(state.thread_index());
    std::mt19937_64 offsets(uint64_t(state.thread_index()) + 1);
    uint64_t position = shareStart;
    std::vector<uint8_t> out(pieceSize);
    LibraryReader library(*archive);
    bool ok = true;
    for (auto _ : state)
    {
        const uint64_t offset = random ? offsets() % (kDataSize - pieceSize) : position;
        position += pieceSize;
        if (position + pieceSize > shareStart + share)
            position = shareStart;
        if (kThroughReader)
        {
            uint64_t actual = 0;
            ok &=
                archive->reader->Read(offset, pieceSize, out.data(), &actual, kFileReadNoFlags) && actual == pieceSize;
        }
        else
        {
            ok &= library.Read(offset, pieceSize, out.data());
        }
        benchmark::DoNotOptimize(out.data());
    }
    if (!ok)
        state.SkipWithError("a read failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pieceSize));
}

#define ARCHIVE_BENCHMARK(kind, throughReader, name)                                                                   \
    BENCHMARK_TEMPLATE(BM_Read, kind, throughReader)                                                                   \
        ->Name(name)                                                                                                   \
        ->ArgName("random")                                                                                            \
        ->Arg(0)                                                                                                       \
        ->Arg(1)                                                                                                       \
        ->Threads(1)                                                                                                   \
        ->Threads(4)                                                                                                   \
        ->UseRealTime()                                                                                                \
        ->Apply(ThreadedRow)

ARCHIVE_BENCHMARK(kLz4Chunks, true, "Lz4Chunks/ArchiveStorageReader");
ARCHIVE_BENCHMARK(kLz4Chunks, false, "Lz4Chunks/LZ4_decompress_safe");
ARCHIVE_BENCHMARK(kRawStream, true, "RawStream/ArchiveStorageReader");
ARCHIVE_BENCHMARK(kRawStream, false, "RawStream/memcpy");
ARCHIVE_BENCHMARK(kLzmaStreams, true, "LzmaStreams/ArchiveStorageReader");
ARCHIVE_BENCHMARK(kLzmaStreams, false, "LzmaStreams/LzmaDec_DecodeToBuf");
} // namespace

int main(int argc, char** argv)
{
    MemoryManager::StaticInitialize();
    FileSystem::Start();
    GetFileSystem().MountMemoryFileSystem();
    if (!InitializeBenchmarks(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_Archive.reset();
    GetFileSystem().UnmountMemoryFileSystem();
    FileSystem::Shutdown();
    return 0;
}
