#pragma once
// AssetBundleUnloadOperation: a script's asynchronous unload of a bundle. The loading thread
// detaches the bundle's files from the persistent manager (once no object load queued before it
// still waits for integration); the main thread then removes the bundle from the registry,
// destroys the objects and releases the archive storage. The bundle object lives, marked unloaded,
// until the integration destroys it.
#include <cstdint>

#include "Runtime/Core/Containers/FlatSet.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/PreloadManager/PreloadManagerOperation.h"
#include "Runtime/Utilities/ConstantString.h"
#include "Runtime/Utilities/DynamicArray.h"

class ArchiveStorageReader;
class AssetBundle;

class AssetBundleUnloadOperation final : public PreloadManagerOperation
{
public:
    // Queued; the caller owns the returned reference.
    static AssetBundleUnloadOperation* Unload(AssetBundle& bundle, bool unloadAllLoadedObjects);

    void Perform() override;
    void IntegrateMainThread() override;
    // Its streams must not go while objects queued before it are still being read.
    bool CanPerformWhileObjectsLoading() override { return false; }
    core::string GetDebugName() override { return m_DebugName; }

    core::string GetAssetBundleAbsolutePathPrefix() const;
    // Returns once every queued loading operation, this one included, has finished.
    void WaitForCompletion();

private:
    AssetBundleUnloadOperation(AssetBundle& bundle, bool unloadAllLoadedObjects);
    ~AssetBundleUnloadOperation() override;

    dynamic_array<core::string> m_StreamPaths;
    AssetBundle* m_AssetBundle;
    int32_t m_AssetBundleInstanceID;
    ConstantString m_AssetBundleName;
    bool m_UnloadAllLoadedObjects;
    core::string m_AssetBundlePath;
    core::flat_set<int32_t> m_InstanceIDsToDestroy;
    core::string m_OwnedArchivePath;
    bool m_OwnedArchivePathIsCached;
    // The operation holds a reference of its own until the storage is released.
    ArchiveStorageReader* m_ArchiveReader;
    core::string m_DebugName;
};
