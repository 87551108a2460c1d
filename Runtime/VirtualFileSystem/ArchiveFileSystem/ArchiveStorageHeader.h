#pragma once
// The archive container format: many files (nodes) laid end to end in one uncompressed data stream
// that is cut into storage blocks, each stored raw or compressed. The blocks info lists the blocks;
// the directory lists the nodes by their offsets into the uncompressed stream. The current format
// ("OxlenFS", versions 0 to 8, written as 8) is read and written here; the older "OxlenWeb",
// "OxlenRaw" and "OxlenArchive" are only read. Every integer is big-endian.
//
// Each function reads or writes at the accessor's position and leaves it just behind its
// structure. Nothing here logs: callers report. Counts are checked against the bytes the file
// still holds before anything is sized by them, strings must end with their terminator, and a
// failed read leaves the outputs partly filled.
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/Hash128.h"

class FileAccessor;

namespace ArchiveStorageHeader
{
inline constexpr char kSignature[] = "OxlenFS";
inline constexpr char kSignatureWeb[] = "OxlenWeb";
inline constexpr char kSignatureRaw[] = "OxlenRaw";
inline constexpr char kSignatureArchive[] = "OxlenArchive";
constexpr uint32_t kCurrentVersion = 8;

// The archive flags word.
enum ArchiveFlags : uint32_t
{
    kArchiveBlocksInfoCompressionMask = 0x3F,
    // The directory follows the block records inside the blocks info; without it the directory is
    // empty.
    kArchiveDirectoryInBlocksInfo = 0x40,
    // The blocks info is the last bytes of the archive; the data starts right after the header.
    kArchiveBlocksInfoTrailing = 0x80,
    // Set by the reader only: an "OxlenWeb" file with the "OxlenFS" layout (version 6).
    kArchiveLegacyWebHeader = 0x100,
    // The data starts at the next multiple of 16 after the blocks info.
    kArchiveDataAligned = 0x200,
};

enum BlockFlags : uint16_t
{
    kBlockCompressionMask = 0x3F,
    // One compressed stream, decoded from its start in windows instead of as a whole.
    kBlockStreamed = 0x40,
};

enum NodeFlags : uint32_t
{
    kNodeDirectory = 1,
    kNodeSerializedFile = 4,
};

enum ReadResult : int32_t
{
    kReadOk = 0,
    // A read fell short, a seek failed or a decompressed section has the wrong size.
    kReadIncomplete = 1,
    // Wrong signature, unsupported version, inconsistent sizes or an undecodable compression.
    kReadInvalid = -1,
};

// The parsed header, filled for every format.
struct Header
{
    // "OxlenFS", version 8, "5.x.x", the running engine's version, zero sizes and flags.
    Header();

    core::string signature;
    uint32_t version;
    core::string compatibleVersion;
    core::string engineVersion;
    // The whole archive, header included; 0 when unknown.
    uint64_t size;
    // For the older formats: the data offset.
    uint32_t compressedBlocksInfoSize;
    uint32_t uncompressedBlocksInfoSize;
    uint32_t flags;
};

struct StorageBlock
{
    uint32_t uncompressedSize;
    uint32_t compressedSize;
    uint16_t flags;
};
// On disk: the two sizes and the flags, 10 bytes.
constexpr uint64_t kStorageBlockRecordSize = 4 + 4 + 2;

struct BlocksInfo
{
    BlocksInfo() : blocks(kMemFile) {}

    // Opaque: written as zeros, never interpreted.
    Hash128 uncompressedDataHash;
    // In data order.
    dynamic_array<StorageBlock> blocks;
};

struct Node
{
    Node() : offset(0), size(0), flags(0), path(kMemFile) {}

    // Into the uncompressed data stream.
    uint64_t offset;
    uint64_t size;
    uint32_t flags;
    // Relative, '/'-separated.
    core::string path;
};
// On disk: offset, size, flags and the path's terminator, before the path's characters.
constexpr uint64_t kNodeRecordMinimumSize = 8 + 8 + 4 + 1;

struct DirectoryInfo
{
    DirectoryInfo() : nodes(kMemFile) {}

    dynamic_array<Node> nodes;
};

// Reads the signature and classifies it: 0 for one of the four, -1 otherwise. "OxlenWeb" followed by
// version 6 becomes "OxlenFS" with kArchiveLegacyWebHeader.
int ReadHeaderSignature(FileAccessor& file, Header& header);
// The "OxlenFS" fields after the signature. Versions above 8 and a compressed blocks info larger
// than its uncompressed size are invalid.
ReadResult ReadHeader(FileAccessor& file, Header& header);
// The hash, the block count and the block records.
ReadResult ReadBlocksInfo(FileAccessor& file, const Header& header, BlocksInfo& blocksInfo);
// The node count and the nodes; the older formats have their own encoding, "OxlenArchive" has none.
ReadResult ReadDirectoryInfo(FileAccessor& file, const Header& header, DirectoryInfo& directory);
// The node count and the nodes in the "OxlenFS" encoding, which "OxlenArchive" shares.
ReadResult ReadNodes(FileAccessor& file, DirectoryInfo& directory);
ReadResult ReadHeaderAndBlocksInfo_OxlenWebAndOxlenRaw(FileAccessor& file, Header& header, BlocksInfo& blocksInfo);
ReadResult ReadDirectoryInfo_OxlenWebAndOxlenRaw(FileAccessor& file, const Header& header, DirectoryInfo& directory);
// "OxlenArchive" and "OxlenRaw" in one go. Their positions are absolute, so the archive must start
// the file.
ReadResult ReadAll(FileAccessor& file, Header& header, BlocksInfo& blocksInfo, DirectoryInfo& directory);

// "OxlenArchive" and "OxlenRaw".
bool CanReadAll(const Header& header);
// "OxlenWeb" and "OxlenRaw".
bool CanReadHeaderAndBlocksInfo(const Header& header);

uint64_t GetHeaderSize(const Header& header);
// All ones when the blocks info cannot be found (trailing, with the archive size unknown).
uint64_t GetBlocksInfoOffset(const Header& header);
uint64_t GetDataOffset(const Header& header);
// The leading bytes needed before the header and the blocks info can be parsed; 0 when unknown.
uint64_t GetSizeRequiredToParseHeaderAndBlocksInfo(const Header& header);

// The "OxlenFS" encodings at the position (the header without its padding); false unless every
// byte was written.
bool WriteHeader(FileAccessor& file, const Header& header);
bool WriteBlocksInfo(FileAccessor& file, const BlocksInfo& blocksInfo);
bool WriteDirectoryInfo(FileAccessor& file, const DirectoryInfo& directory);

// Whether the file starts with one of the four signatures.
bool IsArchiveFile(FileAccessor& file);

// Raw-typed blocks must hold as many stored bytes as they give, or reads would take their
// neighbours' bytes.
ReadResult CheckBlocks(const BlocksInfo& blocksInfo);
// Every node lies inside the uncompressed data and has a relative path without ".." that no other
// node has.
ReadResult CheckDirectory(const DirectoryInfo& directory, uint64_t uncompressedDataSize);
} // namespace ArchiveStorageHeader
