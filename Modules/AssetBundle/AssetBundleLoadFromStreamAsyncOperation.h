#pragma once
// AssetBundleLoadFromStreamAsyncOperation: a bundle that arrives as a stream of bytes (from memory,
// a managed stream, a download) or whose archive cannot be read in place is fed through an archive
// converter into a block-based copy, "__data" in a temporary folder of the in-memory file system,
// which becomes the archive the bundle reads. The folder belongs to the bundle once it is created
// and is deleted with the operation otherwise (also when the load is cancelled).
//
// AssetBundleLoadFromMemoryAsyncOperation ("Memory") feeds a byte array on the caller's thread and
// finalises the copy as a background job.
#include <cstddef>
#include <cstdint>

#include "Modules/AssetBundle/AssetBundleLoadFromAsyncOperation.h"
#include "Runtime/File/File.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/IArchiveStorageConverterListener.h"

class AssetBundleLoadFromStreamAsyncOperation : public AssetBundleLoadFromAsyncOperation,
                                                public IArchiveStorageConverterListener
{
public:
    static constexpr const char* kCachedArchiveFilename = "__data";
    // The largest piece a file or stream is fed in, and the block size of the converted copy.
    static constexpr uint32_t kCachedArchiveChunkSize = 131072;

    AssetBundleLoadFromStreamAsyncOperation(MemLabelId label, bool blockingInput);

    float GetProgress() const override;
    void SetPriority(int priority) override;
    void Cancel() override;
    // Cancels without giving up the pipeline's reference.
    void CancelNoReferenceDecrement();

    // False once a result is set or the archive is open; the first call creates the converter.
    bool FeedStream(const void* data, size_t size);
    // Finishes the copy, checks it against the expected CRC-32 and opens it.
    bool FinalizeStream();
    uint64_t GetDownloadedBytes() const;
    // A copy of this bundle version kept from an earlier download; none without a cache.
    virtual bool LoadCachedArchive() { return false; }

    bool OnArchiveStorageBlocksInfoProcessed(ArchiveStorageConverter* converter, ArchiveStorageReader* reader) override;
    bool OnArchiveStorageDirectoryInfoProcessed(ArchiveStorageConverter* converter,
                                                ArchiveStorageReader* reader) override;

protected:
    ~AssetBundleLoadFromStreamAsyncOperation() override;

    // The bundle cache holds no copies yet: every copy takes the in-memory folder.
    bool TryInitializeDiskCache() { return false; }
    bool TryInitializeMemoryCache();
    bool FinalizeArchiveCreator();
    core::string CreateTempOutputDirectory(const char* base);
    core::string OutputFilePath(const char* name) const;
    void DeleteConverter();

    ArchiveStorageConverter* m_Converter = nullptr;
    float m_ConversionProgress = 0.0f;
    File m_LockFile;
    core::string m_CachePath;
    bool m_BlockingInput;
};

class AssetBundleLoadFromMemoryAsyncOperation : public AssetBundleLoadFromStreamAsyncOperation
{
public:
    explicit AssetBundleLoadFromMemoryAsyncOperation(MemLabelId label);

    // Feeds the bytes now; finalising and queueing follow as a background job.
    void Execute(const void* data, size_t size);
    void ExecuteSynchronously(const void* data, size_t size);

private:
    static void FinalizeJob(void* operation);
};

// Runs the job on the background job queue, or at once when there is none.
void ScheduleAssetBundleJob(void (*job)(void*), void* operation);
