#pragma once
// Takes the bytes of an archive container as they arrive (a download, an archive being
// recompressed) and writes the archive to a file: copied as it is when it already has the wanted
// form, otherwise decoded through a reader and re-encoded by a creator (an LZMA-streamed bundle
// becomes LZ4-chunked or uncompressed, readable at any offset). The header and tables are parsed as
// soon as they have arrived; the listener then chooses the target from inside
// OnArchiveStorageBlocksInfoProcessed.
//
// Unthreaded, ProcessData does everything it can on the caller's thread, so the converter can be
// fed any pieces of a buffer and finished with FinalizeTargetArchive. Threaded, a conversion thread
// of its own does the work and the caller only writes into a bounded buffer, waiting while it is
// full. Malformed bytes are refused with an error; once refused, every further call fails. The
// stream must declare its size: without it neither its end nor its buffers can be known.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Compression/CompressionTypes.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadPriority.h"
#include "Runtime/Utilities/DynamicArray.h"

class ArchiveStorageCreator;
class ArchiveStorageReader;
class FileAccessor;
class IArchiveStorageConverterListener;
class MemoryFile;
class RingBufferMemoryFileData;
namespace ArchiveStorageHeader
{
struct DirectoryInfo;
}

class ArchiveStorageConverter
{
public:
    enum ProcessResult : int
    {
        kProcessAccepted = 0,
        kProcessNeedsMoreData = 1,
        kProcessFailed = -1,
    };

    ArchiveStorageConverter(IArchiveStorageConverterListener* listener, bool threaded);
    // Waits for the conversion thread.
    ~ArchiveStorageConverter();
    ArchiveStorageConverter(const ArchiveStorageConverter&) = delete;
    ArchiveStorageConverter& operator=(const ArchiveStorageConverter&) = delete;

    // Called once, by the listener, when the blocks info was processed. A copy when the archive
    // has the wanted form already, else a conversion into blocks of the type; the chunk size is
    // also the size of the pieces read from the source.
    bool InitializeTargetArchive(const core::string& path, CompressionType type, uint32_t chunkSize,
                                 CompressionLevel level, uint32_t crcRequested);
    // The next bytes of the stream: a ProcessResult.
    int ProcessData(const void* data, size_t size);
    // Processes what is left and closes the target; crcOut (when given) receives the CRC of a
    // conversion, 0 for a copy.
    bool FinalizeTargetArchive(uint32_t* crcOut);

    // Whether the source archive must be converted to have blocks of the type.
    bool ArchiveRequiresConversion(CompressionType type) const;

    // The getters answer once the header was read, and nothing before.
    float GetProgress() const;
    const ArchiveStorageHeader::DirectoryInfo* GetDirectoryInfo() const;
    uint64_t GetOriginalArchiveSize() const;
    // The size the archive would take with an uncompressed section and data.
    uint64_t GetUncompressedArchiveSize() const;
    void SetPriority(ThreadPriority priority) { m_Thread.SetPriority(priority); }

private:
    static void* ConversionThread(void* converter);
    void StopThread();
    int DecompressAndStore();
    // Tells the listener once the source's directory was read: false when it refuses.
    bool ReportDirectory();
    int ReadHeaderFromMemoryFile();
    int LogUndeclaredSize(uint64_t declared);
    int CopyData();
    int ConvertData();
    // Whether the source's block can be read now: a read that starts past the bytes received fails
    // instead of waiting for them.
    bool CanReadBlock(uint32_t index) const;

    IArchiveStorageConverterListener* m_Listener;
    RingBufferMemoryFileData* m_RingData;
    std::atomic<uint64_t> m_Received;
    uint64_t m_Consumed;
    MemoryFile* m_MemoryFile;
    ArchiveStorageReader* m_Source;
    uint64_t m_RequiredSize;
    std::atomic<uint64_t> m_Processed;
    std::atomic<uint64_t> m_Total;
    // Set once the source exists; the getters of other threads read the source only after it.
    std::atomic<bool> m_HeaderRead;
    bool m_DirectoryReported;
    FileAccessor* m_Target;
    ArchiveStorageCreator* m_Creator;
    dynamic_array<uint8_t> m_Transfer;
    uint32_t m_ChunkSize;
    Thread m_Thread;
    // Signalled with every piece of data and when the thread is to stop.
    Semaphore m_DataArrived;
    bool m_Threaded;
    std::atomic<bool> m_Failed;
};
