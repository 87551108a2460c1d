#include "Modules/AssetBundle/AssetBundleUnloading.h"

#include "Modules/AssetBundle/AssetBundle.h"
#include "Modules/AssetBundle/AssetBundleManager.h"
#include "Modules/AssetBundle/AssetBundlePaths.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectCast.h"
#include "Runtime/BaseClasses/ObjectDestruction.h"
#include "Runtime/BaseClasses/ObjectLock.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BatchDeleteObjects.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/AssetBundleFileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

namespace
{
profiling::Marker s_UnloadMarker(profiling::kProfilerCategoryLoading, "AssetBundle.Unload", 0);

void WaitForAllAsyncLoads()
{
    if (PreloadManager* preloadManager = GetPreloadManagerPtr())
        preloadManager->WaitForAllAsyncOperationsToComplete();
}

// Removes the bundle from the registry, waiting for its asynchronous loads once; false when it
// cannot be removed.
bool UnregisterAssetBundle(AssetBundle& bundle)
{
    AssetBundleManager& manager = GetAssetBundleManager();
    if (manager.UnloadAssetBundle(&bundle) != AssetBundleUnloadResult::AsyncLoadInProgress)
        return true;
    WarningString("AssetBundle.Unload was called while the asset bundle had an async load operation in progress. The "
                  "main thread will wait for the async load operation to complete.");
    WaitForAllAsyncLoads();
    if (manager.UnloadAssetBundle(&bundle) == AssetBundleUnloadResult::Success)
        return true;
    ErrorString("AssetBundle.Unload could not complete because the asset bundle still has an async load operation in "
                "progress.");
    return false;
}
} // namespace

void UnloadAssetBundle(AssetBundle& bundle, bool unloadAllLoadedObjects, bool forgetFileMappings)
{
    const int32_t bundleID = bundle.GetInstanceID();
    if (!UnregisterAssetBundle(bundle))
        return;
    ArchiveStorageReader* reader = bundle.m_ArchiveReader;
    if (reader == nullptr)
    {
        ErrorString("Resource file has already been unloaded.");
        return;
    }
    ProfilerMarkerScope sample(s_UnloadMarker);
    // The bundle object goes before its storage: keep what releasing the storage needs.
    const core::string ownedPath(bundle.m_OwnedArchivePath, kMemTempAlloc);
    const bool ownedPathIsCached = bundle.m_OwnedArchivePathIsCached;
    bundle.m_ArchiveReader = nullptr;

    PersistentManager& persistentManager = GetPersistentManager();
    dynamic_array<core::string> serializedFiles(kMemTempAlloc);
    for (const ArchiveStorageHeader::Node& node : reader->GetDirectory().nodes)
    {
        if (!IsAssetBundleSerializedFile(node))
            continue;
        const core::string path = GetAssetBundleEntryPath(*reader, node);
        if (unloadAllLoadedObjects)
            DestroyAllAtPath(path);
        if (forgetFileMappings)
            persistentManager.RemoveObjectsFromPath(path);
        serializedFiles.push_back(path);
    }
    DestroyWithoutLoadingButDontDestroyFromFile(bundleID, forgetFileMappings);
    for (const core::string& path : serializedFiles)
        persistentManager.UnloadStream(path, true);
    CleanupAssetBundleStorage(reader, ownedPath, ownedPathIsCached);
}

void UnloadAllAssetBundles(bool unloadAllLoadedObjects)
{
    for (AssetBundle* bundle : GetAllAssetBundles())
        UnloadAssetBundle(*bundle, unloadAllLoadedObjects, true);
}

dynamic_array<AssetBundle*> GetAllAssetBundles()
{
    dynamic_array<AssetBundle*> bundles(kMemTempAlloc);
    GetAssetBundleManager().GetAllLoadedAssetBundles(bundles);
    return bundles;
}

void DestroyAllAtPath(const core::string& path)
{
    core::flat_set<int32_t> ids(kMemTempAlloc);
    GetPersistentManager().GetLoadedInstanceIDsAtPath(path, &ids);
    DestroyAllObjectIds(ids);
}

void DestroyAllObjectIds(const core::flat_set<int32_t>& ids)
{
    if (ids.empty())
        return;
    AutoObjectLockForWrite lock;
    for (const int32_t id : ids)
    {
        GameObject* gameObject = dynamic_object_cast<GameObject>(Object::IDToPointer(id));
        if (gameObject == nullptr)
            continue;
        // Components added at run time are not among the ids: they would keep pointing at the
        // destroyed game object.
        for (int index = gameObject->GetComponentCount() - 1; index >= 0; --index)
        {
            Oxlen::Component* component = gameObject->GetComponentPtrAtIndex(index);
            if (component == nullptr || ids.count(component->GetInstanceID()) != 0)
                continue;
            gameObject->RemoveComponentAtIndex(index);
            UnloadObject(component);
        }
    }
    BatchDelete batch;
    CreateBatchDelete(batch, ids.size());
    for (const int32_t id : ids)
    {
        if (batch.count == batch.capacity)
        {
            CommitBatchDelete(batch);
            CreateBatchDelete(batch, BatchDelete::kMaxBatchSize);
        }
        batch.entries[batch.count++] = Object::IDToPointer(id);
    }
    CommitBatchDelete(batch);
}

void CleanupAssetBundleStorage(ArchiveStorageReader* reader, core::string_ref ownedPath, bool ownedPathIsCached)
{
    if (reader != nullptr)
    {
        if (AssetBundleFileSystem* fileSystem = GetAssetBundleFileSystem())
            fileSystem->RemoveArchive(reader);
        reader->Release();
    }
    if (ownedPath.empty() || ownedPathIsCached)
        return;
    // The temporary converted copy: its folder and the memory file system's mount made for it.
    FileSystemEntry folder(ownedPath);
    folder.Delete(true);
    GetFileSystem().UnmountMemoryFileSystem();
}
