#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageHeader.h"

#include "Runtime/Utilities/OxlenVersion.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageFields.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"

using namespace ArchiveStorageFields;

namespace ArchiveStorageHeader
{
namespace
{
// The numbers of a header: version, size, the two section sizes and the flags.
constexpr uint64_t kHeaderNumberBytes = 4 + 8 + 4 + 4 + 4;
// The signature the legacy web header was read from, terminator included.
constexpr uint64_t kLegacyWebSignatureBytes = sizeof(kSignatureWeb);
// The older formats' header, which holds their one block, follows their 9-byte signature.
constexpr uint64_t kOlderFormatBlocksInfoOffset = sizeof(kSignatureWeb);
static_assert(sizeof(kSignatureWeb) == sizeof(kSignatureRaw), "both older signatures take 9 bytes");

uint64_t RoundUpTo16(uint64_t value)
{
    return (value + 15) & ~uint64_t(15);
}

bool IsSignature(const Header& header, const char* signature)
{
    return header.signature == signature;
}
} // namespace

Header::Header()
    : signature(kSignature, kMemFile), version(kCurrentVersion), compatibleVersion("5.x.x", kMemFile),
      engineVersion(OxlenVersion::kCurrentVersion.ToString(), kMemFile), size(0), compressedBlocksInfoSize(0),
      uncompressedBlocksInfoSize(0), flags(0)
{
}

int ReadHeaderSignature(FileAccessor& file, Header& header)
{
    if (!ReadString(file, header.signature))
        return -1;
    if (IsSignature(header, kSignature))
        return 0;
    if (IsSignature(header, kSignatureArchive) || IsSignature(header, kSignatureRaw))
    {
        header.flags = (header.flags & ~0x7Fu) | kArchiveDirectoryInBlocksInfo;
        return 0;
    }
    if (IsSignature(header, kSignatureWeb))
    {
        uint32_t version = 0;
        if (PeekU32(file, version) && version == 6)
        {
            header.signature.assign(kSignature);
            header.flags |= kArchiveLegacyWebHeader;
        }
        header.flags &= ~0x7Fu;
        return 0;
    }
    return -1;
}

ReadResult ReadHeader(FileAccessor& file, Header& header)
{
    if (!IsSignature(header, kSignature))
        return kReadInvalid;
    if (!ReadU32(file, header.version))
        return kReadIncomplete;
    if (header.version > kCurrentVersion)
        return kReadInvalid;
    if (!ReadString(file, header.compatibleVersion) || !ReadString(file, header.engineVersion) ||
        !ReadU64(file, header.size) || !ReadU32(file, header.compressedBlocksInfoSize) ||
        !ReadU32(file, header.uncompressedBlocksInfoSize))
        return kReadIncomplete;
    if (header.compressedBlocksInfoSize > header.uncompressedBlocksInfoSize)
        return kReadInvalid;
    uint32_t flags = 0;
    if (!ReadU32(file, flags))
        return kReadIncomplete;
    // The legacy bit is the reader's own: it tells how the signature was written.
    header.flags = (flags & ~uint32_t(kArchiveLegacyWebHeader)) | (header.flags & kArchiveLegacyWebHeader);
    return kReadOk;
}

ReadResult ReadBlocksInfo(FileAccessor& file, const Header&, BlocksInfo& blocksInfo)
{
    uint32_t count = 0;
    if (!ReadBytes(file, blocksInfo.uncompressedDataHash.bytes, 16) || !ReadU32(file, count))
        return kReadIncomplete;
    if (!FitsRemaining(file, count, kStorageBlockRecordSize))
        return kReadInvalid;
    blocksInfo.blocks.resize_uninitialized(count);
    for (StorageBlock& block : blocksInfo.blocks)
    {
        if (!ReadU32(file, block.uncompressedSize) || !ReadU32(file, block.compressedSize) ||
            !ReadU16(file, block.flags))
            return kReadIncomplete;
    }
    return kReadOk;
}

ReadResult ReadDirectoryInfo(FileAccessor& file, const Header& header, DirectoryInfo& directory)
{
    if (CanReadHeaderAndBlocksInfo(header))
        return ReadDirectoryInfo_OxlenWebAndOxlenRaw(file, header, directory);
    if (IsSignature(header, kSignatureArchive))
        return kReadInvalid;
    return ReadNodes(file, directory);
}

ReadResult ReadNodes(FileAccessor& file, DirectoryInfo& directory)
{
    uint32_t count = 0;
    if (!ReadU32(file, count))
        return kReadIncomplete;
    if (!FitsRemaining(file, count, kNodeRecordMinimumSize))
        return kReadInvalid;
    directory.nodes.resize_initialized(count);
    for (Node& node : directory.nodes)
    {
        if (!ReadU64(file, node.offset) || !ReadU64(file, node.size) || !ReadU32(file, node.flags) ||
            !ReadString(file, node.path))
            return kReadIncomplete;
    }
    return kReadOk;
}

bool CanReadAll(const Header& header)
{
    return IsSignature(header, kSignatureArchive) || IsSignature(header, kSignatureRaw);
}

bool CanReadHeaderAndBlocksInfo(const Header& header)
{
    return IsSignature(header, kSignatureWeb) || IsSignature(header, kSignatureRaw);
}

uint64_t GetHeaderSize(const Header& header)
{
    const uint64_t signatureBytes =
        (header.flags & kArchiveLegacyWebHeader) ? kLegacyWebSignatureBytes : header.signature.size() + 1;
    const uint64_t size =
        signatureBytes + header.compatibleVersion.size() + 1 + header.engineVersion.size() + 1 + kHeaderNumberBytes;
    return header.version >= 7 ? RoundUpTo16(size) : size;
}

uint64_t GetBlocksInfoOffset(const Header& header)
{
    if (CanReadHeaderAndBlocksInfo(header))
        return kOlderFormatBlocksInfoOffset;
    if (header.flags & kArchiveBlocksInfoTrailing)
    {
        if (header.size == 0 || header.compressedBlocksInfoSize > header.size)
            return UINT64_MAX;
        return header.size - header.compressedBlocksInfoSize;
    }
    return GetHeaderSize(header);
}

uint64_t GetDataOffset(const Header& header)
{
    if (CanReadAll(header) || CanReadHeaderAndBlocksInfo(header))
        return header.compressedBlocksInfoSize;
    if (header.flags & kArchiveBlocksInfoTrailing)
        return GetHeaderSize(header);
    const uint64_t blocksInfo = header.compressedBlocksInfoSize;
    return GetHeaderSize(header) + ((header.flags & kArchiveDataAligned) ? RoundUpTo16(blocksInfo) : blocksInfo);
}

uint64_t GetSizeRequiredToParseHeaderAndBlocksInfo(const Header& header)
{
    if (CanReadHeaderAndBlocksInfo(header))
        return header.compressedBlocksInfoSize;
    if ((header.flags & kArchiveBlocksInfoTrailing) && header.size == 0)
        return 0;
    const uint64_t offset = GetBlocksInfoOffset(header);
    return offset == UINT64_MAX ? 0 : offset + header.compressedBlocksInfoSize;
}

bool WriteHeader(FileAccessor& file, const Header& header)
{
    return WriteString(file, header.signature) && WriteU32(file, header.version) &&
           WriteString(file, header.compatibleVersion) && WriteString(file, header.engineVersion) &&
           WriteU64(file, header.size) && WriteU32(file, header.compressedBlocksInfoSize) &&
           WriteU32(file, header.uncompressedBlocksInfoSize) && WriteU32(file, header.flags);
}

bool WriteBlocksInfo(FileAccessor& file, const BlocksInfo& blocksInfo)
{
    if (!WriteBytes(file, blocksInfo.uncompressedDataHash.bytes, 16) ||
        !WriteU32(file, uint32_t(blocksInfo.blocks.size())))
        return false;
    for (const StorageBlock& block : blocksInfo.blocks)
    {
        if (!WriteU32(file, block.uncompressedSize) || !WriteU32(file, block.compressedSize) ||
            !WriteU16(file, block.flags))
            return false;
    }
    return true;
}

bool WriteDirectoryInfo(FileAccessor& file, const DirectoryInfo& directory)
{
    if (!WriteU32(file, uint32_t(directory.nodes.size())))
        return false;
    for (const Node& node : directory.nodes)
    {
        if (!WriteU64(file, node.offset) || !WriteU64(file, node.size) || !WriteU32(file, node.flags) ||
            !WriteString(file, node.path))
            return false;
    }
    return true;
}

bool IsArchiveFile(FileAccessor& file)
{
    Header header;
    return ReadHeaderSignature(file, header) == 0;
}
} // namespace ArchiveStorageHeader
