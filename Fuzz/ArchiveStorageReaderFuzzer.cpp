// Opens arbitrary bytes as an archive container, a file held in memory as the reader's callers
// give it, and reads what the archive holds: every format the reader knows ("OxlenFS" with stored
// or compressed tables, the older "OxlenWeb", "OxlenRaw" and "OxlenArchive"), every block kind,
// whole blocks decoded in place (read flags 0) and pieces through the cache (flag 1), and the node
// files. Promises checked: a read reports no more than it was asked for, the two read paths give
// the same bytes where both read everything, and a node file never reads past its node.
//
// Archives with a block that claims more than 16 MB of decoded bytes are opened but not read: its
// fill allocates what the block claims, which would dominate a run.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Fuzz/FuzzSupport.h"
#include "Fuzz/QuietInitialize.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveReadFile.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFile.h"

namespace
{
using fuzzing::Check;
using namespace ArchiveStorageHeader;

constexpr uint32_t kMaxReadBlockSize = 16 << 20;
constexpr uint64_t kMaxStreamRead = 256 << 10;
constexpr uint64_t kMaxNodeRead = 64 << 10;
constexpr size_t kMaxNodesRead = 16;
constexpr FileReadFlags kThroughCache = FileReadFlags(1);

bool HasOnlySmallBlocks(const ArchiveStorageReader& reader)
{
    const dynamic_array<StorageBlock>& blocks = reader.GetBlocksInfo().blocks;
    return std::all_of(blocks.begin(), blocks.end(),
                       [](const StorageBlock& block) { return block.uncompressedSize <= kMaxReadBlockSize; });
}

// The range read both ways; true when the first read everything.
bool ReadBothWays(ArchiveStorageReader& reader, uint64_t offset, uint64_t size)
{
    std::vector<uint8_t> whole(static_cast<size_t>(size));
    std::vector<uint8_t> cached(static_cast<size_t>(size));
    uint64_t wholeRead = 0;
    uint64_t cachedRead = 0;
    const bool wholeOk = reader.Read(offset, size, whole.data(), &wholeRead, kFileReadNoFlags);
    const bool cachedOk = reader.Read(offset, size, cached.data(), &cachedRead, kThroughCache);
    Check(wholeRead <= size && cachedRead <= size);
    if (wholeOk && cachedOk && wholeRead == size && cachedRead == size)
        Check(fuzzing::SameBytes(whole.data(), cached.data(), size_t(size)));
    return wholeOk && wholeRead == size;
}

void ReadNodeFile(ArchiveStorageReader& reader, const Node& node)
{
    ArchiveReadFile file(reader, node);
    uint8_t buffer[512];
    const uint64_t tail = std::min<uint64_t>(node.size, sizeof(buffer) / 2);
    uint64_t actual = 0;
    // A read that reaches past the node is cut at its end.
    if (file.Seek(VFS::FileOffset(tail), kEnding) && file.Read(sizeof(buffer), buffer, actual, kFileReadNoFlags))
        Check(actual <= tail);
    Check(!file.Seek(VFS::FileOffset(node.size), kBeginning));
    Check(!file.Read(node.size + 1, 1, buffer, actual, kFileReadNoFlags) && actual == 0);
}

void ReadArchive(ArchiveStorageReader& reader)
{
    // The older web format finds its directory in the first data read.
    ReadBothWays(reader, 0, std::min(reader.GetUncompressedSize(), kMaxStreamRead));
    const dynamic_array<Node>& nodes = reader.GetDirectory().nodes;
    for (size_t i = 0; i < std::min(nodes.size(), kMaxNodesRead); ++i)
    {
        const Node& node = nodes[i];
        const uint64_t piece = std::min(node.size, kMaxNodeRead);
        ReadBothWays(reader, node.offset, piece);
        ReadBothWays(reader, node.offset + node.size - piece, piece);
        ReadNodeFile(reader, node);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FileSystemEntry entry =
        MemoryFile::CreateFileSystemEntry(kMemFile, kReadPermission, const_cast<uint8_t*>(data), size, false);
    ArchiveStorageReader* reader = OXLEN_NEW(ArchiveStorageReader, kMemFile)(kMemFile);
    if (reader->Initialize(entry, 0, false, false) == 0 && HasOnlySmallBlocks(*reader))
        ReadArchive(*reader);
    reader->Release();
    return 0;
}
