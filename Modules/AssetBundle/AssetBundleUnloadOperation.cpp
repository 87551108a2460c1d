#include "Modules/AssetBundle/AssetBundleUnloadOperation.h"

#include "Modules/AssetBundle/AssetBundle.h"
#include "Modules/AssetBundle/AssetBundleManager.h"
#include "Modules/AssetBundle/AssetBundlePaths.h"
#include "Modules/AssetBundle/AssetBundleUnloading.h"
#include "Runtime/File/AsyncReadManagerManaged.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"

namespace
{
profiling::Marker s_PerformMarker(profiling::kProfilerCategoryLoading, "AssetBundle.UnloadAsync.Perform", 0);
profiling::Marker s_CollectMarker(profiling::kProfilerCategoryLoading, "AssetBundle.UnloadAsync.CollectInstanceIDs", 0);
profiling::Marker s_UnmapMarker(profiling::kProfilerCategoryLoading, "AssetBundle.UnloadAsync.UnmapStreams", 0);
profiling::Marker s_IntegrateMarker(profiling::kProfilerCategoryLoading, "AssetBundle.UnloadAsync.Integrate", 0);
} // namespace

AssetBundleUnloadOperation* AssetBundleUnloadOperation::Unload(AssetBundle& bundle, bool unloadAllLoadedObjects)
{
    AssetBundleUnloadOperation* operation =
        OXLEN_NEW(AssetBundleUnloadOperation, kMemTempAlloc)(bundle, unloadAllLoadedObjects);
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

AssetBundleUnloadOperation::AssetBundleUnloadOperation(AssetBundle& bundle, bool unloadAllLoadedObjects)
    : PreloadManagerOperation(kMemTempAlloc), m_StreamPaths(kMemTempAlloc), m_AssetBundle(&bundle),
      m_AssetBundleInstanceID(bundle.GetInstanceID()), m_AssetBundleName(bundle.m_AssetBundleName),
      m_UnloadAllLoadedObjects(unloadAllLoadedObjects), m_AssetBundlePath(kMemTempAlloc),
      m_InstanceIDsToDestroy(kMemTempAlloc), m_OwnedArchivePath(bundle.m_OwnedArchivePath, kMemTempAlloc),
      m_OwnedArchivePathIsCached(bundle.m_OwnedArchivePathIsCached), m_ArchiveReader(bundle.m_ArchiveReader),
      m_DebugName(kMemTempAlloc)
{
    // The bundle's reference moves to the operation: the bundle no longer reads its archive.
    bundle.m_ArchiveReader = nullptr;
    m_DebugName = "Unloading AssetBundle: ";
    m_DebugName.append(m_AssetBundleName.c_str() != nullptr ? m_AssetBundleName.c_str() : "");
}

AssetBundleUnloadOperation::~AssetBundleUnloadOperation()
{
    // Never integrated (the queue stopped first): the storage still has to go.
    if (m_ArchiveReader != nullptr)
        CleanupAssetBundleStorage(m_ArchiveReader, m_OwnedArchivePath, m_OwnedArchivePathIsCached);
}

core::string AssetBundleUnloadOperation::GetAssetBundleAbsolutePathPrefix() const
{
    return m_ArchiveReader != nullptr ? GetAssetBundleMountFolder(*m_ArchiveReader)
                                      : core::string(AssetBundle::kAssetBundleRootPath, kMemTempAlloc);
}

void AssetBundleUnloadOperation::WaitForCompletion()
{
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
}

void AssetBundleUnloadOperation::Perform()
{
    ProfilerMarkerScope sample(s_PerformMarker);
    PersistentManager& persistentManager = GetPersistentManager();
    PersistentManager::AutoLock lock(persistentManager, PersistentManager::kMutexLock);
    m_AssetBundlePath = persistentManager.GetPathName(m_AssetBundleInstanceID);
    {
        ProfilerMarkerScope collect(s_CollectMarker);
        if (m_ArchiveReader != nullptr)
        {
            for (const ArchiveStorageHeader::Node& node : m_ArchiveReader->GetDirectory().nodes)
            {
                if (!IsAssetBundleSerializedFile(node))
                    continue;
                core::string path = GetAssetBundleEntryPath(*m_ArchiveReader, node);
                if (m_UnloadAllLoadedObjects)
                    persistentManager.GetInstanceIDsAtPath(path, &m_InstanceIDsToDestroy);
                m_StreamPaths.push_back(path);
            }
        }
    }
    m_InstanceIDsToDestroy.insert(m_AssetBundleInstanceID);
    persistentManager.RemovePersistentObjectFromMappingStep1(m_AssetBundle);
    ProfilerMarkerScope unmap(s_UnmapMarker);
    for (const core::string& path : m_StreamPaths)
    {
        persistentManager.UnloadStream(path, true);
        persistentManager.RemoveObjectsFromPath(path);
    }
}

void AssetBundleUnloadOperation::IntegrateMainThread()
{
    ProfilerMarkerScope sample(s_IntegrateMarker);
    PersistentManager::RemovePersistentObjectFromMappingStep2(m_AssetBundle);
    // The bundle is destroyed below whatever loads of it are still registered: the registry must
    // not keep it, so a refusal is followed by the removal without the in-flight check.
    AssetBundleManager& manager = GetAssetBundleManager();
    if (manager.UnloadAssetBundleAtPath(m_AssetBundle, m_AssetBundlePath) ==
        AssetBundleUnloadResult::AsyncLoadInProgress)
        manager.RemoveAssetBundleAtPath(m_AssetBundle, m_AssetBundlePath);
    DestroyAllObjectIds(m_InstanceIDsToDestroy);
    m_AssetBundle = nullptr;
    if (m_ArchiveReader != nullptr)
    {
        for (const ArchiveStorageHeader::Node& node : m_ArchiveReader->GetDirectory().nodes)
            AsyncReadManagerManaged::ScheduleCloseCachedFileRequest(GetAssetBundleEntryPath(*m_ArchiveReader, node),
                                                                    JobFence());
    }
    CleanupAssetBundleStorage(m_ArchiveReader, m_OwnedArchivePath, m_OwnedArchivePathIsCached);
    m_ArchiveReader = nullptr;
    m_Progress = 1.0f;
}
