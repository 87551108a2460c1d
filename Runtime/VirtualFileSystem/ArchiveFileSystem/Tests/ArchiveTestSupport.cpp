#include "Runtime/VirtualFileSystem/ArchiveFileSystem/Tests/ArchiveTestSupport.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <random>

#include <gtest/gtest.h>
#include <lz4.h>
#include <lz4hc.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/Compression/CompressionTypes.h"
#include "Runtime/Core/Compression/Tests/CompressionTestSupport.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/OxlenVersion.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageCreator.h"
#include "Runtime/VirtualFileSystem/IFileAdapter.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFile.h"

namespace
{
std::vector<uint8_t> CompressLz4(const uint8_t* data, size_t size, bool high)
{
    std::vector<uint8_t> out(static_cast<size_t>(LZ4_compressBound(int(size))));
    const int written = high ? LZ4_compress_HC(reinterpret_cast<const char*>(data), reinterpret_cast<char*>(out.data()),
                                               int(size), int(out.size()), 9)
                             : LZ4_compress_default(reinterpret_cast<const char*>(data),
                                                    reinterpret_cast<char*>(out.data()), int(size), int(out.size()));
    EXPECT_GT(written, 0);
    out.resize(size_t(std::max(written, 0)));
    return out;
}

std::vector<uint8_t> Compress(uint32_t type, const uint8_t* data, size_t size)
{
    if (type == kCompressionLzma)
        return EncodeLzmaBlock(std::vector<uint8_t>(data, data + size), false);
    return CompressLz4(data, size, type == kCompressionLz4HC);
}

struct RandomReads
{
    ArchiveStorageReader* reader;
    const std::vector<uint8_t>* expected;
    std::atomic<int> mismatches{0};
    std::atomic<uint32_t> seed{0};
};

void* ReadRandomRanges(void* data)
{
    RandomReads& work = *static_cast<RandomReads*>(data);
    std::mt19937 random(work.seed.fetch_add(1) * 7919u + 1u);
    const size_t total = work.expected->size();
    std::vector<uint8_t> buffer;
    for (int i = 0; i < 150; ++i)
    {
        const size_t offset = random() % total;
        const size_t size = 1 + random() % std::min<size_t>(total - offset, 150000);
        buffer.assign(size, 0);
        uint64_t actual = 0;
        if (!work.reader->Read(offset, size, buffer.data(), &actual, FileReadFlags(random() % 2)) || actual != size ||
            memcmp(buffer.data(), work.expected->data() + offset, size) != 0)
            work.mismatches.fetch_add(1);
    }
    return nullptr;
}

// The directory at the start of an older archive's data: a count, then per node its path, offset
// and size.
std::vector<uint8_t> OlderDirectoryAndFiles(const std::vector<TestFile>& files)
{
    size_t directorySize = 4;
    for (const TestFile& file : files)
        directorySize += file.path.size() + 1 + 8;
    ArchiveBytes bytes;
    bytes.U32(uint32_t(files.size()));
    size_t offset = directorySize;
    for (const TestFile& file : files)
    {
        bytes.String(file.path).U32(uint32_t(offset)).U32(uint32_t(file.data.size()));
        offset += file.data.size();
    }
    for (const TestFile& file : files)
        bytes.Bytes(file.data);
    return bytes.bytes;
}

ArchiveBytes OlderHeader(const char* signature, uint32_t version, uint32_t headerSize, uint32_t storedSize,
                         uint32_t uncompressedSize)
{
    ArchiveBytes header;
    header.String(signature).U32(version).String("5.x.x").String("2.6.1");
    if (version >= 4)
        header.Zeros(16).U32(0);
    header.U32(0).U32(headerSize).U32(1).U32(1).U32(storedSize).U32(uncompressedSize);
    if (version >= 2)
        header.U32(headerSize + storedSize);
    if (version >= 3)
        header.U32(0);
    return header;
}
} // namespace

const std::vector<std::string> kOlderArchivePaths = {"level0", "shared.assets", "x.sharedAssets", "data.resource",
                                                     "Upper.Assets"};

ArchiveBytes& ArchiveBytes::U8(uint8_t value)
{
    bytes.push_back(value);
    return *this;
}

ArchiveBytes& ArchiveBytes::U16(uint16_t value)
{
    return U8(uint8_t(value >> 8)).U8(uint8_t(value));
}

ArchiveBytes& ArchiveBytes::U32(uint32_t value)
{
    return U16(uint16_t(value >> 16)).U16(uint16_t(value));
}

ArchiveBytes& ArchiveBytes::U64(uint64_t value)
{
    return U32(uint32_t(value >> 32)).U32(uint32_t(value));
}

ArchiveBytes& ArchiveBytes::String(const std::string& value)
{
    bytes.insert(bytes.end(), value.begin(), value.end());
    return U8(0);
}

ArchiveBytes& ArchiveBytes::Bytes(const std::vector<uint8_t>& value)
{
    bytes.insert(bytes.end(), value.begin(), value.end());
    return *this;
}

ArchiveBytes& ArchiveBytes::Zeros(size_t count)
{
    bytes.insert(bytes.end(), count, 0);
    return *this;
}

ArchiveBytes& ArchiveBytes::PadTo(size_t multiple)
{
    return Zeros((multiple - bytes.size() % multiple) % multiple);
}

std::vector<uint8_t> TestArchive::SerializeBlocksInfo(uint32_t& uncompressedSize) const
{
    ArchiveBytes info;
    info.Zeros(16).U32(blockCountOverride >= 0 ? uint32_t(blockCountOverride) : uint32_t(blocks.size()));
    for (const TestBlock& block : blocks)
        info.U32(block.uncompressedSize).U32(block.compressedSize).U16(block.flags);
    if (directoryInBlocksInfo)
    {
        info.U32(nodeCountOverride >= 0 ? uint32_t(nodeCountOverride) : uint32_t(nodes.size()));
        for (const TestNode& node : nodes)
            info.U64(node.offset).U64(node.size).U32(node.flags).String(node.path);
    }
    uncompressedSize = uncompressedBlocksInfoSizeOverride >= 0 ? uint32_t(uncompressedBlocksInfoSizeOverride)
                                                               : uint32_t(info.bytes.size());
    if (blocksInfoCompression == kCompressionNone)
        return info.bytes;
    return Compress(blocksInfoCompression, info.bytes.data(), info.bytes.size());
}

std::vector<uint8_t> TestArchive::Serialize() const
{
    uint32_t uncompressedInfoSize = 0;
    const std::vector<uint8_t> info = SerializeBlocksInfo(uncompressedInfoSize);
    const std::string engine = engineVersion.empty() ? OxlenVersion::kCurrentVersion.ToString().c_str() : engineVersion;
    const uint32_t flags =
        blocksInfoCompression | (directoryInBlocksInfo ? 0x40u : 0u) | (blocksInfoLast ? 0x80u : 0x200u);

    ArchiveBytes header;
    header.String(signature).U32(version).String(compatibleVersion).String(engine);
    // The size, the two section sizes and the flags follow; from version 7 the header fills whole
    // multiples of 16.
    const size_t fields = header.bytes.size() + 8 + 4 + 4 + 4;
    const size_t headerSize = version >= 7 ? (fields + 15) / 16 * 16 : fields;
    const size_t infoSpan = blocksInfoLast ? info.size() : (info.size() + 15) / 16 * 16;
    const uint64_t total = headerSize + infoSpan + storedData.size();

    const uint64_t size = blocksInfoLast ? headerSize + storedData.size() + info.size() : total;
    header.U64(sizeOverride >= 0 ? uint64_t(sizeOverride) : size)
        .U32(uint32_t(info.size()))
        .U32(uncompressedInfoSize)
        .U32(flags)
        .Zeros(headerSize - header.bytes.size());
    if (blocksInfoLast)
        return header.Bytes(storedData).Bytes(info).bytes;
    header.Bytes(info).Zeros(infoSpan - info.size());
    return header.Bytes(storedData).bytes;
}

OlderArchive MakeOlderArchive(bool web, uint32_t version)
{
    std::vector<TestFile> files = MakeTestFiles({2000, 10, 70000, 1, 500}, 50);
    for (size_t i = 0; i < files.size(); ++i)
        files[i].path = kOlderArchivePaths[i];
    OlderArchive archive;
    archive.uncompressed = OlderDirectoryAndFiles(files);
    std::vector<uint8_t> stored = archive.uncompressed;
    if (web)
    {
        stored = EncodeLzmaBlock(archive.uncompressed, false);
        stored.insert(stored.begin() + 5, 8, 0xEE);
    }
    const char* signature = web ? "OxlenWeb" : "OxlenRaw";
    const uint32_t storedSize = uint32_t(stored.size());
    const uint32_t uncompressedSize = uint32_t(archive.uncompressed.size());
    const size_t headerSize = OlderHeader(signature, version, 0, storedSize, uncompressedSize).bytes.size();
    archive.bytes =
        OlderHeader(signature, version, uint32_t(headerSize), storedSize, uncompressedSize).Bytes(stored).bytes;
    return archive;
}

TestFile TextTestFile(const std::string& path, const std::string& content)
{
    return TestFile{path, std::vector<uint8_t>(content.begin(), content.end())};
}

std::vector<std::vector<uint8_t>> MakeArchivesToDamage(const std::vector<TestFile>& files)
{
    std::vector<std::vector<uint8_t>> archives;
    for (TestBlockKind kind :
         {TestBlockKind::Raw, TestBlockKind::Lz4Chunks, TestBlockKind::Lz4HCChunks, TestBlockKind::LzmaStreams})
    {
        TestArchive archive = MakeTestArchive(files, kind, 512);
        archives.push_back(archive.Serialize());
        archive.blocksInfoLast = true;
        archive.blocksInfoCompression = kCompressionLz4;
        archives.push_back(archive.Serialize());
    }
    return archives;
}

std::vector<uint8_t> DamagedCopy(const std::vector<uint8_t>& bytes, int round, std::mt19937& random)
{
    std::vector<uint8_t> damaged = bytes;
    if (round % 5 == 0)
        damaged.resize(random() % damaged.size());
    else
        for (uint32_t flips = 1 + random() % 4; flips-- > 0;)
            damaged[random() % damaged.size()] ^= uint8_t(1u << (random() % 8));
    return damaged;
}

std::vector<uint8_t> ConcatenatedData(const std::vector<TestFile>& files)
{
    std::vector<uint8_t> data;
    for (const TestFile& file : files)
        data.insert(data.end(), file.data.begin(), file.data.end());
    return data;
}

std::vector<TestFile> MakeTestFiles(const std::vector<size_t>& sizes, uint32_t seed)
{
    std::vector<TestFile> files;
    for (size_t i = 0; i < sizes.size(); ++i)
        files.push_back({"folder/file" + std::to_string(i) + ".bin", MakeTestData(sizes[i], seed + uint32_t(i))});
    return files;
}

TestArchive MakeTestArchive(const std::vector<TestFile>& files, TestBlockKind kind, uint32_t blockSize)
{
    TestArchive archive;
    uint64_t offset = 0;
    for (const TestFile& file : files)
    {
        archive.nodes.push_back({offset, file.data.size(), 0, file.path});
        offset += file.data.size();
    }
    const std::vector<uint8_t> data = ConcatenatedData(files);
    for (size_t at = 0; at < data.size(); at += blockSize)
    {
        const size_t size = std::min<size_t>(blockSize, data.size() - at);
        const uint8_t* chunk = data.data() + at;
        std::vector<uint8_t> stored(chunk, chunk + size);
        uint16_t flags = kCompressionNone;
        if (kind == TestBlockKind::LzmaStreams)
        {
            stored = Compress(kCompressionLzma, chunk, size);
            flags = uint16_t(kCompressionLzma) | uint16_t(ArchiveStorageHeader::kBlockStreamed);
        }
        else if (kind != TestBlockKind::Raw)
        {
            const uint16_t type = kind == TestBlockKind::Lz4Chunks ? kCompressionLz4 : kCompressionLz4HC;
            std::vector<uint8_t> compressed = Compress(type, chunk, size);
            // A chunk that does not shrink is stored raw.
            if (compressed.size() < size)
            {
                stored = std::move(compressed);
                flags = type;
            }
        }
        archive.blocks.push_back({uint32_t(size), uint32_t(stored.size()), flags});
        archive.storedData.insert(archive.storedData.end(), stored.begin(), stored.end());
    }
    return archive;
}

ArchiveReaderHandle OpenArchiveBuffer(const std::vector<uint8_t>& bytes, int& result, uint32_t maxCachedBlocks,
                                      bool logErrors)
{
    void* copy = OXLEN_MALLOC(kMemFile, std::max<size_t>(bytes.size(), 1));
    if (!bytes.empty())
        memcpy(copy, bytes.data(), bytes.size());
    FileSystemEntry entry = MemoryFile::CreateFileSystemEntry(kMemFile, kReadPermission, copy, bytes.size(), true);
    ArchiveReaderHandle reader(OXLEN_NEW(ArchiveStorageReader, kMemFile)(kMemFile, maxCachedBlocks));
    result = reader->Initialize(entry, 0, false, logErrors);
    return reader;
}

ArchiveReaderHandle OpenMountableArchive(const std::vector<TestFile>& files, const char* prefix)
{
    int result = -1;
    ArchiveReaderHandle reader =
        OpenArchiveBuffer(MakeTestArchive(files, TestBlockKind::Lz4Chunks, 64).Serialize(), result);
    EXPECT_EQ(result, 0);
    reader->SetMountPrefix(prefix);
    return reader;
}

std::vector<uint8_t> ReadAllData(ArchiveStorageReader& reader, FileReadFlags flags)
{
    std::vector<uint8_t> data(size_t(reader.GetUncompressedSize()));
    uint64_t actual = 0;
    if (!reader.Read(0, data.size(), data.data(), &actual, flags) || actual != data.size())
        return {};
    return data;
}

void WriteBinaryFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

ArchiveBufferFile::ArchiveBufferFile(std::vector<uint8_t>& bytes)
{
    FileSystemEntry entry =
        MemoryFile::CreateFileSystemEntry(kMemFile, kReadPermission, bytes.data(), bytes.size(), false);
    EXPECT_TRUE(file.Open(entry, kReadPermission, kNormalBehavior));
}

ArchiveScratchFile::ArchiveScratchFile()
{
    MemoryFile* memory = OXLEN_NEW(MemoryFile, kMemFile)(kMemFile, nullptr, kReadWritePermission);
    FileSystemEntry entry = IFileAdapter::CreateFileSystemEntry(kMemFile, memory, true);
    EXPECT_TRUE(file.Open(entry, kReadWritePermission, kNormalBehavior));
}

std::vector<uint8_t> ArchiveScratchFile::Contents()
{
    std::vector<uint8_t> bytes(size_t(file.Size()));
    uint64_t actual = 0;
    EXPECT_TRUE(file.Read(0, bytes.size(), bytes.data(), &actual, kFileReadNoFlags));
    return bytes;
}

bool WriteCreatedArchive(const std::string& path, const std::vector<TestFile>& files, const CreatedBlocks& blocks,
                         bool blocksInfoFirst, uint32_t* crc)
{
    ArchiveStorageCreator creator;
    if (!creator.Initialize(core::string(path.c_str()), blocksInfoFirst, false, crc != nullptr ? 1 : 0))
        return false;
    const bool begun = blocks.streamed ? creator.BeginStreamBlock(blocks.type, kCompressionLevelNormal)
                                       : creator.BeginBlock(blocks.type, kCompressionLevelNormal, blocks.chunkSize);
    if (!begun)
        return false;
    for (const TestFile& file : files)
    {
        if (!creator.AppendNode(core::string(file.path.c_str()), ArchiveStorageHeader::NodeFlags(0),
                                file.data.size()) ||
            !creator.AppendData(file.data.data(), file.data.size()))
            return false;
    }
    return creator.Finalize(crc);
}

std::vector<uint8_t> ReadVirtualFile(const std::string& path)
{
    FileAccessor file;
    if (!file.Open(path.c_str(), kReadPermission, kNormalBehavior))
        return {};
    std::vector<uint8_t> bytes(size_t(file.Size()));
    uint64_t actual = 0;
    EXPECT_TRUE(file.Read(0, bytes.size(), bytes.data(), &actual, kFileReadNoFlags));
    bytes.resize(size_t(actual));
    return bytes;
}

int CountMismatchingRandomReads(ArchiveStorageReader& reader, const std::vector<uint8_t>& expected, int threadCount)
{
    RandomReads work;
    work.reader = &reader;
    work.expected = &expected;
    std::vector<Thread> threads(static_cast<size_t>(threadCount));
    for (Thread& thread : threads)
        EXPECT_TRUE(thread.Run(&ReadRandomRanges, &work, 0));
    for (Thread& thread : threads)
        thread.WaitForExit(false);
    return work.mismatches.load();
}
