// Opens arbitrary bytes as an archive container read through a script's stream: the bytes are the
// stream's, a managed class of the stand-in runtime (ScriptStreamTestSupport.h), and the archive
// reader sees them through the managed stream file, which refills its managed buffer by calls into
// the stream and serves seeks from it. The first byte picks the buffer size (64 bytes to 32 KiB,
// so that reads cross many refills); the rest is the stream. Promises checked: no read reports
// more than asked, and a range read twice (once sequentially, once after a seek elsewhere) gives
// the same bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Fuzz/FuzzSupport.h"
#include "Fuzz/ManagedFuzzWorld.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/Managed/ManagedStreamFile.h"
#include "Runtime/VirtualFileSystem/Managed/Tests/ScriptStreamTestSupport.h"

namespace
{
using fuzzing::Check;

constexpr uint32_t kMaxReadBlockSize = 16 << 20;
constexpr uint64_t kMaxRead = 256 << 10;
constexpr size_t kMaxNodesRead = 8;

bool HasOnlySmallBlocks(const ArchiveStorageReader& reader)
{
    const dynamic_array<ArchiveStorageHeader::StorageBlock>& blocks = reader.GetBlocksInfo().blocks;
    return std::all_of(blocks.begin(), blocks.end(),
                       [](const ArchiveStorageHeader::StorageBlock& block)
                       { return block.uncompressedSize <= kMaxReadBlockSize; });
}

bool ReadRange(ArchiveStorageReader& reader, uint64_t offset, uint64_t size, std::vector<uint8_t>& out)
{
    out.assign(size_t(size), 0);
    uint64_t actual = 0;
    const bool ok = reader.Read(offset, size, out.data(), &actual, kFileReadNoFlags);
    Check(actual <= size);
    return ok && actual == size;
}

void ReadArchive(ArchiveStorageReader& reader)
{
    std::vector<uint8_t> first;
    std::vector<uint8_t> again;
    const uint64_t size = std::min(reader.GetUncompressedSize(), kMaxRead);
    const bool whole = ReadRange(reader, 0, size, first);
    const dynamic_array<ArchiveStorageHeader::Node>& nodes = reader.GetDirectory().nodes;
    for (size_t i = 0; i < std::min(nodes.size(), kMaxNodesRead); ++i)
    {
        const uint64_t piece = std::min<uint64_t>(nodes[i].size, 4096);
        ReadRange(reader, nodes[i].offset + nodes[i].size - piece, piece, again);
    }
    // With two cached blocks most of a second read goes back to the stream, through seeks.
    if (whole && ReadRange(reader, 0, size, again))
        Check(fuzzing::SameBytes(first.data(), again.data(), size_t(size)));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::SilenceEngineLog();
    fuzzing::StartManagedWorld();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint32_t bufferSize = 64u << (data[0] % 10);
    ScriptStream stream(std::vector<uint8_t>(data + 1, data + size));
    FileSystemEntry entry =
        ManagedStreamFile::CreateFileSystemEntry(kMemFile, stream.Managed(), scripting_domain_get(), bufferSize);
    ArchiveStorageReader* reader = OXLEN_NEW(ArchiveStorageReader, kMemFile)(kMemFile, 2);
    if (reader->Initialize(entry, 0, false, false) == 0 && HasOnlySmallBlocks(*reader))
        ReadArchive(*reader);
    reader->Release();
    return 0;
}
