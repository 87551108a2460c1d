// Runs the archive format's read functions over arbitrary bytes held in a memory file: the
// signature, then by its kind the "OxlenFS" header with the blocks info and directory behind it,
// the older formats' header and directory, or their whole table ("ReadAll"); and the tables and
// both directory encodings read from the very first byte. Promises checked: whatever a read
// accepted writes back with the write functions and reads again as the same values.
#include <cstddef>
#include <cstdint>

#include "Fuzz/FuzzSupport.h"
#include "Fuzz/QuietInitialize.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageHeader.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/IFileAdapter.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFile.h"

namespace
{
using fuzzing::Check;
using namespace ArchiveStorageHeader;

// An empty memory file to write into and read back from.
class ScratchFile
{
public:
    ScratchFile()
    {
        MemoryFile* memory = OXLEN_NEW(MemoryFile, kMemFile)(kMemFile, nullptr, kReadWritePermission);
        FileSystemEntry entry = IFileAdapter::CreateFileSystemEntry(kMemFile, memory, true);
        Check(file.Open(entry, kReadWritePermission, kNormalBehavior));
    }

    FileAccessor file;
};

void CheckHeaderRoundTrip(const Header& header)
{
    ScratchFile scratch;
    Check(WriteHeader(scratch.file, header) && scratch.file.Seek(0, kBeginning));
    Header again;
    Check(ReadHeaderSignature(scratch.file, again) == 0 && ReadHeader(scratch.file, again) == kReadOk);
    Check(again.signature == header.signature && again.version == header.version &&
          again.compatibleVersion == header.compatibleVersion && again.engineVersion == header.engineVersion &&
          again.size == header.size && again.compressedBlocksInfoSize == header.compressedBlocksInfoSize &&
          again.uncompressedBlocksInfoSize == header.uncompressedBlocksInfoSize &&
          again.flags == (header.flags & ~uint32_t(kArchiveLegacyWebHeader)));
}

void CheckBlocksRoundTrip(const BlocksInfo& blocksInfo)
{
    ScratchFile scratch;
    Check(WriteBlocksInfo(scratch.file, blocksInfo) && scratch.file.Seek(0, kBeginning));
    BlocksInfo again;
    Check(ReadBlocksInfo(scratch.file, Header(), again) == kReadOk && again.blocks.size() == blocksInfo.blocks.size());
    Check(fuzzing::SameBytes(again.uncompressedDataHash.bytes, blocksInfo.uncompressedDataHash.bytes, 16));
    for (size_t i = 0; i < again.blocks.size(); ++i)
    {
        const StorageBlock& a = again.blocks[i];
        const StorageBlock& b = blocksInfo.blocks[i];
        Check(a.uncompressedSize == b.uncompressedSize && a.compressedSize == b.compressedSize && a.flags == b.flags);
    }
    CheckBlocks(blocksInfo);
}

void CheckDirectoryRoundTrip(const DirectoryInfo& directory)
{
    ScratchFile scratch;
    Check(WriteDirectoryInfo(scratch.file, directory) && scratch.file.Seek(0, kBeginning));
    DirectoryInfo again;
    Check(ReadNodes(scratch.file, again) == kReadOk && again.nodes.size() == directory.nodes.size());
    for (size_t i = 0; i < again.nodes.size(); ++i)
    {
        const Node& a = again.nodes[i];
        const Node& b = directory.nodes[i];
        Check(a.offset == b.offset && a.size == b.size && a.flags == b.flags && a.path == b.path);
    }
    CheckDirectory(directory, UINT64_MAX);
}

bool SeekTo(FileAccessor& file, uint64_t position)
{
    return position <= uint64_t(INT64_MAX) && file.Seek(VFS::FileOffset(position), kBeginning);
}

void ReadCurrentFormat(FileAccessor& file, Header& header)
{
    if (ReadHeader(file, header) != kReadOk)
        return;
    CheckHeaderRoundTrip(header);
    if ((header.flags & kArchiveBlocksInfoCompressionMask) != 0 || !SeekTo(file, GetBlocksInfoOffset(header)))
        return;
    BlocksInfo blocksInfo;
    DirectoryInfo directory;
    if (ReadBlocksInfo(file, header, blocksInfo) != kReadOk)
        return;
    CheckBlocksRoundTrip(blocksInfo);
    if (ReadDirectoryInfo(file, header, directory) == kReadOk)
        CheckDirectoryRoundTrip(directory);
}

void ReadOlderFormat(FileAccessor& file, Header& header)
{
    BlocksInfo blocksInfo;
    if (ReadHeaderAndBlocksInfo_OxlenWebAndOxlenRaw(file, header, blocksInfo) != kReadOk)
        return;
    CheckBlocksRoundTrip(blocksInfo);
    DirectoryInfo directory;
    if (SeekTo(file, GetDataOffset(header)) && ReadDirectoryInfo(file, header, directory) == kReadOk)
        CheckDirectoryRoundTrip(directory);
}

void ReadBySignature(FileAccessor& file)
{
    Header header;
    if (ReadHeaderSignature(file, header) != 0)
        return;
    if (CanReadAll(header))
    {
        BlocksInfo blocksInfo;
        DirectoryInfo directory;
        if (ReadAll(file, header, blocksInfo, directory) == kReadOk)
        {
            CheckBlocksRoundTrip(blocksInfo);
            CheckDirectoryRoundTrip(directory);
        }
    }
    else if (CanReadHeaderAndBlocksInfo(header))
        ReadOlderFormat(file, header);
    else
        ReadCurrentFormat(file, header);
}

// The tables and directories as if they started the file.
void ReadTablesFromTheStart(FileAccessor& file)
{
    BlocksInfo blocksInfo;
    if (file.Seek(0, kBeginning) && ReadBlocksInfo(file, Header(), blocksInfo) == kReadOk)
        CheckBlocksRoundTrip(blocksInfo);
    DirectoryInfo nodes;
    if (file.Seek(0, kBeginning) && ReadNodes(file, nodes) == kReadOk)
        CheckDirectoryRoundTrip(nodes);
    DirectoryInfo older;
    if (file.Seek(0, kBeginning) && ReadDirectoryInfo_OxlenWebAndOxlenRaw(file, Header(), older) == kReadOk)
        CheckDirectory(older, UINT64_MAX);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FileSystemEntry entry =
        MemoryFile::CreateFileSystemEntry(kMemFile, kReadPermission, const_cast<uint8_t*>(data), size, false);
    FileAccessor file;
    Check(file.Open(entry, kReadPermission, kNormalBehavior));
    const bool archive = IsArchiveFile(file);
    Header header;
    Check(file.Seek(0, kBeginning));
    Check(archive == (ReadHeaderSignature(file, header) == 0));
    Check(file.Seek(0, kBeginning));
    ReadBySignature(file);
    ReadTablesFromTheStart(file);
    return 0;
}
