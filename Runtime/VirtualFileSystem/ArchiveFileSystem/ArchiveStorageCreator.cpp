#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageCreator.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/Compression/CompressorFactory.h"
#include "Runtime/Core/Compression/ICompressor.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageFields.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFile.h"

using namespace ArchiveStorageHeader;

namespace
{
// Streamed data from files is read, and stored, in pieces of this size.
constexpr size_t kStreamPieceSize = 131072;
// The temporary data of the blocks-info-first layout is copied in pieces of this size.
constexpr size_t kCopyPieceSize = 32768;
constexpr uint32_t kDirectorySectionFlags = kArchiveDirectoryInBlocksInfo;
constexpr uint32_t kSectionFlagsMask = kArchiveBlocksInfoCompressionMask | kArchiveDirectoryInBlocksInfo;

uint64_t RoundUpTo16(uint64_t value)
{
    return (value + 15) & ~uint64_t(15);
}

// The uncompressed blocks info with the directory.
uint64_t SectionSize(const BlocksInfo& blocksInfo, const DirectoryInfo& directory)
{
    uint64_t size = 16 + 4 + kStorageBlockRecordSize * blocksInfo.blocks.size() + 4;
    for (const Node& node : directory.nodes)
        size += kNodeRecordMinimumSize + node.path.size();
    return size;
}
} // namespace

ArchiveStorageCreator::ArchiveStorageCreator()
    : m_Path(kMemFile), m_NodeIndexByPath(IndexMap<core::string>::allocator_type(kMemFile)),
      m_NodeIndexByRange(IndexMap<std::pair<uint64_t, uint64_t>>::allocator_type(kMemFile)), m_TotalUncompressed(0),
      m_TotalStored(0), m_Crc(0), m_CrcRequested(0), m_CrcComputed(false), m_CompressionLevel(kCompressionLevelMaximum),
      m_ChunkSize(0), m_Compressor(nullptr), m_Pending(kMemFile), m_Compressed(kMemFile), m_BlockUncompressed(0),
      m_BlockStored(0), m_BlockFlags(0), m_BlockBegun(false)
{
}

ArchiveStorageCreator::~ArchiveStorageCreator()
{
    if (m_Compressor != nullptr)
        OXLEN_DELETE(m_Compressor, kMemFile);
}

bool ArchiveStorageCreator::Initialize(const core::string& path, bool blocksInfoFirst, bool zeroEngineVersion,
                                       uint32_t crcRequested)
{
    m_Path = path;
    m_NodeIndexByPath.clear();
    m_NodeIndexByRange.clear();
    m_BlocksInfo = BlocksInfo();
    m_Directory.nodes.clear();
    m_TotalUncompressed = 0;
    m_TotalStored = 0;
    m_Pending.clear();
    m_BlockBegun = false;

    m_Header = Header();
    m_Header.flags = blocksInfoFirst ? uint32_t(kArchiveDataAligned) : uint32_t(kArchiveBlocksInfoTrailing);
    if (zeroEngineVersion)
        m_Header.engineVersion.assign("0.0.0");

    m_CrcRequested = crcRequested;
    m_CrcComputed = crcRequested != 0 || blocksInfoFirst;
    m_Crc = m_CrcComputed ? CRCBegin() : 0;

    core::string outputPath(path, kMemTempAlloc);
    if (blocksInfoFirst)
        outputPath.append(".tmp");
    if (!m_Output.Open(outputPath.c_str(), kWritePermission, kNormalBehavior))
    {
        ErrorStringMsg("Unable to open archive file for writing: '%s', error: %d", outputPath.c_str(),
                       int(m_Output.LastError()));
        return false;
    }
    return blocksInfoFirst || ReserveHeader();
}

bool ArchiveStorageCreator::ReserveHeader()
{
    const uint64_t headerSize = GetHeaderSize(m_Header);
    if (!m_Output.SetLength(headerSize) || !m_Output.Seek(VFS::FileOffset(headerSize), kBeginning))
    {
        ErrorStringMsg("Unable to reserve header in the archive file: '%s'", m_Path.c_str());
        return false;
    }
    return true;
}

bool ArchiveStorageCreator::LogBeginBlockMissing() const
{
    ErrorStringMsg("BeginBlock must be called before adding any data to the archive '%s'!", m_Path.c_str());
    return false;
}

bool ArchiveStorageCreator::BeginBlock(CompressionType type, CompressionLevel level, uint32_t chunkSize)
{
    if (chunkSize == 0)
    {
        ErrorStringMsg("Chunk size must not be 0 in the archive '%s'", m_Path.c_str());
        return false;
    }
    return BeginBlock(false, type, level, chunkSize);
}

bool ArchiveStorageCreator::BeginStreamBlock(CompressionType type, CompressionLevel level)
{
    if (type != kCompressionNone)
    {
        ErrorStringMsg("Streamed blocks of compression type %d cannot be written to the archive '%s'", int(type),
                       m_Path.c_str());
        return false;
    }
    return BeginBlock(true, type, level, UINT64_MAX);
}

bool ArchiveStorageCreator::BeginBlock(bool streamed, CompressionType type, CompressionLevel level, uint64_t chunkSize)
{
    if (m_BlockBegun && !StoreCurrentBlock(true))
        return false;
    m_BlockBegun = false;
    m_ChunkSize = chunkSize;
    m_CompressionLevel = level;
    if (m_Compressor != nullptr && m_Compressor->GetType() != type)
    {
        OXLEN_DELETE(m_Compressor, kMemFile);
        m_Compressor = nullptr;
    }
    // The factory reports a type it cannot compress.
    if (type != kCompressionNone && m_Compressor == nullptr)
        m_Compressor = CreateCompressor(type, kMemFile);
    if (type != kCompressionNone && m_Compressor == nullptr)
        return false;
    m_BlockUncompressed = 0;
    m_BlockStored = 0;
    m_BlockFlags = uint16_t((streamed ? kBlockStreamed : 0) | (uint32_t(type) & kBlockCompressionMask));
    m_BlockBegun = true;
    return true;
}

bool ArchiveStorageCreator::AppendRawNode(const core::string& path, NodeFlags flags, uint64_t offset, uint64_t size)
{
    if (m_NodeIndexByPath.find(path) != m_NodeIndexByPath.end())
    {
        ErrorStringMsg("Node '%s' already exists in the archive", path.c_str());
        return false;
    }
    // A range that runs past 2^64 ends there: the reader refuses it when the directory is written.
    const uint64_t end = size > UINT64_MAX - offset ? UINT64_MAX : offset + size;
    auto before = m_NodeIndexByRange.lower_bound(std::make_pair(end, uint64_t(0)));
    if (before != m_NodeIndexByRange.begin() && offset < (--before)->first.second)
    {
        ErrorStringMsg("Node '%s' overlaps with existing node '%s' in the archive", path.c_str(),
                       m_Directory.nodes[before->second].path.c_str());
        return false;
    }
    const uint32_t index = uint32_t(m_Directory.nodes.size());
    Node& node = m_Directory.nodes.emplace_back();
    node.offset = offset;
    node.size = size;
    node.flags = flags;
    node.path = path;
    m_NodeIndexByPath.emplace(path, index);
    m_NodeIndexByRange.emplace(std::make_pair(offset, end), index);
    return true;
}

bool ArchiveStorageCreator::AppendNode(const core::string& path, NodeFlags flags, uint64_t size)
{
    uint64_t offset = 0;
    if (m_BlockBegun && IsStreamed())
        offset = m_TotalUncompressed;
    else if (!m_Directory.nodes.empty())
        offset = m_Directory.nodes.back().offset + m_Directory.nodes.back().size;
    return AppendRawNode(path, flags, offset, size);
}

bool ArchiveStorageCreator::AppendData(const void* data, size_t size)
{
    if (!m_BlockBegun)
        return LogBeginBlockMissing();
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (IsStreamed())
        return StreamData(bytes, size);
    while (size > 0)
    {
        // Whole chunks of the caller's data are compressed where they are.
        if (m_Pending.empty() && size >= m_ChunkSize)
        {
            if (!StoreChunk(bytes, size_t(m_ChunkSize)))
                return false;
            bytes += m_ChunkSize;
            size -= size_t(m_ChunkSize);
            continue;
        }
        const size_t count = std::min(size, size_t(m_ChunkSize - m_Pending.size()));
        const size_t start = m_Pending.size();
        m_Pending.resize_uninitialized(start + count, kResizePolicyDouble);
        memcpy(m_Pending.data() + start, bytes, count);
        bytes += count;
        size -= count;
        if (m_Pending.size() == m_ChunkSize && !StoreCurrentBlock(false))
            return false;
    }
    return true;
}

bool ArchiveStorageCreator::AppendDataFromFile(const core::string& sourcePath, const core::string& nodePath,
                                               NodeFlags flags)
{
    if (!m_BlockBegun)
        return LogBeginBlockMissing();
    FileSystemEntry source(sourcePath);
    if (source.IsDir())
        return AppendNode(nodePath, NodeFlags(flags | kNodeDirectory), 0);
    uint64_t remaining = source.Size();
    if (!AppendNode(nodePath, flags, remaining))
        return false;

    FileAccessor file;
    const bool opened = file.Open(source, kReadPermission, kNormalBehavior);
    const uint64_t pieceSize = IsStreamed() ? kStreamPieceSize : m_ChunkSize;
    while (opened && remaining > 0)
    {
        const size_t count = size_t(std::min<uint64_t>(remaining, pieceSize - m_Pending.size()));
        const size_t start = m_Pending.size();
        m_Pending.resize_uninitialized(start + count, kResizePolicyDouble);
        if (!ArchiveStorageFields::ReadBytes(file, m_Pending.data() + start, count))
        {
            m_Pending.resize_uninitialized(start);
            break;
        }
        remaining -= count;
        if ((IsStreamed() || m_Pending.size() == m_ChunkSize) && !StoreCurrentBlock(false))
            return false;
    }
    if (!opened || remaining > 0)
    {
        ErrorStringMsg("Failed to read data from file '%s' when adding to the archive '%s'!", sourcePath.c_str(),
                       m_Path.c_str());
        return false;
    }
    return !(IsStreamed() && (m_BlockFlags & kBlockCompressionMask) == kCompressionNone) || AlignStreamWritePosition();
}

bool ArchiveStorageCreator::AlignStreamWritePosition()
{
    if (!m_BlockBegun || !IsStreamed())
    {
        ErrorStringMsg("Only a streamed block can be aligned in the archive '%s'", m_Path.c_str());
        return false;
    }
    static const uint8_t kZeros[16] = {};
    const size_t padding = size_t(RoundUpTo16(m_Output.Position()) - m_Output.Position());
    return StreamData(kZeros, padding);
}

void ArchiveStorageCreator::FeedCrc(const void* data, size_t size)
{
    if (m_CrcComputed)
        m_Crc = CRCFeed(m_Crc, data, size);
}

bool ArchiveStorageCreator::StoreChunk(const uint8_t* data, size_t size)
{
    if (size == 0)
        return true;
    FeedCrc(data, size);
    const uint8_t* stored = data;
    size_t storedSize = size;
    uint16_t storedType = kCompressionNone;
    if (m_Compressor != nullptr)
    {
        // A chunk that does not get smaller is stored raw, which readers know by its equal sizes.
        m_Compressed.resize_uninitialized(size);
        size_t compressedSize = size;
        if (m_Compressor->CompressMemory(data, size, m_Compressed.data(), &compressedSize, m_CompressionLevel) &&
            compressedSize < size)
        {
            stored = m_Compressed.data();
            storedSize = compressedSize;
            storedType = uint16_t(m_Compressor->GetType());
        }
    }
    if (!ArchiveStorageFields::WriteBytes(m_Output, stored, storedSize))
    {
        ErrorStringMsg("Failed to write compressed chunk to the archive '%s'! Error: %d", m_Path.c_str(),
                       int(m_Output.LastError()));
        return false;
    }
    m_TotalUncompressed += size;
    m_TotalStored += storedSize;
    m_BlocksInfo.blocks.push_back(StorageBlock{uint32_t(size), uint32_t(storedSize),
                                               uint16_t((m_BlockFlags & ~kBlockCompressionMask) | storedType)});
    return true;
}

bool ArchiveStorageCreator::StreamData(const uint8_t* data, size_t size)
{
    // A block that would grow too large is ended and the rest goes on in a new one.
    while (size > kMaxStreamBlockSize - m_BlockUncompressed)
    {
        const size_t room = size_t(kMaxStreamBlockSize - m_BlockUncompressed);
        if (!StoreStream(data, room, true))
            return false;
        data += room;
        size -= room;
    }
    return StoreStream(data, size, false);
}

bool ArchiveStorageCreator::StoreStream(const uint8_t* data, size_t size, bool final)
{
    if (size != 0)
    {
        FeedCrc(data, size);
        if (!ArchiveStorageFields::WriteBytes(m_Output, data, size))
        {
            ErrorStringMsg("Failed to write compressed stream to the archive '%s'!", m_Path.c_str());
            return false;
        }
        m_TotalUncompressed += size;
        m_TotalStored += size;
        m_BlockUncompressed += uint32_t(size);
        m_BlockStored += uint32_t(size);
    }
    if (final && m_BlockUncompressed != 0)
    {
        m_BlocksInfo.blocks.push_back(StorageBlock{m_BlockUncompressed, m_BlockStored, m_BlockFlags});
        m_BlockUncompressed = 0;
        m_BlockStored = 0;
    }
    return true;
}

bool ArchiveStorageCreator::StoreCurrentBlock(bool final)
{
    if (!m_BlockBegun)
        return LogBeginBlockMissing();
    const bool stored =
        IsStreamed() ? StreamData(m_Pending.data(), m_Pending.size()) && (!final || StoreStream(nullptr, 0, true))
                     : StoreChunk(m_Pending.data(), m_Pending.size());
    m_Pending.clear();
    return stored;
}

bool ArchiveStorageCreator::StoreDirectory()
{
    // What the reader would refuse is not written.
    if (CheckDirectory(m_Directory, m_TotalUncompressed) != kReadOk)
        return false;
    m_Header.flags = (m_Header.flags & ~kSectionFlagsMask) | kDirectorySectionFlags;
    const uint64_t sectionSize = SectionSize(m_BlocksInfo, m_Directory);
    if (sectionSize > UINT32_MAX)
        return false;

    dynamic_array<uint8_t> section(size_t(sectionSize), kMemTempAlloc);
    FileSystemEntry entry =
        MemoryFile::CreateFileSystemEntry(kMemTempAlloc, kReadWritePermission, section.data(), sectionSize, false);
    FileAccessor sectionFile;
    const bool built = sectionFile.Open(entry, kReadWritePermission, kNormalBehavior) &&
                       WriteBlocksInfo(sectionFile, m_BlocksInfo) && WriteDirectoryInfo(sectionFile, m_Directory) &&
                       sectionFile.Position() == sectionSize;
    sectionFile.Close();
    if (!built || !ArchiveStorageFields::WriteBytes(m_Output, section.data(), sectionSize))
        return false;

    uint64_t padding = 0;
    if (m_Header.flags & kArchiveDataAligned)
    {
        static const uint8_t kZeros[16] = {};
        padding = RoundUpTo16(m_Output.Position()) - m_Output.Position();
        if (!ArchiveStorageFields::WriteBytes(m_Output, kZeros, padding))
            return false;
    }
    m_Header.compressedBlocksInfoSize = uint32_t(sectionSize);
    m_Header.uncompressedBlocksInfoSize = uint32_t(sectionSize);
    m_Header.size = GetHeaderSize(m_Header) + padding + sectionSize + m_TotalStored;
    return true;
}

bool ArchiveStorageCreator::AppendTemporaryData(const core::string& temporaryPath)
{
    FileAccessor temporary;
    if (!temporary.Open(temporaryPath.c_str(), kReadPermission, kNormalBehavior))
    {
        ErrorStringMsg("Unable to open temporary archive file for reading: '%s'", temporaryPath.c_str());
        return false;
    }
    dynamic_array<uint8_t> piece(kCopyPieceSize, kMemTempAlloc);
    uint64_t copied = 0;
    for (;;)
    {
        uint64_t read = 0;
        if (!temporary.Read(piece.size(), piece.data(), &read, kFileReadNoFlags) || read == 0 ||
            !ArchiveStorageFields::WriteBytes(m_Output, piece.data(), read))
            break;
        copied += read;
    }
    if (copied != m_TotalStored)
    {
        ErrorStringMsg("Copying data failed when creating archive file: '%s'", m_Path.c_str());
        return false;
    }
    temporary.Close();
    GetFileSystem().Delete(temporaryPath, false);
    return true;
}

bool ArchiveStorageCreator::Finalize(uint32_t* crcOut)
{
    // An archive may hold no block at all.
    if (m_BlockBegun && !StoreCurrentBlock(true))
    {
        ErrorStringMsg("Unable to process final block of to archive file: '%s'", m_Path.c_str());
        return false;
    }
    m_BlockBegun = false;
    const bool blocksInfoFirst = (m_Header.flags & kArchiveDataAligned) != 0;
    core::string temporaryPath(m_Path, kMemTempAlloc);
    temporaryPath.append(".tmp");
    if (blocksInfoFirst)
    {
        if (!m_Output.Close())
        {
            ErrorStringMsg("Failed to close temporary archive file: '%s'", temporaryPath.c_str());
            return false;
        }
        if (!m_Output.Open(m_Path.c_str(), kWritePermission, kNormalBehavior))
        {
            ErrorStringMsg("Unable to open final archive file for writing: %s", m_Path.c_str());
            return false;
        }
        if (!ReserveHeader())
            return false;
    }
    if (!StoreDirectory())
    {
        ErrorStringMsg("Unable to write directory to archive file: '%s'", m_Path.c_str());
        return false;
    }
    if (blocksInfoFirst && !AppendTemporaryData(temporaryPath))
        return false;
    if (!m_Output.Seek(0, kBeginning))
    {
        ErrorStringMsg("Unable to seek archive file: '%s'", m_Path.c_str());
        return false;
    }
    if (!WriteHeader(m_Output, m_Header))
    {
        ErrorStringMsg("Unable to write header to archive file: '%s'", m_Path.c_str());
        return false;
    }
    const uint64_t section = m_Header.compressedBlocksInfoSize;
    const uint64_t expected =
        m_TotalStored + GetHeaderSize(m_Header) + (blocksInfoFirst ? RoundUpTo16(section) : section);
    const uint64_t actual = m_Output.Size();
    if (actual != expected)
    {
        ErrorStringMsg("Mismatching archive size: '%s'. Expected %llu, got %llu", m_Path.c_str(),
                       (unsigned long long)expected, (unsigned long long)actual);
        return false;
    }
    if (!m_Output.Close())
    {
        ErrorStringMsg("Failed to close archive file: '%s'", m_Path.c_str());
        return false;
    }
    if (crcOut != nullptr)
        *crcOut = m_CrcComputed ? CRCDone(m_Crc) : 0;
    return true;
}
