#include "Modules/AssetBundle/AssetBundleLoadFromStreamAsyncOperation.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Utilities/FormatString.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageConverter.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageHeader.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

namespace
{
const char* const kLockFilename = "__lock";
const char* const kFallbackFolderName = "OxlenAssetBundle";
constexpr int kTempDirectoryAttempts = 100;
// The folder and its files are kept out of device backups and indexing.
constexpr uint32_t kOutputFolderFlags = 3;

ThreadPriority ConverterPriority(int priority)
{
    return ThreadPriority(priority < 0 ? 0 : priority > 4 ? 4 : priority);
}
} // namespace

void ScheduleAssetBundleJob(void (*job)(void*), void* operation)
{
    if (BackgroundJobQueue* queue = GetBackgroundJobQueue())
        queue->ScheduleJobInternal(job, operation, BackgroundJobQueue::JobFence());
    else
        job(operation);
}

AssetBundleLoadFromStreamAsyncOperation::AssetBundleLoadFromStreamAsyncOperation(MemLabelId label, bool blockingInput)
    : AssetBundleLoadFromAsyncOperation(label), m_CachePath(label), m_BlockingInput(blockingInput)
{
}

AssetBundleLoadFromStreamAsyncOperation::~AssetBundleLoadFromStreamAsyncOperation()
{
    // The base then deletes a folder no bundle took over, also that of a cancelled load.
    DeleteConverter();
    m_LockFile.Close();
}

void AssetBundleLoadFromStreamAsyncOperation::DeleteConverter()
{
    if (m_Converter != nullptr)
        OXLEN_DELETE(m_Converter, kMemFile);
}

float AssetBundleLoadFromStreamAsyncOperation::GetProgress() const
{
    if (m_AssetBundleInstanceID.load(std::memory_order_acquire) != 0)
        return 1.0f;
    return 0.1f * m_Progress + 0.9f * m_ConversionProgress;
}

void AssetBundleLoadFromStreamAsyncOperation::SetPriority(int priority)
{
    AssetBundleLoadFromAsyncOperation::SetPriority(priority);
    if (m_Converter != nullptr)
        m_Converter->SetPriority(ConverterPriority(priority));
}

void AssetBundleLoadFromStreamAsyncOperation::CancelNoReferenceDecrement()
{
    AssetBundleLoadFromAsyncOperation::Cancel();
    // Dropped unfinished: finishing a copy of part of the archive would report the missing rest,
    // and a cancelled load prints nothing.
    DeleteConverter();
}

void AssetBundleLoadFromStreamAsyncOperation::Cancel()
{
    const bool hadResult = GetResult() != kResultSuccess;
    CancelNoReferenceDecrement();
    if (!hadResult)
        Release();
}

uint64_t AssetBundleLoadFromStreamAsyncOperation::GetDownloadedBytes() const
{
    return m_Converter != nullptr ? m_Converter->GetOriginalArchiveSize() : 0;
}

bool AssetBundleLoadFromStreamAsyncOperation::FeedStream(const void* data, size_t size)
{
    if (GetResult() != kResultSuccess || m_ArchiveReader != nullptr)
        return false;
    if (m_Converter == nullptr)
    {
        m_Converter = OXLEN_NEW(ArchiveStorageConverter, kMemFile)(this, m_BlockingInput);
        m_Converter->SetPriority(ConverterPriority(GetPriority()));
    }
    if (data != nullptr && size != 0 && m_Converter->ProcessData(data, size) < 0)
    {
        SetResult(kResultDecompressFailed, nullptr);
        return false;
    }
    m_ConversionProgress = m_Converter->GetProgress();
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::FinalizeStream()
{
    if (GetResult() != kResultSuccess || m_ArchiveReader != nullptr)
        return false;
    if (!FinalizeArchiveCreator())
    {
        SetResult(kResultDecompressFailed, nullptr);
        return false;
    }
    m_ConversionProgress = 1.0f;
    return true;
}

core::string AssetBundleLoadFromStreamAsyncOperation::OutputFilePath(const char* name) const
{
    return AppendPathName(m_OwnedArchivePath, name);
}

bool AssetBundleLoadFromStreamAsyncOperation::FinalizeArchiveCreator()
{
    if (m_Converter == nullptr)
        return false;
    uint32_t computedCrc = 0;
    const bool finished = m_Converter->FinalizeTargetArchive(&computedCrc);
    DeleteConverter();
    if (!finished || GetResult() != kResultSuccess)
        return false;
    const core::string archivePath = OutputFilePath(kCachedArchiveFilename);
    if (m_ExpectedCrc != 0)
    {
        if (computedCrc == 0)
        {
            // A copy: the CRC is computed over the stored data as it is opened.
            if (InitializeAssetBundleStorage(archivePath, 0, nullptr) != kStorageReady)
                return false;
            ReleaseArchiveReader();
        }
        else if (computedCrc != m_ExpectedCrc)
        {
            SetResult(kResultCrcMismatch,
                      Format("CRC Mismatch. Provided %x, calculated %x from data. Will not load AssetBundle '%s'",
                             m_ExpectedCrc, computedCrc, m_DisplayName.c_str())
                          .c_str());
            return false;
        }
        m_ExpectedCrc = 0;
    }
    m_LockFile.Close();
    return InitializeAssetBundleStorage(archivePath, 0, nullptr) == kStorageReady;
}

bool AssetBundleLoadFromStreamAsyncOperation::OnArchiveStorageBlocksInfoProcessed(ArchiveStorageConverter* converter,
                                                                                  ArchiveStorageReader*)
{
    if (!TryInitializeDiskCache() && !TryInitializeMemoryCache())
    {
        SetResult(kResultCacheFailed, nullptr);
        return false;
    }
    SetFileFlags(m_OwnedArchivePath, kOutputFolderFlags, kOutputFolderFlags);
    if (!m_LockFile.Open(OutputFilePath(kLockFilename), kWritePermission))
    {
        SetResult(kResultCacheFailed, nullptr);
        return false;
    }
    // Advisory: the in-memory file system keeps no locks, and no other process shares its folders.
    (void)m_LockFile.Lock(kExclusive, false);
    if (!converter->InitializeTargetArchive(OutputFilePath(kCachedArchiveFilename), kCompressionLz4,
                                            kCachedArchiveChunkSize, CompressionLevel(1), 0))
    {
        SetResult(kResultDecompressFailed, nullptr);
        return false;
    }
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::OnArchiveStorageDirectoryInfoProcessed(ArchiveStorageConverter* converter,
                                                                                    ArchiveStorageReader*)
{
    const ArchiveStorageHeader::DirectoryInfo* directory = converter->GetDirectoryInfo();
    if (directory != nullptr && IsDirectoryInfoValid(*directory))
        return true;
    SetResult(kResultNotAnAssetBundle, nullptr);
    return false;
}

bool AssetBundleLoadFromStreamAsyncOperation::TryInitializeMemoryCache()
{
    m_CachePath.clear();
    GetFileSystem().MountMemoryFileSystem();
    m_OwnedArchivePath = CreateTempOutputDirectory("mem:/");
    if (m_OwnedArchivePath.empty())
    {
        GetFileSystem().UnmountMemoryFileSystem();
        return false;
    }
    m_OwnedArchivePathIsCached = false;
    return true;
}

core::string AssetBundleLoadFromStreamAsyncOperation::CreateTempOutputDirectory(const char* base)
{
    const ArchiveStorageHeader::DirectoryInfo* directory =
        m_Converter != nullptr ? m_Converter->GetDirectoryInfo() : nullptr;
    const bool named = directory != nullptr && !directory->nodes.empty();
    core::string name(named ? directory->nodes[0].path.c_str() : kFallbackFolderName, kMemTempAlloc);
    return CreateUniqueTempDirectory(AppendPathName(base, name), kTempDirectoryAttempts);
}

AssetBundleLoadFromMemoryAsyncOperation::AssetBundleLoadFromMemoryAsyncOperation(MemLabelId label)
    : AssetBundleLoadFromStreamAsyncOperation(label, true)
{
    m_DisplayName = "Memory";
}

void AssetBundleLoadFromMemoryAsyncOperation::Execute(const void* data, size_t size)
{
    if (!FeedStream(data, size))
    {
        IntegrateWithPreloadManager();
        return;
    }
    ScheduleAssetBundleJob(&FinalizeJob, this);
}

void AssetBundleLoadFromMemoryAsyncOperation::FinalizeJob(void* userData)
{
    AssetBundleLoadFromMemoryAsyncOperation* operation = static_cast<AssetBundleLoadFromMemoryAsyncOperation*>(userData);
    if (operation->GetResult() != kResultCancelled)
        operation->FinalizeStream();
    operation->IntegrateWithPreloadManager();
}

void AssetBundleLoadFromMemoryAsyncOperation::ExecuteSynchronously(const void* data, size_t size)
{
    if (FeedStream(data, size))
        FinalizeStream();
    IntegrateImmediately();
}
