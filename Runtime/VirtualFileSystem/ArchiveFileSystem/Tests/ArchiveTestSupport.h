#pragma once
// Shared by the archive tests: a byte writer for hand-made fixtures (every integer big-endian), an
// "OxlenFS" archive builder that writes exactly the parts it is given (so that malformed archives
// are as easy to make as good ones), a maker of consistent archives from files with raw, LZ4 and
// LZMA blocks (the kinds the creator cannot write among them), archives written by the creator,
// readers over buffers and files, and reads of random ranges from many threads.
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Runtime/Core/Compression/CompressionTypes.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"

class ArchiveBytes
{
public:
    ArchiveBytes& U8(uint8_t value);
    ArchiveBytes& U16(uint16_t value);
    ArchiveBytes& U32(uint32_t value);
    ArchiveBytes& U64(uint64_t value);
    // The characters and a terminator.
    ArchiveBytes& String(const std::string& value);
    ArchiveBytes& Bytes(const std::vector<uint8_t>& value);
    ArchiveBytes& Zeros(size_t count);
    // Zero bytes up to the next multiple.
    ArchiveBytes& PadTo(size_t multiple);

    std::vector<uint8_t> bytes;
};

struct TestBlock
{
    uint32_t uncompressedSize;
    uint32_t compressedSize;
    uint16_t flags;
};

struct TestNode
{
    uint64_t offset;
    uint64_t size;
    uint32_t flags;
    std::string path;
};

// An "OxlenFS" archive as its parts. Serialize writes them as they are; the counts and the
// uncompressed blocks-info size can be overridden to make tables that lie.
struct TestArchive
{
    std::vector<uint8_t> Serialize() const;
    // The blocks info as stored in the archive (compressed when asked).
    std::vector<uint8_t> SerializeBlocksInfo(uint32_t& uncompressedSize) const;

    std::string signature = "OxlenFS";
    uint32_t version = 8;
    std::string compatibleVersion = "5.x.x";
    std::string engineVersion;
    // The blocks info after the header (data aligned) or at the end of the archive.
    bool blocksInfoLast = false;
    // 0 (stored), 1 (LZMA), 2 (LZ4) or 3 (LZ4HC).
    uint32_t blocksInfoCompression = 0;
    bool directoryInBlocksInfo = true;
    std::vector<TestBlock> blocks;
    std::vector<TestNode> nodes;
    // The blocks' stored bytes back to back.
    std::vector<uint8_t> storedData;

    int64_t blockCountOverride = -1;
    int64_t nodeCountOverride = -1;
    int64_t uncompressedBlocksInfoSizeOverride = -1;
    // The archive size the header declares.
    int64_t sizeOverride = -1;
};

enum class TestBlockKind
{
    Raw,
    Lz4Chunks,
    Lz4HCChunks,
    LzmaStreams,
};

struct TestFile
{
    std::string path;
    std::vector<uint8_t> data;
};

// The files laid end to end, cut into blocks of blockSize uncompressed bytes, each block raw, an
// LZ4 chunk (raw when it does not shrink) or an LZMA stream.
TestArchive MakeTestArchive(const std::vector<TestFile>& files, TestBlockKind kind, uint32_t blockSize);
// An older web (LZMA, with the 8-byte size after the property bytes) or raw file of five files
// named by kOlderArchivePaths.
struct OlderArchive
{
    std::vector<uint8_t> bytes;
    // The block's uncompressed data: the directory, then the files.
    std::vector<uint8_t> uncompressed;
};
OlderArchive MakeOlderArchive(bool web, uint32_t version);
extern const std::vector<std::string> kOlderArchivePaths;

// A file whose bytes are the text.
TestFile TextTestFile(const std::string& path, const std::string& content);
// Good archives of the files in every block kind, each with its section first and with an LZ4
// section last: the originals that the damage tests break.
std::vector<std::vector<uint8_t>> MakeArchivesToDamage(const std::vector<TestFile>& files);
// A copy of the bytes cut off at a random length on every fifth round, else with 1 to 4 bits flipped.
std::vector<uint8_t> DamagedCopy(const std::vector<uint8_t>& bytes, int round, std::mt19937& random);
// The files' bytes end to end: the archive's uncompressed data.
std::vector<uint8_t> ConcatenatedData(const std::vector<TestFile>& files);
// Files of compressible test data, of the given sizes.
std::vector<TestFile> MakeTestFiles(const std::vector<size_t>& sizes, uint32_t seed);

struct ReleaseArchiveReader
{
    void operator()(ArchiveStorageReader* reader) const { reader->Release(); }
};
typedef std::unique_ptr<ArchiveStorageReader, ReleaseArchiveReader> ArchiveReaderHandle;

// A reader over a copy of the bytes, its file kept open; `result` receives Initialize's answer.
ArchiveReaderHandle OpenArchiveBuffer(const std::vector<uint8_t>& bytes, int& result, uint32_t maxCachedBlocks = 16,
                                      bool logErrors = true);
// A reader of an archive of the files in LZ4 blocks, ready to mount: its nodes under the prefix.
ArchiveReaderHandle OpenMountableArchive(const std::vector<TestFile>& files, const char* prefix);
// The uncompressed data read whole, or empty when the read fails.
std::vector<uint8_t> ReadAllData(ArchiveStorageReader& reader, FileReadFlags flags = kFileReadNoFlags);
void WriteBinaryFile(const std::string& path, const std::vector<uint8_t>& bytes);

// How the creator lays out the blocks of a test archive: one uncompressed stream, or chunks of
// the chunk size.
struct CreatedBlocks
{
    CompressionType type;
    bool streamed;
    uint32_t chunkSize;
};
// The files as one node each, written by the creator at a path of the running virtual file system;
// false when the creator fails.
bool WriteCreatedArchive(const std::string& path, const std::vector<TestFile>& files, const CreatedBlocks& blocks,
                         bool blocksInfoFirst = false, uint32_t* crc = nullptr);
// The whole file at a path of the virtual file system; empty when it does not open.
std::vector<uint8_t> ReadVirtualFile(const std::string& path);

// Reads of random ranges (and read flags) through the reader from the given number of threads at
// once: how many of them failed or gave other bytes than the expected data.
int CountMismatchingRandomReads(ArchiveStorageReader& reader, const std::vector<uint8_t>& expected, int threadCount);

// An accessor over the bytes, which it borrows.
class ArchiveBufferFile
{
public:
    explicit ArchiveBufferFile(std::vector<uint8_t>& bytes);
    FileAccessor file;
};

// An empty memory file open for reading and writing, to see what is written.
class ArchiveScratchFile
{
public:
    ArchiveScratchFile();
    std::vector<uint8_t> Contents();
    FileAccessor file;
};
