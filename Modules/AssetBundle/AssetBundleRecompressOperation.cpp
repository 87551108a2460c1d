#include "Modules/AssetBundle/AssetBundleRecompressOperation.h"

#include <algorithm>

#include "Modules/AssetBundle/AssetBundle.h"
#include "Modules/AssetBundle/AssetBundleLoadFromPrefix.h"
#include "Modules/AssetBundle/AssetBundleManager.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/File/File.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/FormatString.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageConverter.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageHeader.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

namespace
{
typedef AssetBundleLoadFromAsyncOperation Load;

constexpr size_t kReadChunkSize = 131072;
constexpr float kFeedingProgressLimit = 0.99f;

core::string UnsupportedMethodMessage(CompressionType type)
{
    return Format("The selected Compression Method %d cannot be used for Recompression", int(type));
}

bool IsRecompressionTarget(CompressionType type)
{
    return type == kCompressionNone || type == kCompressionLz4;
}

ThreadPriority ClampedPriority(int priority)
{
    return ThreadPriority(priority < kLowestPriority ? kLowestPriority
                          : priority > kHighestPriority ? kHighestPriority
                                                        : priority);
}

bool IsFileOfLoadedBundle(const core::string& normalizedPath)
{
    dynamic_array<AssetBundle*> bundles(kMemTempAlloc);
    GetAssetBundleManager().GetAllLoadedAssetBundles(bundles);
    for (const AssetBundle* bundle : bundles)
    {
        if (bundle->m_ArchiveReader != nullptr &&
            FlattenRelativePath(bundle->m_ArchiveReader->GetPath(), false) == normalizedPath)
            return true;
    }
    return false;
}

bool AreFilesOfArchiveLoaded(const ArchiveStorageHeader::DirectoryInfo& directory)
{
    dynamic_array<core::string> paths(kMemTempAlloc);
    GetAssetBundleSerializedFilePaths(directory, paths);
    PersistentManager& manager = GetPersistentManager();
    for (const core::string& path : paths)
    {
        if (manager.IsStreamLoaded(path))
            return true;
    }
    return false;
}

AssetBundleRecompressOperation* CreateRecompression(const core::string& inputPath, const core::string& outputPath,
                                                    const BuildCompression& method, uint32_t expectedCrc,
                                                    ThreadPriority priority)
{
    auto* operation = OXLEN_NEW(AssetBundleRecompressOperation, kMemDefault)(kMemDefault, inputPath, outputPath,
                                                                             method, expectedCrc);
    operation->SetPriority(priority);
    operation->Schedule();
    return operation;
}
} // namespace

AssetBundleRecompressOperation::AssetBundleRecompressOperation(MemLabelId label, const core::string& inputPath,
                                                               const core::string& outputPath,
                                                               const BuildCompression& method, uint32_t expectedCrc)
    : AsyncOperation(label), m_InputPath(inputPath, label), m_OutputPath(outputPath, label),
      m_TempPath(outputPath, label), m_ExpectedCrc(expectedCrc), m_Compression(method), m_ResultString(label),
      m_Job(RecompressJob, this)
{
    m_TempPath.append(kTempFilenameExtension);
}

AssetBundleRecompressOperation::~AssetBundleRecompressOperation()
{
    DeleteConverter();
}

bool AssetBundleRecompressOperation::IsDone() const
{
    return GetProgress() == 1.0f || GetResult() != Load::kResultSuccess;
}

void AssetBundleRecompressOperation::SetPriority(int priority)
{
    m_Job.SetThreadPriority(ClampedPriority(priority));
}

core::string AssetBundleRecompressOperation::GetResultStr() const
{
    Mutex::AutoLock lock(m_ResultMutex);
    return core::string(m_ResultString, kMemTempAlloc);
}

void AssetBundleRecompressOperation::SetResult(AssetBundleLoadResult result, const char* message)
{
    if (result == Load::kResultSuccess)
        return;
    Mutex::AutoLock lock(m_ResultMutex);
    int32_t expected = Load::kResultSuccess;
    if (!m_Result.compare_exchange_strong(expected, result, std::memory_order_acq_rel))
        return;
    m_ResultString = message != nullptr ? core::string(message, kMemTempAlloc)
                                        : Load::GetResultStr(result, m_InputPath.c_str());
}

void AssetBundleRecompressOperation::Schedule()
{
    BackgroundJobQueue* queue = GetBackgroundJobQueue();
    if (queue == nullptr)
    {
        Recompress();
        return;
    }
    // The job's reference: the operation (and the job object inside it) outlives the job.
    AddRef();
    queue->ScheduleJobInternal(RunJob, this, BackgroundJobQueue::JobFence());
}

void AssetBundleRecompressOperation::RunJob(void* data)
{
    auto* operation = static_cast<AssetBundleRecompressOperation*>(data);
    PriorityMutableBackgroundJob::jobFuncWrapper(&operation->m_Job);
    operation->Release();
}

void AssetBundleRecompressOperation::RecompressJob(void* data)
{
    static_cast<AssetBundleRecompressOperation*>(data)->Recompress();
}

void AssetBundleRecompressOperation::CompleteOnMainThread(void* data)
{
    auto* operation = static_cast<AssetBundleRecompressOperation*>(data);
    operation->InvokeCoroutine();
    operation->Release();
}

void AssetBundleRecompressOperation::Recompress()
{
    if (const AssetBundleLoadResult target = IsTargetALoadedAssetBundle(m_OutputPath.c_str()))
    {
        SetResult(target, nullptr);
        return;
    }
    if (!FeedInput())
        return;
    const bool finished = m_Converter->FinalizeTargetArchive(&m_ComputedCrc);
    DeleteConverter();
    if (GetResult() != Load::kResultSuccess)
        return CleanupTempOnError();
    if (!finished)
        return Fail(Load::kResultDecompressFailed);
    if (m_ExpectedCrc != 0 && m_ComputedCrc == 0 && !ComputeTempCrc())
        return Fail(Load::kResultDecompressFailed);
    if (m_ExpectedCrc != 0 && m_ComputedCrc != m_ExpectedCrc)
        return Fail(Load::kResultCrcMismatch);
    // A bundle may have been loaded from the output meanwhile.
    if (const AssetBundleLoadResult target = IsTargetALoadedAssetBundle(m_OutputPath.c_str()))
        return Fail(target);
    if (!DeleteFileIfExists(m_OutputPath.c_str()))
        return Fail(Load::kResultDeleteTargetFailed);
    if (!MoveFileOrDirectory(m_TempPath, m_OutputPath))
        return Fail(Load::kResultMoveFailed);
    // The completion notification's reference, taken before the operation shows itself done.
    AddRef();
    m_Progress.store(1.0f, std::memory_order_release);
    if (BackgroundJobQueue* queue = GetBackgroundJobQueue())
        queue->ScheduleMainThreadJobInternal(CompleteOnMainThread, this);
    else
        CompleteOnMainThread(this);
}

bool AssetBundleRecompressOperation::FeedInput()
{
    File file;
    if (!file.Open(m_InputPath, kReadPermission))
    {
        SetResult(Load::kResultReadFailed, nullptr);
        return false;
    }
    dynamic_array<uint8_t> chunk(kReadChunkSize, kMemTempAlloc);
    uint64_t fed = 0;
    for (;;)
    {
        const size_t size = file.Read(chunk.data(), chunk.size());
        if (size == 0)
            break;
        if (!FeedStream(chunk.data(), size))
        {
            file.Close();
            Fail(Load::kResultReadFailed);
            return false;
        }
        fed += size;
    }
    file.Close();
    if (fed != 0)
        return true;
    Fail(Load::kResultReadFailed);
    return false;
}

bool AssetBundleRecompressOperation::FeedStream(const void* data, size_t size)
{
    if (GetResult() != Load::kResultSuccess)
        return false;
    if (m_Converter == nullptr)
        m_Converter = OXLEN_NEW(ArchiveStorageConverter, kMemFile)(this, false);
    if (size != 0 && m_Converter->ProcessData(data, size) < 0)
    {
        SetResult(Load::kResultDecompressFailed, nullptr);
        return false;
    }
    // All bytes processed is not done yet: finishing, checking and swapping the file follow, and a
    // progress of 1 marks the operation done.
    m_Progress.store(std::min(m_Converter->GetProgress(), kFeedingProgressLimit), std::memory_order_release);
    return true;
}

bool AssetBundleRecompressOperation::ComputeTempCrc()
{
    ArchiveStorageReader* reader = OXLEN_NEW(ArchiveStorageReader, kMemFile)(kMemFile);
    FileSystemEntry entry(m_TempPath);
    const bool opened = reader->Initialize(entry, 0, true, false) == 0;
    if (opened)
        m_ComputedCrc = Load::ComputeArchiveCrc32(*reader);
    reader->Release();
    return opened;
}

void AssetBundleRecompressOperation::DeleteConverter()
{
    if (m_Converter != nullptr)
        OXLEN_DELETE(m_Converter, kMemFile);
}

void AssetBundleRecompressOperation::CleanupTempOnError()
{
    DeleteConverter();
    DeleteFileIfExists(m_TempPath.c_str());
}

void AssetBundleRecompressOperation::Fail(AssetBundleLoadResult result)
{
    CleanupTempOnError();
    SetResult(result, nullptr);
}

bool AssetBundleRecompressOperation::OnArchiveStorageBlocksInfoProcessed(ArchiveStorageConverter* converter,
                                                                          ArchiveStorageReader*)
{
    if (converter->InitializeTargetArchive(m_TempPath, m_Compression.compression, m_Compression.blockSize,
                                           m_Compression.level, m_ExpectedCrc))
        return true;
    SetResult(Load::kResultDecompressFailed, nullptr);
    return false;
}

bool AssetBundleRecompressOperation::OnArchiveStorageDirectoryInfoProcessed(ArchiveStorageConverter* converter,
                                                                            ArchiveStorageReader*)
{
    const ArchiveStorageHeader::DirectoryInfo* directory = converter->GetDirectoryInfo();
    if (directory != nullptr && Load::IsDirectoryInfoValid(*directory))
        return true;
    SetResult(Load::kResultNotAnAssetBundle, nullptr);
    return false;
}

AssetBundleRecompressOperation::AssetBundleLoadResult
AssetBundleRecompressOperation::IsTargetALoadedAssetBundle(const char* path)
{
    if (IsFileOfLoadedBundle(FlattenRelativePath(path, false)))
        return Load::kResultTargetIsLoaded;
    FileSystemEntry entry(path);
    if (!entry.Exists())
        return Load::kResultSuccess;
    ArchiveStorageReader* reader = OXLEN_NEW(ArchiveStorageReader, kMemFile)(kMemFile);
    AssetBundleLoadResult result = Load::kResultSuccess;
    if (reader->Initialize(entry, 0, true, false) != 0)
        result = Load::kResultTargetNotAnArchive;
    else if (reader->IsDirectoryRead() && AreFilesOfArchiveLoaded(reader->GetDirectory()))
        result = Load::kResultTargetIsLoaded;
    reader->Release();
    return result;
}

bool AssetBundleRecompressOperation::DeleteFileIfExists(const char* path)
{
    FileSystemEntry entry(path);
    // A link is never deleted nor followed: the file it names is not ours to replace.
    if (entry.m_handler != nullptr && entry.m_handler->IsSymLink(entry))
        return false;
    if (!entry.Exists())
        return true;
    return !entry.IsDir() && entry.Delete(false);
}

AssetBundleRecompressOperation* RecompressAssetBundleAsync(const core::string& inputPath,
                                                           const core::string& outputPath,
                                                           const BuildCompression& method, uint32_t expectedCrc,
                                                           ThreadPriority priority)
{
    if (!IsRecompressionTarget(method.compression))
    {
        ErrorString(UnsupportedMethodMessage(method.compression).c_str());
        return nullptr;
    }
    return CreateRecompression(inputPath, outputPath, method, expectedCrc, priority);
}

ScriptingObjectPtr RecompressAssetBundleAsync_Internal(const core::string& inputPath, const core::string& outputPath,
                                                       const BuildCompression& method, uint32_t expectedCrc,
                                                       ThreadPriority priority, ScriptingExceptionPtr* exception)
{
    if (!IsRecompressionTarget(method.compression))
    {
        *exception = Scripting::CreateArgumentException("%s", UnsupportedMethodMessage(method.compression).c_str());
        return ScriptingObjectPtr();
    }
    AssetBundleRecompressOperation* operation =
        CreateRecompression(inputPath, outputPath, method, expectedCrc, priority);
    ScriptingObjectPtr managed = WrapAsyncOperationForScripts(
        operation, OptionalType("OxlenEngine.AssetBundleModule.dll", "OxlenEngine", "AssetBundleRecompressOperation"));
    if (managed == nullptr)
        operation->Release();
    return managed;
}
