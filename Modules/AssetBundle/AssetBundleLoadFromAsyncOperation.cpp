#include "Modules/AssetBundle/AssetBundleLoadFromAsyncOperation.h"

#include <thread>

#include "Modules/AssetBundle/AssetBundle.h"
#include "Modules/AssetBundle/AssetBundleLoadFromPrefix.h"
#include "Modules/AssetBundle/AssetBundleLoadingCache.h"
#include "Modules/AssetBundle/AssetBundleManager.h"
#include "Modules/AssetBundle/AssetBundlePaths.h"
#include "Modules/AssetBundle/AssetBundleUnloading.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/FormatString.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/AssetBundleFileSystem.h"

namespace
{
// How the bundle's serialized files are mapped: the flag the build gives bundle files.
constexpr TransferInstructionFlags kBundleFileTransferFlags = TransferInstructionFlags(0x100);
constexpr size_t kCrcChunkSize = 32768;

profiling::Marker s_LoadAssetBundleMarker(profiling::kProfilerCategoryLoading, "AssetBundle.LoadAssetBundle", 0);
profiling::Marker s_LoadBundleObjectMarker(profiling::kProfilerCategoryLoading, "AssetBundle.LoadBundleObject", 0);
profiling::Marker s_CrcMarker(profiling::kProfilerCategoryLoading, "AssetBundleLoadFromAsyncOperation.IsCrc32Valid",
                              0);

const char* const kInternalErrorText = "The AssetBundle '%s' can't be loaded because of internal error.";

const char* ResultFormat(AssetBundleLoadFromAsyncOperation::AssetBundleLoadResult result)
{
    switch (result)
    {
        case AssetBundleLoadFromAsyncOperation::kResultSuccess:
            return "";
        case AssetBundleLoadFromAsyncOperation::kResultCancelled:
            return "Cancelled loading AssetBundle '%s'.";
        case AssetBundleLoadFromAsyncOperation::kResultCrcMismatch:
            return "AssetBundle '%s' has invalid crc!";
        case AssetBundleLoadFromAsyncOperation::kResultCacheFailed:
            return "Failed to initialize cache for the AssetBundle '%s'.";
        case AssetBundleLoadFromAsyncOperation::kResultNotAnAssetBundle:
            return "The '%s' file is not a valid AssetBundle.";
        case AssetBundleLoadFromAsyncOperation::kResultNoSerializedData:
            return "The AssetBundle '%s' can't be loaded because it doesn't have serialized data.";
        case AssetBundleLoadFromAsyncOperation::kResultIncompatible:
            return "The AssetBundle '%s' can't be loaded because it was not built with the right version or build "
                   "target.";
        case AssetBundleLoadFromAsyncOperation::kResultAlreadyLoaded:
            return "The AssetBundle '%s' can't be loaded because another AssetBundle with the same files is already "
                   "loaded.";
        case AssetBundleLoadFromAsyncOperation::kResultReadFailed:
            return "Failed to read data for the AssetBundle '%s'.";
        case AssetBundleLoadFromAsyncOperation::kResultDecompressFailed:
            return "Failed to decompress data for the AssetBundle '%s'.";
        case AssetBundleLoadFromAsyncOperation::kResultDeleteTargetFailed:
            return "Failed to delete the target of a Recompression operation '%s' ahead of swapping temp file (it may "
                   "be locked or in use).";
        default:
            return kInternalErrorText;
    }
}
} // namespace

AssetBundleLoadFromAsyncOperation::AssetBundleLoadFromAsyncOperation(MemLabelId label)
    : PreloadManagerOperation(label), m_OwnedArchivePath(label), m_ResultString(label), m_AssetBundlePath(label),
      m_DisplayName("<no name>", label), m_AwakeQueue(label)
{
    // The loading pipeline's reference, beside the creator's.
    AddRef();
}

AssetBundleLoadFromAsyncOperation::~AssetBundleLoadFromAsyncOperation()
{
    ReleaseArchiveReader();
    // A converted copy that no bundle took over.
    if (!m_OwnedArchivePath.empty())
        CleanupAssetBundleStorage(nullptr, m_OwnedArchivePath, m_OwnedArchivePathIsCached);
}

void AssetBundleLoadFromAsyncOperation::ReleaseArchiveReader()
{
    if (m_ArchiveReader != nullptr)
        m_ArchiveReader->Release();
    m_ArchiveReader = nullptr;
}

core::string AssetBundleLoadFromAsyncOperation::GetDebugName()
{
    return core::string("AssetBundleCreateAsyncOperation", kMemTempAlloc);
}

bool AssetBundleLoadFromAsyncOperation::IsDone() const
{
    return GetResult() != kResultSuccess || PreloadManagerOperation::IsDone();
}

void AssetBundleLoadFromAsyncOperation::Cancel()
{
    SetResult(kResultCancelled, nullptr);
}

void AssetBundleLoadFromAsyncOperation::SetResult(AssetBundleLoadResult result, const char* message)
{
    if (result == kResultSuccess)
        return;
    Mutex::AutoLock lock(m_ResultMutex);
    int32_t expected = kResultSuccess;
    if (!m_Result.compare_exchange_strong(expected, result, std::memory_order_acq_rel))
        return;
    m_ResultString = message != nullptr ? core::string(message, kMemTempAlloc)
                                        : GetResultStr(result, m_DisplayName.c_str());
}

core::string AssetBundleLoadFromAsyncOperation::GetResultStr() const
{
    Mutex::AutoLock lock(m_ResultMutex);
    return core::string(m_ResultString, kMemTempAlloc);
}

core::string AssetBundleLoadFromAsyncOperation::GetResultStr(AssetBundleLoadResult result, const char* name)
{
    if (result == kResultSuccess)
        return core::string(kMemTempAlloc);
    return Format(ResultFormat(result), name);
}

int AssetBundleLoadFromAsyncOperation::InitializeAssetBundleStorage(const core::string& path, VFS::FileSize offset,
                                                                    uint64_t* outArchiveSize)
{
    FileSystemEntry entry(path);
    return InitializeAssetBundleStorage(entry, offset, true, outArchiveSize);
}

int AssetBundleLoadFromAsyncOperation::InitializeAssetBundleStorage(FileSystemEntry& entry, VFS::FileSize offset,
                                                                    bool mayCloseWhenUnused, uint64_t* outArchiveSize)
{
    ReleaseArchiveReader();
    ArchiveStorageReader* reader = OXLEN_NEW(ArchiveStorageReader, kMemFile)(kMemFile);
    if (reader->Initialize(entry, offset, mayCloseWhenUnused, true) != 0)
    {
        reader->Release();
        return kStorageFailed;
    }
    if (outArchiveSize != nullptr)
        *outArchiveSize = reader->GetHeader().size;
    if (!reader->IsDirectoryRead() || reader->HasStreamBlocks())
    {
        reader->Release();
        return kStorageNeedsConversion;
    }
    m_ArchiveReader = reader;
    if (!IsCrc32Valid())
    {
        ReleaseArchiveReader();
        return kStorageFailed;
    }
    reader->MakeStorageUnused();
    return kStorageReady;
}

uint32_t AssetBundleLoadFromAsyncOperation::ComputeArchiveCrc32(ArchiveStorageReader& reader)
{
    ProfilerMarkerScope sample(s_CrcMarker);
    dynamic_array<uint8_t> chunk(kCrcChunkSize, kMemTempAlloc);
    const uint64_t total = reader.GetUncompressedSize();
    uint32_t crc = CRCBegin();
    for (uint64_t offset = 0; offset < total;)
    {
        uint64_t actual = 0;
        const uint64_t wanted = std::min<uint64_t>(kCrcChunkSize, total - offset);
        if (!reader.Read(offset, wanted, chunk.data(), &actual, kFileReadNoFlags) || actual == 0)
            break;
        crc = CRCFeed(crc, chunk.data(), size_t(actual));
        offset += actual;
    }
    return CRCDone(crc);
}

bool AssetBundleLoadFromAsyncOperation::IsCrc32Valid()
{
    if (m_ArchiveReader == nullptr)
        return false;
    if (m_ExpectedCrc == 0)
        return true;
    const uint32_t crc = ComputeArchiveCrc32(*m_ArchiveReader);
    if (crc == m_ExpectedCrc)
        return true;
    SetResult(kResultCrcMismatch,
              Format("CRC Mismatch. Provided %x, calculated %x from data. Will not load AssetBundle '%s'",
                     m_ExpectedCrc, crc, m_DisplayName.c_str())
                  .c_str());
    return false;
}

bool AssetBundleLoadFromAsyncOperation::IsDirectoryInfoValid(const ArchiveStorageHeader::DirectoryInfo& directory)
{
    for (const ArchiveStorageHeader::Node& node : directory.nodes)
    {
        if (IsAssetBundleSerializedFile(node))
            return true;
    }
    return false;
}

bool AssetBundleLoadFromAsyncOperation::CollectSerializedFilePaths(dynamic_array<core::string>& paths)
{
    const auto& nodes = m_ArchiveReader->GetDirectory().nodes;
    if (nodes.empty())
    {
        SetResult(kResultNoSerializedData, nullptr);
        return false;
    }
    m_ArchiveReader->SetMountPrefix(GetAssetBundlePrefix(nodes[0].path));
    GetAssetBundleSerializedFilePaths(m_ArchiveReader->GetDirectory(), paths);
    if (!paths.empty())
        return true;
    SetResult(kResultNoSerializedData, nullptr);
    return false;
}

void AssetBundleLoadFromAsyncOperation::FailMapping(const dynamic_array<core::string>& paths,
                                                    AssetBundleLoadResult result, const char* message)
{
    SetResult(result, message);
    UnloadAssetBundleFileStreams(paths);
    GetAssetBundleFileSystem()->RemoveArchive(m_ArchiveReader);
}

void AssetBundleLoadFromAsyncOperation::Perform()
{
    ProfilerMarkerScope sample(s_LoadAssetBundleMarker);
    if (m_ArchiveReader == nullptr)
        SetResult(kResultReadFailed, nullptr);
    if (GetResult() != kResultSuccess)
    {
        ReleaseArchiveReader();
        return;
    }
    dynamic_array<core::string> paths(kMemTempAlloc);
    if (!CollectSerializedFilePaths(paths))
        return;
    PersistentManager& manager = GetPersistentManager();
    PersistentManager::AutoLock lock(manager, PersistentManager::kMutexLock);
    for (const core::string& path : paths)
    {
        if (manager.IsStreamLoaded(path))
        {
            SetResult(kResultAlreadyLoaded, nullptr);
            return;
        }
    }
    AssetBundleFileSystem* fileSystem = GetAssetBundleFileSystem();
    if (fileSystem == nullptr || !fileSystem->AddArchive(m_ArchiveReader))
    {
        SetResult(kResultReadFailed, nullptr);
        return;
    }
    for (const core::string& path : paths)
    {
        if (!manager.LoadFileStream(path, path, kBundleFileTransferFlags, 0, VFS::FileSize(-1),
                                    &AssetBundleLoadingCache::CreateCacheReader))
        {
            FailMapping(paths, kResultIncompatible, nullptr);
            return;
        }
    }
    if (m_EnableCompatibilityChecks)
    {
        for (const core::string& path : paths)
        {
            core::string error(kMemTempAlloc);
            if (!TestAssetBundleCompatibility(path, m_DisplayName, error))
            {
                FailMapping(paths, kResultIncompatible, error.c_str());
                return;
            }
        }
    }
    ReadBundleObject(paths[0]);
}

void AssetBundleLoadFromAsyncOperation::ReadBundleObject(const core::string& firstPath)
{
    PersistentManager& manager = GetPersistentManager();
    int32_t instanceID = 0;
    for (long long fileID : {1LL, 2LL})
    {
        const int32_t candidate = manager.GetInstanceIDFromPathAndFileID(firstPath, fileID);
        if (manager.GetSerializedType(candidate) == TypeOf<AssetBundle>())
        {
            instanceID = candidate;
            break;
        }
    }
    if (instanceID == 0)
        return;
    ProfilerMarkerScope sample(s_LoadBundleObjectMarker);
    m_LoadedAssetBundle = dynamic_cast<AssetBundle*>(manager.ReadObjectThreaded(instanceID, PersistentManager::kMutexLock));
    m_AssetBundlePath = manager.GetPathName(instanceID);
    manager.ExtractAwakeFromLoadQueue(&instanceID, 1, m_AwakeQueue, PersistentManager::kMutexLock);
}

void AssetBundleLoadFromAsyncOperation::IntegrateMainThread()
{
    m_AwakeQueue.RegisterObjectInstanceIDs();
    m_AwakeQueue.PersistentManagerAwakeFromLoad(nullptr, false);
    m_AwakeQueue.Clear();
    if (GetResult() == kResultSuccess && InitializeAssetBundle())
    {
        GetAssetBundleManager().RegisterAssetBundleAtPath(m_LoadedAssetBundle, m_AssetBundlePath);
        m_AssetBundleInstanceID.store(m_LoadedAssetBundle->GetInstanceID(), std::memory_order_release);
    }
    m_Progress = 1.0f;
    PrintErrorIfNeeded();
}

bool AssetBundleLoadFromAsyncOperation::InitializeAssetBundle()
{
    if (m_LoadedAssetBundle == nullptr)
    {
        // An archive without its bundle object: an empty one, which the compatibility test refuses.
        m_LoadedAssetBundle = static_cast<AssetBundle*>(
            Object::Produce(TypeOf<Object>(), TypeOf<AssetBundle>(), 0, kMemBaseObject, kCreateRegistered));
        m_LoadedAssetBundle->Reset();
        m_LoadedAssetBundle->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        m_LoadedAssetBundle->m_RuntimeCompatibility = 0;
    }
    AssetBundle& bundle = *m_LoadedAssetBundle;
    bundle.m_ArchiveReader = m_ArchiveReader;
    m_ArchiveReader = nullptr;
    bundle.m_OwnedArchivePath = m_OwnedArchivePath;
    bundle.m_OwnedArchivePathIsCached = m_OwnedArchivePathIsCached;
    m_OwnedArchivePath.clear();
    if (!m_EnableCompatibilityChecks)
        return true;
    core::string error(kMemTempAlloc);
    if (TestAssetBundleCompatibility(bundle, m_DisplayName, error))
        return true;
    SetResult(kResultIncompatible, error.c_str());
    UnloadAssetBundle(bundle, true, true);
    m_LoadedAssetBundle = nullptr;
    return false;
}

void AssetBundleLoadFromAsyncOperation::PrintErrorIfNeeded()
{
    const AssetBundleLoadResult result = GetResult();
    if (result == kResultSuccess || result == kResultCancelled)
        return;
    ErrorString(GetResultStr().c_str());
}

void AssetBundleLoadFromAsyncOperation::IntegrateWithPreloadManager()
{
    GetPreloadManager().AddToQueue(this);
    Release();
}

void AssetBundleLoadFromAsyncOperation::IntegrateImmediately()
{
    Perform();
    IntegrateMainThread();
    SetState(kDone);
    Release();
}

AssetBundle* AssetBundleLoadFromAsyncOperation::GetAssetBundle() const
{
    const int32_t instanceID = m_AssetBundleInstanceID.load(std::memory_order_acquire);
    if (instanceID == 0)
        return nullptr;
    return dynamic_cast<AssetBundle*>(InstanceIDToObject(instanceID));
}

AssetBundle* AssetBundleLoadFromAsyncOperation::GetAssetBundleBlocking()
{
    while (!IsDone())
    {
        GetPreloadManager().UpdatePreloading();
        if (!PreloadManagerOperation::IsDone())
            std::this_thread::yield();
    }
    return GetAssetBundle();
}
