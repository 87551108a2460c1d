#include <cstdlib>
#include <filesystem>

#include <lzma/LzmaEnc.h>

#include "Runtime/Utilities/CRC32.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageCreator.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageHeader.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Tools/DataWriter/DataWriterBundle.h"
#include "Tools/DataWriter/DataWriterFile.h"

using namespace ArchiveStorageHeader;

namespace
{
// The block size of the engine's own converted bundles: chunks small enough to read one asset.
constexpr uint32_t kBundleChunkSize = 128 * 1024;

bool Fail(DataWriterError& error, const std::string& message)
{
    error = {0, message};
    return false;
}

bool PackWithCreator(const std::vector<DataWriterBundleFile>& files, CompressionType type, const std::string& path,
                     uint32_t& crc)
{
    ArchiveStorageCreator creator;
    if (!creator.Initialize(path.c_str(), false, false, 1) ||
        !creator.BeginBlock(type, kCompressionLevelNormal, kBundleChunkSize))
        return false;
    for (const DataWriterBundleFile& file : files)
    {
        if (!creator.AppendNode(file.name.c_str(), kNodeSerializedFile, file.bytes.size()) ||
            !creator.AppendData(file.bytes.data(), file.bytes.size()))
            return false;
    }
    return creator.Finalize(&crc);
}

void* SdkAlloc(void*, size_t size)
{
    return malloc(size);
}

void SdkFree(void*, void* address)
{
    free(address);
}

// The engine's form of an LZMA stream: the 5 property bytes, then the stream.
bool EncodeLzmaStream(const std::vector<uint8_t>& data, std::vector<uint8_t>& stream)
{
    ISzAlloc allocator = {SdkAlloc, SdkFree};
    CLzmaEncProps props;
    LzmaEncProps_Init(&props);
    props.level = 5;
    props.numThreads = 1;
    stream.resize(LZMA_PROPS_SIZE + data.size() + data.size() / 2 + 1024);
    SizeT streamSize = stream.size() - LZMA_PROPS_SIZE;
    SizeT propsSize = LZMA_PROPS_SIZE;
    if (LzmaEncode(stream.data() + LZMA_PROPS_SIZE, &streamSize, data.data(), data.size(), &props, stream.data(),
                   &propsSize, 0, nullptr, &allocator, &allocator) != SZ_OK)
        return false;
    stream.resize(LZMA_PROPS_SIZE + streamSize);
    return true;
}

// The creator stores streams uncompressed only, so the one LZMA stream is laid out here: the
// header, the blocks info with the directory right after it, then the stream.
bool PackLzmaStream(const std::vector<DataWriterBundleFile>& files, const std::string& path, uint32_t& crc,
                    DataWriterError& error)
{
    Header header;
    header.flags = kArchiveDirectoryInBlocksInfo | kArchiveDataAligned;
    DirectoryInfo directory;
    std::vector<uint8_t> data;
    uint64_t section = 16 + 4 + kStorageBlockRecordSize + 4;
    for (const DataWriterBundleFile& file : files)
    {
        Node& node = directory.nodes.emplace_back();
        node.offset = data.size();
        node.size = file.bytes.size();
        node.flags = kNodeSerializedFile;
        node.path.assign(file.name.c_str());
        section += kNodeRecordMinimumSize + file.name.size();
        data.insert(data.end(), file.bytes.begin(), file.bytes.end());
    }
    if (data.size() > ArchiveStorageCreator::kMaxStreamBlockSize)
        return Fail(error, "the bundle's files are too large for one LZMA stream");
    std::vector<uint8_t> stream;
    if (!EncodeLzmaStream(data, stream))
        return Fail(error, "the LZMA encoder failed");
    BlocksInfo blocksInfo;
    blocksInfo.blocks.push_back(
        StorageBlock{uint32_t(data.size()), uint32_t(stream.size()), uint16_t(uint32_t(kBlockStreamed) | uint32_t(kCompressionLzma))});
    header.compressedBlocksInfoSize = uint32_t(section);
    header.uncompressedBlocksInfoSize = uint32_t(section);
    const uint64_t dataOffset = GetDataOffset(header);
    header.size = dataOffset + stream.size();
    crc = CRCDone(CRCFeed(CRCBegin(), data.data(), data.size()));

    FileAccessor file;
    uint64_t written = 0;
    bool ok = file.Open(path.c_str(), kWritePermission, kNormalBehavior) && WriteHeader(file, header) &&
              file.Seek(VFS::FileOffset(GetHeaderSize(header)), kBeginning) && WriteBlocksInfo(file, blocksInfo) &&
              WriteDirectoryInfo(file, directory) && file.Write(dataOffset, stream.size(), stream.data(), &written) &&
              written == stream.size();
    ok = file.Close() && ok;
    return ok || Fail(error, "cannot write " + path);
}
} // namespace

bool PackDataWriterBundle(const std::vector<DataWriterBundleFile>& files, DataWriterBundleCompression compression,
                          const std::string& path, uint32_t& crc, DataWriterError& error)
{
    crc = 0;
    if (compression == DataWriterBundleCompression::kLzma)
        return PackLzmaStream(files, path, crc, error);
    const CompressionType type = compression == DataWriterBundleCompression::kLz4 ? kCompressionLz4 : kCompressionNone;
    return PackWithCreator(files, type, path, crc) || Fail(error, "cannot write the archive " + path);
}

bool WriteDataWriterBundle(const char* text, size_t size, const std::string& outputPath, uint32_t& crc,
                           DataWriterError& error)
{
    DataWriterBundle bundle;
    if (!ParseDataWriterBundleText(text, size, bundle, error))
        return false;
    // The engine's file system takes absolute paths only.
    const std::string path = std::filesystem::absolute(outputPath).string();
    StartDataWriterEngine();
    FileSystem::Start();
    std::vector<DataWriterBundleFile> files;
    const bool written = BuildDataWriterBundleFiles(bundle, files, error) &&
                         PackDataWriterBundle(files, bundle.compression, path, crc, error);
    FileSystem::Shutdown();
    StopDataWriterEngine();
    if (!written)
        std::filesystem::remove(path);
    return written;
}
