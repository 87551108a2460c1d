// The older formats, read and never written: "OxlenWeb" and "OxlenRaw" (one streamed block, LZMA
// or raw, whose uncompressed data begins with the directory) and "OxlenArchive" (version 5).
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageHeader.h"

#include "Runtime/Core/Compression/CompressionTypes.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageFields.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"

using namespace ArchiveStorageFields;

namespace ArchiveStorageHeader
{
namespace
{
// A level: its compressed and uncompressed end.
constexpr uint64_t kLevelRecordSize = 4 + 4;
// An older directory entry: the path's terminator, the offset and the size.
constexpr uint64_t kOlderNodeRecordMinimumSize = 1 + 4 + 4;
// "OxlenArchive": an uncompressed end per block, and per block plus one a stored position, a
// compression type and a streamed word.
constexpr uint64_t kArchiveEndRecordSize = 8;
constexpr uint64_t kArchivePositionRecordSize = 8 + 4 + 4;
constexpr uint32_t kArchiveVersion = 5;
// The archive flags an "OxlenArchive" is read with: its table holds the directory, its data is
// aligned.
constexpr uint32_t kArchiveReadFlags = kArchiveDirectoryInBlocksInfo | kArchiveDataAligned;

// Fields that are read and ignored: a hash, checksums, sizes nothing uses.
bool Skip(FileAccessor& file, uint64_t bytes)
{
    uint8_t ignored[32];
    return bytes <= sizeof(ignored) && ReadBytes(file, ignored, bytes);
}

// Files of the serialized-object kind have no extension or one of the asset extensions.
uint32_t OlderNodeFlags(core::string_ref path)
{
    const core::string_ref extension = GetPathNameExtension(path);
    const bool serialized = extension.empty() || extension == "assets" || extension == "sharedAssets";
    return serialized ? uint32_t(kNodeSerializedFile) : 0u;
}

// The difference of two values read from the file, which must not go back and must fit 32 bits.
bool Span(uint64_t from, uint64_t to, uint32_t& span)
{
    if (to < from || to - from > UINT32_MAX)
        return false;
    span = uint32_t(to - from);
    return true;
}

ReadResult ReadOxlenArchive(FileAccessor& file, Header& header, BlocksInfo& blocksInfo, DirectoryInfo& directory)
{
    uint64_t headerPosition = 0;
    if (!ReadU64(file, headerPosition) || headerPosition > uint64_t(INT64_MAX) ||
        !file.Seek(VFS::FileOffset(headerPosition), kBeginning) || !ReadU32(file, header.version))
        return kReadIncomplete;
    if (header.version != kArchiveVersion)
        return kReadInvalid;
    uint32_t directoryPosition = 0;
    if (!ReadString(file, header.compatibleVersion) || !ReadString(file, header.engineVersion) ||
        !Skip(file, 16 + 4 + 4) || !ReadU32(file, directoryPosition))
        return kReadIncomplete;
    uint32_t dataOffset = 0;
    if (headerPosition + directoryPosition > uint64_t(INT64_MAX) ||
        !file.Seek(VFS::FileOffset(headerPosition + directoryPosition), kBeginning) || !ReadU32(file, dataOffset))
        return kReadIncomplete;
    const ReadResult nodes = ReadNodes(file, directory);
    if (nodes != kReadOk)
        return nodes;

    uint32_t blockCount = 0;
    if (!ReadU32(file, blockCount))
        return kReadIncomplete;
    if (blockCount != 0)
    {
        // Also refuses the count of all ones, whose position table would be empty.
        if (!FitsRemaining(file, uint64_t(blockCount) + 1, kArchiveEndRecordSize + kArchivePositionRecordSize))
            return kReadInvalid;
        blocksInfo.blocks.resize_uninitialized(blockCount);
        uint64_t previousEnd = 0;
        if (!ReadU64(file, previousEnd))
            return kReadIncomplete;
        for (StorageBlock& block : blocksInfo.blocks)
        {
            uint64_t end = 0;
            if (!ReadU64(file, end))
                return kReadIncomplete;
            if (!Span(previousEnd, end, block.uncompressedSize))
                return kReadInvalid;
            previousEnd = end;
        }
        uint64_t previousPosition = 0;
        for (uint32_t i = 0; i <= blockCount; ++i)
        {
            uint64_t position = 0;
            uint32_t compression = 0;
            uint32_t streamed = 0;
            if (!ReadU64(file, position) || !ReadU32(file, compression) || !ReadU32(file, streamed))
                return kReadIncomplete;
            if (i < blockCount)
                blocksInfo.blocks[i].flags =
                    uint16_t((compression & kBlockCompressionMask) | ((streamed & 1) ? kBlockStreamed : 0));
            if (i > 0 && !Span(previousPosition, position, blocksInfo.blocks[i - 1].compressedSize))
                return kReadInvalid;
            previousPosition = position;
        }
    }
    header.compressedBlocksInfoSize = dataOffset;
    header.uncompressedBlocksInfoSize = dataOffset;
    header.flags = kArchiveReadFlags;
    return kReadOk;
}
} // namespace

ReadResult ReadHeaderAndBlocksInfo_OxlenWebAndOxlenRaw(FileAccessor& file, Header& header, BlocksInfo& blocksInfo)
{
    uint32_t levelsBeforeStreaming = 0;
    uint32_t levelCount = 0;
    if (!ReadU32(file, header.version) || !ReadString(file, header.compatibleVersion) ||
        !ReadString(file, header.engineVersion) || (header.version >= 4 && !Skip(file, 16 + 4)) || !Skip(file, 4) ||
        !ReadU32(file, header.uncompressedBlocksInfoSize) || !ReadU32(file, levelsBeforeStreaming) ||
        !ReadU32(file, levelCount) || levelsBeforeStreaming > levelCount)
        return kReadIncomplete;
    header.compressedBlocksInfoSize = header.uncompressedBlocksInfoSize;
    if (!FitsRemaining(file, levelCount, kLevelRecordSize))
        return kReadInvalid;
    uint32_t compressedEnd = 0;
    uint32_t uncompressedEnd = 0;
    for (uint32_t i = 0; i < levelCount; ++i)
    {
        if (!ReadU32(file, compressedEnd) || !ReadU32(file, uncompressedEnd))
            return kReadIncomplete;
    }
    uint32_t completeSize = 0;
    if ((header.version >= 2 && !ReadU32(file, completeSize)) || (header.version >= 3 && !Skip(file, 4)))
        return kReadIncomplete;
    header.size = completeSize;
    header.flags = 0;
    blocksInfo.blocks.clear();
    // The last level describes the one block.
    if (levelCount != 0)
    {
        const uint16_t compression = header.signature == kSignatureWeb ? kCompressionLzma : kCompressionNone;
        blocksInfo.blocks.push_back(
            StorageBlock{uncompressedEnd, compressedEnd, uint16_t(kBlockStreamed | compression)});
    }
    return kReadOk;
}

ReadResult ReadDirectoryInfo_OxlenWebAndOxlenRaw(FileAccessor& file, const Header&, DirectoryInfo& directory)
{
    uint32_t count = 0;
    if (!ReadU32(file, count))
        return kReadIncomplete;
    if (!FitsRemaining(file, count, kOlderNodeRecordMinimumSize))
        return kReadInvalid;
    directory.nodes.resize_initialized(count);
    for (Node& node : directory.nodes)
    {
        uint32_t offset = 0;
        uint32_t size = 0;
        if (!ReadString(file, node.path) || !ReadU32(file, offset) || !ReadU32(file, size))
            return kReadIncomplete;
        node.offset = offset;
        node.size = size;
        node.flags = OlderNodeFlags(node.path);
    }
    return kReadOk;
}

ReadResult ReadAll(FileAccessor& file, Header& header, BlocksInfo& blocksInfo, DirectoryInfo& directory)
{
    if (header.signature == kSignatureArchive)
        return ReadOxlenArchive(file, header, blocksInfo, directory);
    if (header.signature != kSignatureRaw)
        return kReadInvalid;
    const ReadResult result = ReadHeaderAndBlocksInfo_OxlenWebAndOxlenRaw(file, header, blocksInfo);
    if (result != kReadOk)
        return result;
    if (!file.Seek(VFS::FileOffset(GetDataOffset(header)), kBeginning))
        return kReadIncomplete;
    return ReadDirectoryInfo_OxlenWebAndOxlenRaw(file, header, directory);
}
} // namespace ArchiveStorageHeader
