#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageConverter.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageCreator.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageFields.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/IArchiveStorageConverterListener.h"
#include "Runtime/VirtualFileSystem/IFileAdapter.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFile.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/RingBufferMemoryFileData.h"

using namespace ArchiveStorageHeader;

namespace
{
// Every signature, terminator included, fits: fewer bytes cannot be told from a wrong signature.
constexpr uint64_t kSignatureBytes = 12;
constexpr uint64_t kCopyPieceSize = 65536;
// Read flag bit 0: every block through the reader's cache, which keeps what a short read decoded.
constexpr FileReadFlags kReadThroughCache = FileReadFlags(1);
// The older web stream's 5 property bytes and the 8-byte size field the reader skips behind them.
constexpr uint64_t kWebStreamLeadBytes = 5 + 8;

bool IsCompressedChunk(const StorageBlock& block)
{
    return (block.flags & kBlockCompressionMask) != kCompressionNone && !(block.flags & kBlockStreamed) &&
           block.uncompressedSize != block.compressedSize;
}
} // namespace

ArchiveStorageConverter::ArchiveStorageConverter(IArchiveStorageConverterListener* listener, bool threaded)
    : m_Listener(listener), m_RingData(OXLEN_NEW(RingBufferMemoryFileData, kMemFile)(kMemFile)), m_Received(0),
      m_Consumed(0), m_MemoryFile(nullptr), m_Source(nullptr), m_RequiredSize(0), m_Processed(0), m_Total(0),
      m_HeaderRead(false), m_DirectoryReported(false), m_Target(nullptr), m_Creator(nullptr), m_Transfer(kMemFile),
      m_ChunkSize(0), m_Threaded(threaded), m_Failed(false)
{
    m_RingData->SetBlocking(threaded);
    m_MemoryFile = OXLEN_NEW(MemoryFile, kMemFile)(kMemFile, m_RingData, kReadWritePermission);
    m_Thread.SetName("ArchiveStorageConverter");
}

ArchiveStorageConverter::~ArchiveStorageConverter()
{
    m_RingData->SetBlocking(false);
    StopThread();
    if (m_Target != nullptr)
        OXLEN_DELETE(m_Target, kMemFile);
    if (m_Creator != nullptr)
        OXLEN_DELETE(m_Creator, kMemFile);
    if (m_Source != nullptr)
    {
        m_Source->MakeStorageUnused();
        m_Source->Release();
    }
    OXLEN_DELETE(m_MemoryFile, kMemFile);
    m_RingData->Release();
}

void ArchiveStorageConverter::StopThread()
{
    m_Thread.SignalQuit();
    m_DataArrived.Signal();
    m_Thread.WaitForExit(true);
}

void* ArchiveStorageConverter::ConversionThread(void* data)
{
    ArchiveStorageConverter& converter = *static_cast<ArchiveStorageConverter*>(data);
    while (!converter.m_Thread.IsQuitSignaled())
    {
        if (converter.DecompressAndStore() == kProcessFailed)
        {
            converter.m_Failed.store(true);
            // A writer waiting for room in the full buffer is let go, and takes no more.
            converter.m_RingData->SetBlocking(false);
            converter.m_RingData->ConsumeReadBytes(converter.m_Received.load());
            return nullptr;
        }
        converter.m_DataArrived.WaitForSignal();
    }
    return nullptr;
}

int ArchiveStorageConverter::ProcessData(const void* data, size_t size)
{
    // Checked first: after a failure of the thread nobody makes room in the buffer any more.
    if (m_Failed.load())
        return kProcessFailed;
    const uint64_t written = m_RingData->Write(0, size, data);
    m_Received.fetch_add(written);
    if (written < size)
    {
        m_Failed.store(true);
        return kProcessFailed;
    }
    if (!m_Threaded)
    {
        const int result = DecompressAndStore();
        if (result == kProcessFailed)
            m_Failed.store(true);
        return result;
    }
    if (!m_Thread.IsRunning() && !m_Thread.IsQuitSignaled() && !m_Thread.Run(&ConversionThread, this, 0))
    {
        m_Failed.store(true);
        return kProcessFailed;
    }
    m_DataArrived.Signal();
    return kProcessAccepted;
}

int ArchiveStorageConverter::ReadHeaderFromMemoryFile()
{
    if (m_RequiredSize == 0)
    {
        if (m_MemoryFile->Size() <= kSignatureBytes)
            return kProcessNeedsMoreData;
        Header header;
        BlocksInfo blocksInfo;
        FileSystemEntry entry = IFileAdapter::CreateFileSystemEntry(kMemFile, m_MemoryFile, false);
        FileAccessor file;
        ReadResult result = kReadInvalid;
        if (file.Open(entry, kReadPermission, kNormalBehavior) && file.Seek(0, kBeginning) &&
            ReadHeaderSignature(file, header) == 0)
            result = CanReadHeaderAndBlocksInfo(header)
                         ? ReadHeaderAndBlocksInfo_OxlenWebAndOxlenRaw(file, header, blocksInfo)
                         : ReadHeader(file, header);
        file.Close();
        if (result == kReadIncomplete)
            return kProcessNeedsMoreData;
        if (result != kReadOk)
        {
            ErrorString("Unable to read header from archive stream");
            return kProcessFailed;
        }
        const uint64_t required = GetSizeRequiredToParseHeaderAndBlocksInfo(header);
        if (required == 0 || header.size < required)
            return LogUndeclaredSize(header.size);
        m_RequiredSize = required;
    }
    if (m_MemoryFile->Size() < m_RequiredSize)
        return kProcessNeedsMoreData;

    ArchiveStorageReader* source = OXLEN_NEW(ArchiveStorageReader, kMemFile)(kMemFile);
    FileSystemEntry entry = IFileAdapter::CreateFileSystemEntry(kMemFile, m_MemoryFile, false);
    // The reader's messages would name an empty path: this one names the stream.
    const int result = source->Initialize(entry, 0, true, false);
    if (result != kReadOk)
    {
        source->Release();
        // The data may start a little after the tables, behind padding still to come.
        if (result == kReadIncomplete)
            return kProcessNeedsMoreData;
        ErrorString("Unable to read header from archive stream");
        return kProcessFailed;
    }
    // A copy ends at the declared size, and a conversion could not tell a cut stream from a whole one.
    if (source->GetHeader().size < source->GetDataEnd())
    {
        const uint64_t declared = source->GetHeader().size;
        source->MakeStorageUnused();
        source->Release();
        return LogUndeclaredSize(declared);
    }
    m_Source = source;
    m_Consumed = m_MemoryFile->Position();
    m_Processed.store(0);
    m_Total.store(source->GetUncompressedSize());
    m_HeaderRead.store(true);
    return kProcessAccepted;
}

int ArchiveStorageConverter::LogUndeclaredSize(uint64_t declared)
{
    ErrorStringMsg("Archive stream does not declare a size that holds its contents: %llu",
                   (unsigned long long)declared);
    return kProcessFailed;
}

int ArchiveStorageConverter::DecompressAndStore()
{
    if (!m_HeaderRead.load())
    {
        const int result = ReadHeaderFromMemoryFile();
        if (result != kProcessAccepted)
            return result;
        if (m_Listener != nullptr && !m_Listener->OnArchiveStorageBlocksInfoProcessed(this, m_Source))
            return kProcessFailed;
    }
    if (!ReportDirectory())
        return kProcessFailed;
    if (m_Target == nullptr && m_Creator == nullptr)
    {
        ErrorString("No target archive was chosen for the archive stream");
        return kProcessFailed;
    }
    const int result = m_Target != nullptr ? CopyData() : ConvertData();
    // The older web stream's directory comes with its first data.
    return result != kProcessFailed && !ReportDirectory() ? int(kProcessFailed) : result;
}

bool ArchiveStorageConverter::ReportDirectory()
{
    if (!m_Source->IsDirectoryRead() || m_DirectoryReported)
        return true;
    m_DirectoryReported = true;
    return m_Listener == nullptr || m_Listener->OnArchiveStorageDirectoryInfoProcessed(this, m_Source);
}

int ArchiveStorageConverter::CopyData()
{
    while (m_Processed.load() < m_Total.load())
    {
        const uint64_t processed = m_Processed.load();
        const uint64_t piece = std::min(kCopyPieceSize, m_Total.load() - processed);
        uint64_t read = 0;
        if (!m_MemoryFile->Read(processed, piece, m_Transfer.data(), read, kFileReadNoFlags))
            return kProcessFailed;
        if (read == 0)
            return kProcessNeedsMoreData;
        if (!ArchiveStorageFields::WriteBytes(*m_Target, m_Transfer.data(), read))
        {
            ErrorString("Unable to copy archive stream to its target file");
            return kProcessFailed;
        }
        m_Processed.store(processed + read);
        m_Consumed = processed + read;
        m_RingData->ConsumeReadBytes(m_Consumed);
    }
    return kProcessAccepted;
}

bool ArchiveStorageConverter::CanReadBlock(uint32_t index) const
{
    const StorageBlock& block = m_Source->GetBlocksInfo().blocks[index];
    const uint64_t start = m_Source->GetDataStart() + m_Source->GetCompressedOffsets()[index];
    const uint64_t available = m_MemoryFile->Size();
    // A compressed chunk is decoded whole, and what a short read took would be given back.
    if (IsCompressedChunk(block))
        return available >= start + block.compressedSize;
    // Other blocks are read as their bytes come, from their start; the older web stream's first read
    // goes on behind its skipped size field.
    const bool webStream = index == 0 && m_Source->GetHeader().signature == kSignatureWeb;
    const uint64_t lead = webStream ? std::min<uint64_t>(kWebStreamLeadBytes, block.compressedSize + 8) : 0;
    return available >= start + lead;
}

int ArchiveStorageConverter::ConvertData()
{
    const dynamic_array<uint64_t>& blockEnds = m_Source->GetUncompressedOffsets();
    while (m_Processed.load() < m_Total.load())
    {
        const uint64_t processed = m_Processed.load();
        uint32_t index = 0;
        if (!m_Source->GetUncompressedBlockIndex(processed, index))
            return kProcessFailed;
        if (!CanReadBlock(index))
            return kProcessNeedsMoreData;
        // Reads stay inside one block: the reader then reads ahead no more than the block needs.
        const uint64_t wanted =
            std::min({uint64_t(m_ChunkSize), m_Total.load() - processed, blockEnds[index + 1] - processed});
        uint64_t read = 0;
        if (!m_Source->Read(processed, wanted, m_Transfer.data(), &read, kReadThroughCache))
        {
            ErrorString("Unable to read data from archive stream");
            return kProcessFailed;
        }
        if (read == 0)
            return kProcessNeedsMoreData;
        if (!m_Creator->AppendData(m_Transfer.data(), read))
            return kProcessFailed;
        m_Processed.store(processed + read);
        m_Consumed = m_MemoryFile->Position();
        m_RingData->ConsumeReadBytes(m_Consumed);
        if (read < wanted)
            return kProcessNeedsMoreData;
    }
    return kProcessAccepted;
}

bool ArchiveStorageConverter::InitializeTargetArchive(const core::string& path, CompressionType type,
                                                      uint32_t chunkSize, CompressionLevel level, uint32_t crcRequested)
{
    if (m_Source == nullptr || m_Target != nullptr || m_Creator != nullptr)
        return false;
    if (!ArchiveRequiresConversion(type))
    {
        m_Target = OXLEN_NEW(FileAccessor, kMemFile)();
        if (!m_Target->Open(path.c_str(), kWritePermission, kNormalBehavior))
        {
            ErrorStringMsg("Unable to open archive file for writing: '%s'", path.c_str());
            OXLEN_DELETE(m_Target, kMemFile);
            m_Target = nullptr;
            return false;
        }
        m_Total.store(m_Source->GetHeader().size);
        m_Transfer.resize_uninitialized(kCopyPieceSize);
        return true;
    }

    m_ChunkSize = chunkSize;
    m_Creator = OXLEN_NEW(ArchiveStorageCreator, kMemFile)();
    bool begun = m_Creator->Initialize(path, false, false, crcRequested);
    if (!begun)
        ErrorStringMsg("Failed to initialize storage creator for file: '%s'", path.c_str());
    else
        begun = chunkSize != 0 && (type == kCompressionNone ? m_Creator->BeginStreamBlock(type, level)
                                                            : m_Creator->BeginBlock(type, level, chunkSize));
    if (!begun)
    {
        ErrorStringMsg("Failed to write archive for %s file: '%s'",
                       type == kCompressionNone ? "stream based" : "block based", path.c_str());
        OXLEN_DELETE(m_Creator, kMemFile);
        m_Creator = nullptr;
        return false;
    }
    m_Transfer.resize_uninitialized(chunkSize);
    if (m_Threaded)
    {
        // Two reads' worth of the largest piece that must be present at once, plus the two ring
        // blocks a range straddles: a download is never held whole.
        const uint64_t largest = std::max<uint64_t>(chunkSize, 3ull * m_Source->GetMaxBlockSizeEstimate());
        m_RingData->SetGrowable(false);
        m_RingData->SetMaxAllocatedBlocksCount(largest * 2 / RingBufferMemoryFileData::kDefaultBlockSize + 2);
    }
    return true;
}

bool ArchiveStorageConverter::ArchiveRequiresConversion(CompressionType type) const
{
    if (m_Source == nullptr)
        return false;
    const dynamic_array<StorageBlock>& blocks = m_Source->GetBlocksInfo().blocks;
    const auto isLz4 = [](uint32_t blockType)
    { return blockType == kCompressionLz4 || blockType == kCompressionLz4HC; };
    if (isLz4(type) && (blocks.empty() || std::any_of(blocks.begin(), blocks.end(),
                                                      [&](const StorageBlock& block)
                                                      { return isLz4(block.flags & kBlockCompressionMask); })))
        return false;
    for (const StorageBlock& block : blocks)
    {
        const uint32_t blockType = block.flags & kBlockCompressionMask;
        if ((block.flags & kBlockStreamed) && blockType != kCompressionNone)
            return true;
        const bool matches = type == kCompressionLz4 ? isLz4(blockType) : blockType == type;
        if (!matches)
            return true;
    }
    return false;
}

bool ArchiveStorageConverter::FinalizeTargetArchive(uint32_t* crcOut)
{
    m_RingData->NotifyWriteDone();
    m_RingData->SetBlocking(false);
    StopThread();
    if (m_Failed.load())
        return false;
    const int result = DecompressAndStore();
    if (result != kProcessAccepted)
    {
        if (result == kProcessNeedsMoreData)
            ErrorString("The archive stream ended before the archive was complete");
        m_Failed.store(true);
        return false;
    }
    if (m_Target != nullptr)
    {
        const bool closed = m_Target->Close();
        OXLEN_DELETE(m_Target, kMemFile);
        m_Target = nullptr;
        if (!closed)
        {
            ErrorString("Failed to close archive file after conversion");
            return false;
        }
        if (crcOut != nullptr)
            *crcOut = 0;
        return true;
    }
    bool finalized = m_Source->IsDirectoryRead();
    if (!finalized)
        ErrorString("The directory of the archive stream could not be read");
    // The uncompressed layout is kept: every node at its offset.
    for (const Node& node : m_Source->GetDirectory().nodes)
        finalized = finalized && m_Creator->AppendRawNode(node.path, NodeFlags(node.flags), node.offset, node.size);
    finalized = finalized && m_Creator->Finalize(crcOut);
    OXLEN_DELETE(m_Creator, kMemFile);
    m_Creator = nullptr;
    return finalized;
}

float ArchiveStorageConverter::GetProgress() const
{
    const uint64_t total = m_Total.load();
    if (!m_HeaderRead.load() || total == 0)
        return 0.0f;
    return float(m_Processed.load()) / float(total);
}

const DirectoryInfo* ArchiveStorageConverter::GetDirectoryInfo() const
{
    return m_HeaderRead.load() ? &m_Source->GetDirectory() : nullptr;
}

uint64_t ArchiveStorageConverter::GetOriginalArchiveSize() const
{
    return m_HeaderRead.load() ? m_Source->GetHeader().size : 0;
}

uint64_t ArchiveStorageConverter::GetUncompressedArchiveSize() const
{
    if (!m_HeaderRead.load())
        return 0;
    uint64_t size = m_Source->GetUncompressedSize() + GetHeaderSize(m_Source->GetHeader()) + 4 + 20 +
                    kStorageBlockRecordSize * m_Source->GetBlocksInfo().blocks.size();
    for (const Node& node : m_Source->GetDirectory().nodes)
        size += kNodeRecordMinimumSize + node.path.size();
    return size;
}
