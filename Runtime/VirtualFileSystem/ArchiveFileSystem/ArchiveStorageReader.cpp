#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/Compression/CompressorFactory.h"
#include "Runtime/Core/Compression/IDecompressor.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveCachedBlock.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageFields.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/BatchingFileReader.h"
#include "Runtime/VirtualFileSystem/IFileAdapter.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFile.h"

using namespace ArchiveStorageHeader;

namespace
{
// Read flag bit 0: every block goes through the cache, also when it is read whole.
constexpr int kReadThroughCache = 1;
// A decompressed blocks info larger than this is refused before anything is allocated for it: it
// would describe some million nodes.
constexpr uint64_t kMaxBlocksInfoSize = 128 * 1024 * 1024;
// The older web format's LZMA stream carries an 8-byte size after its 5 property bytes, which the
// engine's stream form lacks.
constexpr uint64_t kLzmaPropertyBytes = 5;
constexpr uint64_t kLzmaSizeFieldBytes = 8;
constexpr uint32_t kDecompressorSlots = 5;

void* AllocateTemporary(uint64_t size)
{
    return malloc_internal(size, kDefaultMemoryAlignment, kMemTempAlloc, kAllocateOptionReturnNullIfOutOfMemory,
                           __FILE__, __LINE__);
}

bool Fits64(uint64_t a, uint64_t b)
{
    return b <= UINT64_MAX - a && a + b <= uint64_t(INT64_MAX);
}
} // namespace

ArchiveStorageReader::ArchiveStorageReader(const MemLabelId& label, uint32_t maxCachedBlocks)
    : ThreadSharedObject(label), m_Label(label), m_UncompressedOffsets(1, 0, label), m_CompressedOffsets(1, 0, label),
      m_MaxBlockSizeEstimate(0), m_DirectoryFile(nullptr), m_DirectoryRead(false), m_CloseWhenUnused(true),
      m_DataStart(0), m_UseCount(0), m_ReadingStorage(false), m_MountPrefix(label), m_MountDirectory(label),
      m_SkipLzmaSizeField(false), m_CheckModificationTime(true), m_CachedBlocks(label), m_NextStamp(0),
      m_MaxCachedBlocks(std::max<uint32_t>(maxCachedBlocks, 1)), m_Decompressors{}
{
}

ArchiveStorageReader::~ArchiveStorageReader()
{
    if (m_DirectoryFile != nullptr)
        OXLEN_DELETE(m_DirectoryFile, m_Label);
    ClearCache();
    for (IDecompressor*& decompressor : m_Decompressors)
    {
        if (decompressor != nullptr)
            OXLEN_DELETE(decompressor, m_Label);
    }
    m_File.Close();
}

int ArchiveStorageReader::Initialize(FileSystemEntry& entry, VFS::FileSize baseOffset, bool closeWhenUnused,
                                     bool logErrors)
{
    m_Entry = entry;
    m_LastModified = m_Entry.LastModified();
    if (m_Entry.m_lastError == kFileSystemErrorNotSupported)
        m_CheckModificationTime = false;
    m_CloseWhenUnused = closeWhenUnused;
    if (!MakeStorageUsed(logErrors))
        return -1;
    ReadResult result = ReadHeader(baseOffset);
    if (result == kReadOk)
    {
        BuildOffsets();
        result = CheckLayout(baseOffset);
    }
    if (result != kReadOk)
    {
        if (result == kReadInvalid && logErrors)
            ErrorStringMsg("Unable to read header from archive file: %s", m_Entry.Path());
        MakeStorageUnused();
        return result;
    }
    EstimateMaxBlockSize();
    return 0;
}

int ArchiveStorageReader::Initialize(const core::string& path, VFS::FileSize baseOffset)
{
    FileSystemEntry entry(path);
    return Initialize(entry, baseOffset, true, true);
}

ReadResult ArchiveStorageReader::ReadHeader(VFS::FileSize baseOffset)
{
    if (baseOffset > uint64_t(INT64_MAX) || !m_File.Seek(VFS::FileOffset(baseOffset), kBeginning))
        return kReadIncomplete;
    if (ReadHeaderSignature(m_File, m_Header) != 0)
        return kReadInvalid;

    ReadResult result;
    const bool web = m_Header.signature == kSignatureWeb;
    if (CanReadAll(m_Header))
    {
        result = ReadAll(m_File, m_Header, m_BlocksInfo, m_Directory);
        m_DirectoryRead.store(result == kReadOk);
    }
    else if (web)
    {
        // The directory comes with the first data decoded.
        result = ReadHeaderAndBlocksInfo_OxlenWebAndOxlenRaw(m_File, m_Header, m_BlocksInfo);
    }
    else
    {
        result = ArchiveStorageHeader::ReadHeader(m_File, m_Header);
        if (result != kReadOk)
            return result;
        const uint64_t blocksInfoOffset = GetBlocksInfoOffset(m_Header);
        if (blocksInfoOffset == UINT64_MAX || !Fits64(baseOffset, blocksInfoOffset) ||
            !m_File.Seek(VFS::FileOffset(baseOffset + blocksInfoOffset), kBeginning))
            return kReadIncomplete;
        if ((m_Header.flags & kArchiveBlocksInfoCompressionMask) != 0)
        {
            result = ReadCompressedBlocksInfo();
        }
        else
        {
            result = ReadBlocksInfo(m_File, m_Header, m_BlocksInfo);
            if (result == kReadOk && (m_Header.flags & kArchiveDirectoryInBlocksInfo))
                result = ReadDirectoryInfo(m_File, m_Header, m_Directory);
        }
        m_DirectoryRead.store(result == kReadOk);
    }
    if (result != kReadOk)
        return result;

    const uint64_t dataOffset = GetDataOffset(m_Header);
    if (!Fits64(baseOffset, dataOffset) || !m_File.Seek(VFS::FileOffset(baseOffset + dataOffset), kBeginning))
        return kReadIncomplete;
    m_DataStart = baseOffset + dataOffset;
    if (web && !m_BlocksInfo.blocks.empty() && m_BlocksInfo.blocks[0].compressedSize > kLzmaSizeFieldBytes)
    {
        m_BlocksInfo.blocks[0].compressedSize -= kLzmaSizeFieldBytes;
        m_SkipLzmaSizeField = true;
    }
    return kReadOk;
}

ReadResult ArchiveStorageReader::ReadCompressedBlocksInfo()
{
    const uint64_t compressedSize = m_Header.compressedBlocksInfoSize;
    const uint64_t uncompressedSize = m_Header.uncompressedBlocksInfoSize;
    if (uncompressedSize > kMaxBlocksInfoSize)
        return kReadInvalid;
    // The stored section must be in the file before a buffer is sized by it.
    if (compressedSize == 0 || !ArchiveStorageFields::FitsRemaining(m_File, compressedSize, 1))
        return kReadIncomplete;
    IDecompressor* decompressor = GetDecompressor(m_Header.flags & kArchiveBlocksInfoCompressionMask);
    if (decompressor == nullptr)
        return kReadInvalid;

    void* compressed = AllocateTemporary(compressedSize);
    void* uncompressed = AllocateTemporary(uncompressedSize);
    ReadResult result = kReadIncomplete;
    size_t consumed = size_t(compressedSize);
    size_t produced = size_t(uncompressedSize);
    if (compressed != nullptr && uncompressed != nullptr &&
        ArchiveStorageFields::ReadBytes(m_File, compressed, compressedSize) &&
        decompressor->DecompressMemory(compressed, &consumed, uncompressed, &produced) && produced == uncompressedSize)
    {
        FileSystemEntry sectionEntry =
            MemoryFile::CreateFileSystemEntry(kMemTempAlloc, kReadPermission, uncompressed, uncompressedSize, false);
        FileAccessor section;
        if (section.Open(sectionEntry, kReadPermission, kNormalBehavior))
        {
            result = ReadBlocksInfo(section, m_Header, m_BlocksInfo);
            if (result == kReadOk && (m_Header.flags & kArchiveDirectoryInBlocksInfo))
                result = ReadDirectoryInfo(section, m_Header, m_Directory);
        }
        section.Close();
    }
    if (compressed != nullptr)
        OXLEN_FREE(kMemTempAlloc, compressed);
    if (uncompressed != nullptr)
        OXLEN_FREE(kMemTempAlloc, uncompressed);
    return result;
}

void ArchiveStorageReader::BuildOffsets()
{
    const size_t count = m_BlocksInfo.blocks.size();
    m_UncompressedOffsets.resize_uninitialized(count + 1);
    m_CompressedOffsets.resize_uninitialized(count + 1);
    m_UncompressedOffsets[0] = 0;
    m_CompressedOffsets[0] = 0;
    // Sums of at most 2^32 sizes below 2^32 each: no overflow.
    for (size_t i = 0; i < count; ++i)
    {
        m_UncompressedOffsets[i + 1] = m_UncompressedOffsets[i] + m_BlocksInfo.blocks[i].uncompressedSize;
        m_CompressedOffsets[i + 1] = m_CompressedOffsets[i] + m_BlocksInfo.blocks[i].compressedSize;
    }
}

ReadResult ArchiveStorageReader::CheckLayout(VFS::FileSize baseOffset) const
{
    if (CheckBlocks(m_BlocksInfo) != kReadOk)
        return kReadInvalid;
    // Every stored byte the blocks claim must be in the file, or in the size the archive declares:
    // a download being converted is opened before its data has arrived.
    const uint64_t declaredEnd = Fits64(baseOffset, m_Header.size) ? baseOffset + m_Header.size : 0;
    if (!Fits64(m_DataStart, m_CompressedOffsets.back() + kLzmaSizeFieldBytes) ||
        GetDataEnd() > std::max<uint64_t>(m_File.Size(), declaredEnd))
        return kReadInvalid;
    return m_DirectoryRead.load() ? CheckDirectory(m_Directory, GetUncompressedSize()) : kReadOk;
}

VFS::FileSize ArchiveStorageReader::GetDataEnd() const
{
    return m_DataStart + m_CompressedOffsets.back() + (m_SkipLzmaSizeField ? kLzmaSizeFieldBytes : 0);
}

void ArchiveStorageReader::EstimateMaxBlockSize()
{
    if (m_BlocksInfo.blocks.empty())
    {
        m_MaxBlockSizeEstimate = 0;
        return;
    }
    float largest = 65536.0f;
    // Never above 1: blocks stored larger than they decode must not make the estimate smaller than
    // what they store, or a bounded buffer sized by it could never hold one.
    float smallestRatio = 1.0f;
    for (const StorageBlock& block : m_BlocksInfo.blocks)
    {
        if (!(block.flags & kBlockStreamed))
            largest = std::max(largest, float(block.compressedSize));
        if (block.uncompressedSize != 0)
            smallestRatio = std::min(smallestRatio, float(block.compressedSize) / float(block.uncompressedSize));
    }
    // A block that stores nothing gives an unbounded estimate.
    const float estimate = smallestRatio > 0.0f ? largest / smallestRatio : float(UINT32_MAX);
    m_MaxBlockSizeEstimate = estimate >= float(UINT32_MAX) ? UINT32_MAX : uint32_t(estimate);
}

bool ArchiveStorageReader::MakeStorageUsed(bool logErrors)
{
    Mutex::AutoLock lock(m_FileMutex);
    if (m_UseCount++ == 0 && !m_File.Open(m_Entry, kReadPermission, kNormalBehavior))
    {
        if (logErrors)
            ErrorStringMsg("Unable to open archive file: %s", m_Entry.Path());
        return false;
    }
    if (m_CheckModificationTime && m_Entry.LastModified() != m_LastModified)
    {
        if (logErrors)
            ErrorStringMsg("Archive file was modified while it was opened, and can no longer be accessed: %s",
                           m_Entry.Path());
        return false;
    }
    return true;
}

void ArchiveStorageReader::MakeStorageUnused()
{
    if (!m_CloseWhenUnused)
        return;
    Mutex::AutoLock lock(m_FileMutex);
    if (m_UseCount == 0 || --m_UseCount != 0)
        return;
    m_File.Close();
    ClearCache();
}

bool ArchiveStorageReader::HasStreamBlocks() const
{
    for (uint32_t i = 0; i < m_BlocksInfo.blocks.size(); ++i)
    {
        if (IsStreamedCompressedBlock(i))
            return true;
    }
    return false;
}

bool ArchiveStorageReader::IsRawBlock(uint32_t index) const
{
    const StorageBlock& block = m_BlocksInfo.blocks[index];
    if ((block.flags & kBlockCompressionMask) == kCompressionNone)
        return true;
    return !(block.flags & kBlockStreamed) && block.uncompressedSize == block.compressedSize;
}

bool ArchiveStorageReader::IsStreamedCompressedBlock(uint32_t index) const
{
    const StorageBlock& block = m_BlocksInfo.blocks[index];
    return (block.flags & kBlockStreamed) && (block.flags & kBlockCompressionMask) != kCompressionNone;
}

IDecompressor* ArchiveStorageReader::GetDecompressor(uint32_t type)
{
    if (type == kCompressionNone || type >= kDecompressorSlots)
        return nullptr;
    Mutex::AutoLock lock(m_CacheMutex);
    if (m_Decompressors[type] == nullptr)
        m_Decompressors[type] = CreateDecompressor(CompressionType(type), m_Label);
    return m_Decompressors[type];
}

bool ArchiveStorageReader::GetUncompressedBlockIndex(uint64_t offset, uint32_t& index) const
{
    const size_t count = m_BlocksInfo.blocks.size();
    if (count == 0)
        return false;
    const uint64_t* offsets = m_UncompressedOffsets.data();
    const size_t above = size_t(std::upper_bound(offsets, offsets + count + 1, offset) - offsets);
    if (above < count)
    {
        index = uint32_t(above - 1);
        return true;
    }
    if (offset < offsets[count - 1] || offset >= offsets[count])
        return false;
    index = uint32_t(count - 1);
    return true;
}

bool ArchiveStorageReader::ReadStorage(uint64_t offset, uint64_t size, void* buffer, uint64_t& actual)
{
    Mutex::AutoLock lock(m_FileMutex);
    actual = 0;
    // An archive whose file path names one of the nodes mounted beside it would read itself
    // through itself without end: the thread holding the mutex may not come back in.
    if (m_ReadingStorage)
        return false;
    m_ReadingStorage = true;
    const bool result = ReadStorageLocked(offset, size, buffer, actual);
    m_ReadingStorage = false;
    return result;
}

bool ArchiveStorageReader::HasStoredBytes(uint64_t offset, uint64_t size)
{
    // The older web stream's size field sits among its stored bytes.
    const uint64_t end = m_DataStart + offset + size + (m_SkipLzmaSizeField ? kLzmaSizeFieldBytes : 0);
    Mutex::AutoLock lock(m_FileMutex);
    return end <= m_File.Size();
}

bool ArchiveStorageReader::ReadStorageLocked(uint64_t offset, uint64_t size, void* buffer, uint64_t& actual)
{
    uint8_t* destination = static_cast<uint8_t*>(buffer);
    while (actual < size)
    {
        const uint64_t at = offset + actual;
        // With the older LZMA size field, the first property bytes sit in place and every later
        // stored byte 8 bytes further on.
        uint64_t position = m_DataStart + at;
        uint64_t count = size - actual;
        if (m_SkipLzmaSizeField)
        {
            if (at < kLzmaPropertyBytes)
                count = std::min(count, kLzmaPropertyBytes - at);
            else
                position += kLzmaSizeFieldBytes;
        }
        uint64_t read = 0;
        if (!m_File.Read(position, count, destination + actual, &read, kFileReadNoFlags))
            return false;
        if (read == 0)
            break;
        actual += read;
    }
    return true;
}

bool ArchiveStorageReader::Read(VFS::FileSize offset, uint64_t size, void* buffer, uint64_t* actual,
                                FileReadFlags flags)
{
    *actual = 0;
    if (m_BlocksInfo.blocks.empty())
        return false;
    const uint64_t total = GetUncompressedSize();
    if (offset > total || size > total - offset)
        return false;
    // Nothing to decode: a read of no bytes inside the data succeeds.
    if (size == 0)
        return true;
    uint32_t first = 0;
    uint32_t last = 0;
    if (!GetUncompressedBlockIndex(offset, first) || !GetUncompressedBlockIndex(offset + size - 1, last))
        return false;

    BatchingFileReader batch(*this, m_CompressedOffsets[first], m_CompressedOffsets[last + 1],
                             first == last ? 0 : BatchingFileReader::kBatchSize);
    uint8_t* destination = static_cast<uint8_t*>(buffer);
    uint64_t done = 0;
    for (uint32_t index = first; index <= last && done < size; ++index)
    {
        const uint64_t blockSize = m_BlocksInfo.blocks[index].uncompressedSize;
        const uint64_t inBlock = index == first ? offset - m_UncompressedOffsets[index] : 0;
        const uint64_t length = std::min(size - done, blockSize - inBlock);
        if (length == 0)
            continue;
        uint64_t obtained = 0;
        if (!(flags & kReadThroughCache) && inBlock == 0 && length == blockSize)
        {
            if (!ReadCompleteBlock(index, destination + done, batch, obtained))
            {
                *actual = done;
                return false;
            }
        }
        else if (!ReadBlock(index, inBlock, length, destination + done, batch, obtained))
        {
            *actual = done;
            return done > 0;
        }
        done += obtained;
        if (obtained < length)
            break;
    }
    if (done > 0 && !m_DirectoryRead.load())
        CollectDirectory(offset, buffer, done);
    *actual = done;
    return true;
}

bool ArchiveStorageReader::ToLocal(const Node& node, core::string& path, VFS::FileSize& offset,
                                   VFS::FileSize& size) const
{
    VFS::FileSize localOffset = 0;
    VFS::FileSize localSize = 0;
    core::string localPath(kMemTempAlloc);
    if (!m_Entry.ToLocal(localPath, localOffset, localSize))
        return false;
    uint32_t first = 0;
    uint32_t last = 0;
    if (!GetUncompressedBlockIndex(node.offset, first) ||
        !GetUncompressedBlockIndex(node.offset + std::max<uint64_t>(node.size, 1) - 1, last))
        return false;
    for (uint32_t index = first; index <= last; ++index)
    {
        if (!IsRawBlock(index) || m_SkipLzmaSizeField)
            return false;
    }
    // Raw blocks keep their bytes contiguous: the node's shift inside the stored data is its first
    // block's (the difference may be negative; unsigned arithmetic wraps back).
    offset = localOffset + m_DataStart + node.offset + (m_CompressedOffsets[first] - m_UncompressedOffsets[first]);
    size = node.size;
    path = localPath;
    return true;
}

void ArchiveStorageReader::CollectDirectory(uint64_t offset, const void* bytes, uint64_t size)
{
    // Reads on several threads may each bring a piece.
    Mutex::AutoLock lock(m_FileMutex);
    if (m_DirectoryRead.load())
        return;
    if (m_DirectoryFile == nullptr)
    {
        if (offset != 0)
            return;
        // The first data often holds the whole directory.
        FileSystemEntry direct =
            MemoryFile::CreateFileSystemEntry(kMemTempAlloc, kReadPermission, const_cast<void*>(bytes), size, false);
        if (TryAdoptDirectory(direct, size))
            return;
        m_DirectoryFile = OXLEN_NEW(MemoryFile, m_Label)(m_Label, nullptr, kReadWritePermission);
    }
    // Only data that continues what was collected fits the directory.
    if (offset != m_DirectoryFile->Size())
        return;
    uint64_t written = 0;
    m_DirectoryFile->Write(offset, size, bytes, written);
    FileSystemEntry collected = IFileAdapter::CreateFileSystemEntry(m_Label, m_DirectoryFile, false);
    if (TryAdoptDirectory(collected, m_DirectoryFile->Size()))
        OXLEN_DELETE(m_DirectoryFile, m_Label);
}

bool ArchiveStorageReader::TryAdoptDirectory(FileSystemEntry& entry, uint64_t available)
{
    DirectoryInfo directory;
    FileAccessor file;
    ReadResult result = kReadIncomplete;
    if (file.Open(entry, kReadPermission, kNormalBehavior) && file.Seek(0, kBeginning))
        result = ReadDirectoryInfo_OxlenWebAndOxlenRaw(file, m_Header, directory);
    file.Close();
    if (result == kReadOk)
    {
        // A directory that reads but breaks the rules is not taken: the archive then has no nodes.
        if (CheckDirectory(directory, GetUncompressedSize()) == kReadOk)
            m_Directory.nodes.swap(directory.nodes);
    }
    else if (available < GetUncompressedSize())
    {
        // More data may complete it.
        return false;
    }
    m_DirectoryRead.store(true);
    return true;
}
