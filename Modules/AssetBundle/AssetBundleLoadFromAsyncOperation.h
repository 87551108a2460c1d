#pragma once
// AssetBundleLoadFromAsyncOperation: the common part of opening a bundle. The archive storage is
// prepared (and checked against the expected CRC-32), then on the loading thread its serialized
// files are mounted under "archive:/" and mapped into the persistent manager and the bundle object
// is read; on the main thread the bundle is registered with the bundle manager. Every failure ends
// in one result code (the first one set wins) with its message, logged once on the main thread
// unless the load was cancelled; a failure leaves no stream mapped and nothing mounted.
//
// A new operation holds two references: the creator's and the loading pipeline's, which
// IntegrateWithPreloadManager or IntegrateImmediately gives up.
#include <atomic>
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/PreloadManager/PreloadManagerOperation.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystemTypes.h"

class AssetBundle;
class ArchiveStorageReader;
class FileSystemEntry;
namespace ArchiveStorageHeader
{
struct DirectoryInfo;
}

class AssetBundleLoadFromAsyncOperation : public PreloadManagerOperation
{
public:
    enum AssetBundleLoadResult : int32_t
    {
        kResultSuccess = 0,
        kResultCancelled = 1,
        kResultCrcMismatch = 2,
        kResultCacheFailed = 3,
        kResultNotAnAssetBundle = 4,
        kResultNoSerializedData = 5,
        kResultIncompatible = 6,
        kResultAlreadyLoaded = 7,
        kResultReadFailed = 8,
        kResultDecompressFailed = 9,
        kResultMoveFailed = 10,
        kResultDeleteTargetFailed = 11,
        kResultTargetIsLoaded = 12,
        kResultTargetNotAnArchive = 13,
    };

    // What InitializeAssetBundleStorage answers.
    enum StorageState : int
    {
        kStorageFailed = -1,
        kStorageReady = 0,
        kStorageNeedsConversion = 1,
    };

    explicit AssetBundleLoadFromAsyncOperation(MemLabelId label);

    bool IsDone() const override;
    void Perform() override;
    void IntegrateMainThread() override;
    core::string GetDebugName() override;
    virtual void Cancel();

    // Nothing when a result is set already; a null message takes the result's own text.
    void SetResult(AssetBundleLoadResult result, const char* message);
    AssetBundleLoadResult GetResult() const { return AssetBundleLoadResult(m_Result.load(std::memory_order_acquire)); }
    core::string GetResultStr() const;
    // The text of the result naming the bundle; the internal-error text for an unknown code.
    static core::string GetResultStr(AssetBundleLoadResult result, const char* name);

    // The archive at the offset of the file: ready (the reader is kept), needs conversion or
    // failed (StorageState). The path form may close the file while it is unused.
    int InitializeAssetBundleStorage(const core::string& path, VFS::FileSize offset, uint64_t* outArchiveSize);
    int InitializeAssetBundleStorage(FileSystemEntry& entry, VFS::FileSize offset, bool mayCloseWhenUnused,
                                     uint64_t* outArchiveSize);
    // True without an expected CRC; sets the CRC-mismatch result when the data's CRC differs.
    bool IsCrc32Valid();
    // The CRC-32 of the archive's uncompressed data (of what could be read of it).
    static uint32_t ComputeArchiveCrc32(ArchiveStorageReader& reader);
    // At least one entry is a serialized file.
    static bool IsDirectoryInfoValid(const ArchiveStorageHeader::DirectoryInfo& directory);

    // Queues the operation on the preload manager and gives up the pipeline's reference.
    void IntegrateWithPreloadManager();
    // Performs and integrates it on this thread and gives up the pipeline's reference.
    void IntegrateImmediately();

    // Null until the bundle was registered.
    AssetBundle* GetAssetBundle() const;
    // Runs the main-thread integration until the operation is done, then GetAssetBundle.
    AssetBundle* GetAssetBundleBlocking();

    void SetExpectedCrc(uint32_t crc) { m_ExpectedCrc = crc; }
    void SetEnableCompatibilityChecks(bool enable) { m_EnableCompatibilityChecks = enable; }
    const core::string& GetDisplayName() const { return m_DisplayName; }

protected:
    ~AssetBundleLoadFromAsyncOperation() override;
    bool InitializeAssetBundle();
    void PrintErrorIfNeeded();
    void ReleaseArchiveReader();

    core::string m_OwnedArchivePath;
    bool m_OwnedArchivePathIsCached = false;
    ArchiveStorageReader* m_ArchiveReader = nullptr;
    std::atomic<int32_t> m_AssetBundleInstanceID{0};
    AssetBundle* m_LoadedAssetBundle = nullptr;
    uint32_t m_ExpectedCrc = 0;
    std::atomic<int32_t> m_Result{kResultSuccess};
    core::string m_ResultString;
    mutable Mutex m_ResultMutex;
    core::string m_AssetBundlePath;
    core::string m_DisplayName;
    bool m_EnableCompatibilityChecks = true;
    AwakeFromLoadQueue m_AwakeQueue;

private:
    // The paths of the archive's serialized files under its mount prefix; false (result set) when
    // it has none.
    bool CollectSerializedFilePaths(dynamic_array<core::string>& paths);
    // Undoes the mapping of the files and the mount after a failure, with the result.
    void FailMapping(const dynamic_array<core::string>& paths, AssetBundleLoadResult result, const char* message);
    void ReadBundleObject(const core::string& firstPath);
};
