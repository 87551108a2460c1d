#pragma once
// Writes an "OxlenFS" archive container (version 8) to a file. The caller opens it on a path,
// begins blocks, declares nodes and appends their bytes, and finalises it: the data is cut into
// blocks and stored as it arrives, and the blocks info, the directory and the header are written
// at the end. One thread at a time.
//
// Two layouts: blocks info last (the data follows the reserved header) and blocks info first (the
// data goes to "<path>.tmp" and is copied behind the tables when finalised). A chunked block is cut
// into chunks that are compressed one by one, and needs a compressor of its type (LZ4 here); a
// streamed block is stored uncompressed, since no codec of the engine compresses streams.
#include <cstdint>
#include <map>
#include <utility>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Core/Compression/CompressionTypes.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageHeader.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"

class ICompressor;

class ArchiveStorageCreator
{
public:
    // A streamed block holds at most 98 % of 4 GiB, so that its 32-bit size cannot overflow.
    static constexpr uint64_t kMaxStreamBlockSize = 0xFAE147AD;

    ArchiveStorageCreator();
    ~ArchiveStorageCreator();
    ArchiveStorageCreator(const ArchiveStorageCreator&) = delete;
    ArchiveStorageCreator& operator=(const ArchiveStorageCreator&) = delete;

    // crcRequested: compute the CRC-32 of the uncompressed data (always done with blocks info first).
    bool Initialize(const core::string& path, bool blocksInfoFirst, bool zeroEngineVersion, uint32_t crcRequested);
    // Closes the open block. Refuses a chunk size of 0 and a type without a compressor.
    bool BeginBlock(CompressionType type, CompressionLevel level, uint32_t chunkSize);
    // Closes the open block. Only uncompressed streams can be written.
    bool BeginStreamBlock(CompressionType type, CompressionLevel level);

    // At the end of the data appended to a streamed block, else at the end of the last node.
    bool AppendNode(const core::string& path, ArchiveStorageHeader::NodeFlags flags, uint64_t size);
    // Refuses a path declared before and a range that overlaps a declared node's.
    bool AppendRawNode(const core::string& path, ArchiveStorageHeader::NodeFlags flags, uint64_t offset, uint64_t size);
    bool AppendData(const void* data, size_t size);
    // Declares the node and appends the file's bytes; a folder becomes a directory node. In an
    // uncompressed streamed block every node then starts at a multiple of 16 of the archive file.
    bool AppendDataFromFile(const core::string& sourcePath, const core::string& nodePath,
                            ArchiveStorageHeader::NodeFlags flags);
    // Zero bytes up to the next multiple of 16 of the file, counted as data; only in a streamed
    // block.
    bool AlignStreamWritePosition();

    // Writes the tables and the header and closes the file. crcOut (when given) receives the CRC,
    // 0 when it was not computed. A directory the reader would refuse is not written.
    bool Finalize(uint32_t* crcOut);

private:
    template <typename Key>
    using IndexMap = std::map<Key, uint32_t, std::less<>, stl_allocator<std::pair<const Key, uint32_t>, kMemFileId>>;

    bool BeginBlock(bool streamed, CompressionType type, CompressionLevel level, uint64_t chunkSize);
    bool IsStreamed() const { return (m_BlockFlags & ArchiveStorageHeader::kBlockStreamed) != 0; }
    void FeedCrc(const void* data, size_t size);
    bool StoreChunk(const uint8_t* data, size_t size);
    // Into the open streamed block, split into further blocks where it would grow too large.
    bool StreamData(const uint8_t* data, size_t size);
    // Writes the bytes into the open streamed block; `final` ends the block.
    bool StoreStream(const uint8_t* data, size_t size, bool final);
    // Stores the pending bytes; `final` ends a streamed block.
    bool StoreCurrentBlock(bool final);
    bool StoreDirectory();
    // The temporary file of the blocks-info-first layout, appended to the output.
    bool AppendTemporaryData(const core::string& temporaryPath);
    bool ReserveHeader();
    bool LogBeginBlockMissing() const;

    core::string m_Path;
    FileAccessor m_Output;
    IndexMap<core::string> m_NodeIndexByPath;
    // Declared ranges (begin, end): none overlaps another, so a new range overlaps one only if it
    // overlaps the last that begins before its end.
    IndexMap<std::pair<uint64_t, uint64_t>> m_NodeIndexByRange;
    ArchiveStorageHeader::Header m_Header;
    ArchiveStorageHeader::BlocksInfo m_BlocksInfo;
    ArchiveStorageHeader::DirectoryInfo m_Directory;
    uint64_t m_TotalUncompressed;
    uint64_t m_TotalStored;
    uint32_t m_Crc;
    uint32_t m_CrcRequested;
    bool m_CrcComputed;
    CompressionLevel m_CompressionLevel;
    uint64_t m_ChunkSize;
    ICompressor* m_Compressor;
    dynamic_array<uint8_t> m_Pending;
    dynamic_array<uint8_t> m_Compressed;
    uint32_t m_BlockUncompressed;
    uint32_t m_BlockStored;
    uint16_t m_BlockFlags;
    bool m_BlockBegun;
};
