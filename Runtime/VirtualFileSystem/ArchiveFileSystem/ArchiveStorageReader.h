#pragma once
// One opened archive container: its header, blocks info and directory, and reads of its
// uncompressed data stream at any offset and length, decoding the blocks a read touches. Any number
// of threads read through one reader at once; decoded blocks are kept in a bounded cache that
// readers share (whole blocks) or take in turn (streamed blocks, decoded in windows).
//
// The reader is reference counted: the file systems that mount it and the files open in it each
// hold a reference. The archive file is open only while it is in use (MakeStorageUsed /
// MakeStorageUnused), unless the reader was initialised to keep it open.
//
// The reader can be driven over any buffer: Initialize it on
// MemoryFile::CreateFileSystemEntry(label, kReadPermission, bytes, size, false) with
// closeWhenUnused false, then Read. Malformed archives are refused by Initialize.
#include <atomic>
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/ThreadSharedObject.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/DateTime.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageHeader.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

class BatchingFileReader;
class IDecompressor;
class IFile;

class ArchiveStorageReader : public ThreadSharedObject<ArchiveStorageReader>
{
public:
    // At most this many decoded blocks are kept; a read that finds them all in use decodes into a
    // block of its own, freed when the read is done.
    static constexpr uint32_t kDefaultMaxCachedBlocks = 16;

    explicit ArchiveStorageReader(const MemLabelId& label, uint32_t maxCachedBlocks = kDefaultMaxCachedBlocks);

    // Opens the archive at the base offset of the entry's file and reads its tables: 0, or a
    // ReadResult, or -1 when the file does not open. The file stays in use once until
    // MakeStorageUnused. With closeWhenUnused false the file stays open for the reader's life (an
    // entry made over an IFile must be opened only once).
    int Initialize(FileSystemEntry& entry, VFS::FileSize baseOffset, bool closeWhenUnused, bool logErrors);
    // The file at the path, closed while unused, errors logged.
    int Initialize(const core::string& path, VFS::FileSize baseOffset);

    // Reads from the uncompressed data stream. A read that reaches past the end of the data fails
    // as a whole; a read that fails part-way reports the bytes before the failing block. Flag bit 0
    // sends every block through the cache.
    bool Read(VFS::FileSize offset, uint64_t size, void* buffer, uint64_t* actual, FileReadFlags flags);

    // Counted uses of the archive file: the first opens it; a file changed since it was first
    // opened is refused.
    bool MakeStorageUsed(bool logErrors);
    // The last use closes the file and empties the cache.
    void MakeStorageUnused();

    // Some block is a compressed stream.
    bool HasStreamBlocks() const;
    // Where the node's bytes lie in a local file: only for nodes in raw blocks of an archive that
    // is itself a local file.
    bool ToLocal(const ArchiveStorageHeader::Node& node, core::string& path, VFS::FileSize& offset,
                 VFS::FileSize& size) const;
    // The block holding the offset of the uncompressed stream.
    bool GetUncompressedBlockIndex(uint64_t offset, uint32_t& index) const;

    const ArchiveStorageHeader::Header& GetHeader() const { return m_Header; }
    const ArchiveStorageHeader::BlocksInfo& GetBlocksInfo() const { return m_BlocksInfo; }
    const ArchiveStorageHeader::DirectoryInfo& GetDirectory() const { return m_Directory; }
    // The size of the uncompressed data stream.
    uint64_t GetUncompressedSize() const { return m_UncompressedOffsets.back(); }
    // Where each block begins in the uncompressed stream and in the stored data, with the totals as
    // the last entries.
    const dynamic_array<uint64_t>& GetUncompressedOffsets() const { return m_UncompressedOffsets; }
    const dynamic_array<uint64_t>& GetCompressedOffsets() const { return m_CompressedOffsets; }
    VFS::FileSize GetDataStart() const { return m_DataStart; }
    // Where the blocks' stored bytes end in the file.
    VFS::FileSize GetDataEnd() const;
    uint32_t GetMaxBlockSizeEstimate() const { return m_MaxBlockSizeEstimate; }
    bool IsDirectoryRead() const { return m_DirectoryRead.load(); }
    const char* GetPath() const { return m_Entry.Path(); }

    // Set by the mounting file system before the reader is shared.
    const core::string& GetMountPrefix() const { return m_MountPrefix; }
    void SetMountPrefix(core::string_ref prefix) { m_MountPrefix.assign(prefix); }
    const core::string& GetMountDirectory() const { return m_MountDirectory; }
    void SetMountDirectory(core::string_ref directory) { m_MountDirectory.assign(directory); }

    // The blocks the cache holds now; never more than its bound.
    size_t GetCachedBlockCount() const;

    // One entry of the cache (ArchiveCachedBlock.h).
    struct CachedBlock;

private:
    friend class ThreadSharedObject<ArchiveStorageReader>;
    friend class BatchingFileReader;

    // Results of filling a cached block.
    enum CacheResult : int
    {
        kCacheFilled = 0,
        kCacheShortFile = 1,
        kCacheDecodeFailed = -1,
        kCacheReadFailed = -2,
    };

    ~ArchiveStorageReader();

    // The opening sequence at the base offset, on the archive file.
    ArchiveStorageHeader::ReadResult ReadHeader(VFS::FileSize baseOffset);
    ArchiveStorageHeader::ReadResult ReadCompressedBlocksInfo();
    // What the tables must satisfy before reads use them.
    ArchiveStorageHeader::ReadResult CheckLayout(VFS::FileSize baseOffset) const;
    void BuildOffsets();
    void EstimateMaxBlockSize();
    // The older web format keeps its directory in its first data: collected from what reads
    // decode until it parses.
    void CollectDirectory(uint64_t offset, const void* bytes, uint64_t size);
    // True when the collection ends: the directory was read, or nothing more can come.
    bool TryAdoptDirectory(FileSystemEntry& entry, uint64_t available);

    bool IsRawBlock(uint32_t index) const;
    bool IsStreamedCompressedBlock(uint32_t index) const;
    // The decoder of a compression type, made on first use; null when there is none.
    IDecompressor* GetDecompressor(uint32_t type);

    // Stored bytes relative to the data start, under the file mutex.
    bool ReadStorage(uint64_t offset, uint64_t size, void* buffer, uint64_t& actual);
    // Whether the file holds the stored bytes now: a block may claim more than the file has (a
    // download still arriving, or a malformed table) and must not be given a buffer for them.
    bool HasStoredBytes(uint64_t offset, uint64_t size);
    bool ReadStorageLocked(uint64_t offset, uint64_t size, void* buffer, uint64_t& actual);

    bool ReadCompleteBlock(uint32_t index, void* buffer, BatchingFileReader& batch, uint64_t& actual);
    bool ReadBlock(uint32_t index, uint64_t offsetInBlock, uint64_t length, void* buffer, BatchingFileReader& batch,
                   uint64_t& actual);

    // The cache (ArchiveStorageReaderCache.cpp).
    CachedBlock* AcquireCachedBlock(uint32_t index, uint64_t offsetInBlock);
    CachedBlock* AcquireAndPrefillUnusedBlock(uint32_t index, int& result, BatchingFileReader& batch);
    void ReleaseCachedBlock(CachedBlock* block);
    void ReinitializeCachedBlock(CachedBlock& block, uint32_t index);
    void DestroyCachedBlock(CachedBlock* block);
    int FillChunkCachedBlock(CachedBlock& block, BatchingFileReader& batch);
    int FillStreamCachedBlock(CachedBlock& block, uint32_t windowSize, BatchingFileReader& batch);
    void ClearCache();

    MemLabelId m_Label;
    ArchiveStorageHeader::Header m_Header;
    ArchiveStorageHeader::BlocksInfo m_BlocksInfo;
    ArchiveStorageHeader::DirectoryInfo m_Directory;
    // One entry more than there are blocks: entry i is the sum of the first i blocks' sizes.
    dynamic_array<uint64_t> m_UncompressedOffsets;
    dynamic_array<uint64_t> m_CompressedOffsets;
    uint32_t m_MaxBlockSizeEstimate;
    // Guarded by m_FileMutex.
    IFile* m_DirectoryFile;
    std::atomic<bool> m_DirectoryRead;
    FileSystemEntry m_Entry;
    FileAccessor m_File;
    bool m_CloseWhenUnused;
    VFS::FileSize m_DataStart;
    uint32_t m_UseCount;
    // Set while the thread holding m_FileMutex reads the file.
    bool m_ReadingStorage;
    Mutex m_FileMutex;
    core::string m_MountPrefix;
    core::string m_MountDirectory;
    bool m_SkipLzmaSizeField;
    bool m_CheckModificationTime;
    DateTime m_LastModified;
    dynamic_array<CachedBlock*> m_CachedBlocks;
    mutable Mutex m_CacheMutex;
    uint32_t m_NextStamp;
    uint32_t m_MaxCachedBlocks;
    IDecompressor* m_Decompressors[5];
};
