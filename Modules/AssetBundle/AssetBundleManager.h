#pragma once
// AssetBundleManager: the process-wide registry of loaded bundles. It finds a bundle by name (for
// dependency lookups) and by the scenes it holds, collects what in-flight asynchronous asset loads
// still need (so that unloading unused assets keeps it), and expands a list of objects into its
// preload closure across bundles. It owns none of the bundles: a bundle is removed with
// UnloadAssetBundle before it is destroyed, and never while one of its asynchronous loads runs.
//
// Registration and removal run on the main thread, the preload closure on the loading thread or
// the main thread, the roots collection on the collector's thread. `m_Lock` guards the name and
// scene tables and is taken before `m_LoadAssetOperationsLock`, which guards the in-flight set.
#include <cstdint>

#include "Runtime/Core/Containers/FlatMap.h"
#include "Runtime/Core/Containers/HashMap.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/StringRef.h"
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"
#include "Runtime/Utilities/ConstantString.h"
#include "Runtime/Utilities/DynamicArray.h"

class AssetBundle;
class AssetBundleLoadAssetOperation;

// Callers compare against these numbers.
enum class AssetBundleUnloadResult : int
{
    Success = 0,
    BundleIsNull = 1,
    AsyncLoadInProgress = 2,
};

// Orders bundle names byte by byte, as strcmp does; a handle without text sorts as "".
struct ConstantStringLess
{
    bool operator()(const ConstantString& a, const ConstantString& b) const;
};

class AssetBundleManager
{
public:
    explicit AssetBundleManager(const MemLabelId& label);
    AssetBundleManager(const AssetBundleManager&) = delete;
    AssetBundleManager& operator=(const AssetBundleManager&) = delete;

    // At the persistent manager's path of the bundle object.
    void RegisterAssetBundle(AssetBundle* bundle);
    // Under its bundle name and its file key (the path's file name, lower case, without extension),
    // both replacing an earlier owner; its scenes unless another bundle holds them.
    void RegisterAssetBundleAtPath(AssetBundle* bundle, core::string_ref path);
    AssetBundleUnloadResult UnloadAssetBundle(AssetBundle* bundle);
    // Erases only the keys this bundle owns: a later bundle registered under the same name keeps it.
    AssetBundleUnloadResult UnloadAssetBundleAtPath(AssetBundle* bundle, core::string_ref path);
    // Without the in-flight check: for a bundle that is destroyed whatever its loads still do.
    void RemoveAssetBundleAtPath(AssetBundle* bundle, core::string_ref path);
    // Appends each registered (non-scene) bundle once, in name order.
    void GetAllLoadedAssetBundles(dynamic_array<AssetBundle*>& out);
    // The bundle registered under the name; null when none.
    AssetBundle* FindAssetBundleByName(const char* name);

    void AddAssetBundleLoadAssetOperation(AssetBundleLoadAssetOperation* operation);
    void RemoveAssetBundleLoadAssetOperation(AssetBundleLoadAssetOperation* operation);
    // Appends the roots of every in-flight load, each once.
    void CollectPreloadObjectsFromAssetBundleLoadAssetOperations(dynamic_array<int32_t>& out);

    // Replaces the ids by their preload closure (searched in the starting bundle, then in the
    // named dependencies), sorted for loading; with `scriptsOnly` only the scripts are kept.
    void CollectPreloadDataDependencies(const AssetBundle* bundle, const dynamic_array<ConstantString>& dependencyNames,
                                        dynamic_array<int32_t>& instanceIDs, bool scriptsOnly);
    // From the bundle registered under the name; an unregistered name is an error and leaves the
    // ids as they were.
    void CollectPreloadDataDependencies(const ConstantString& bundleName, dynamic_array<int32_t>& instanceIDs,
                                        bool scriptsOnly);

    // The scene's path in its bundle and the two files that hold it; false when no loaded bundle
    // has the scene (or its archive has no files).
    bool GetAssetBundleScenePaths(const core::string& sceneNameOrPath, core::string& scenePath,
                                  core::string& sceneFilePath, core::string& sharedAssetsFilePath);
    // The caller holds `m_Lock` for reading.
    void GetAssetBundleAndScenePathBySceneName(const core::string& sceneNameOrPath, AssetBundle*& bundle,
                                               core::string& scenePath) const;

    ReadWriteLock& GetLock() { return m_Lock; }

private:
    struct SearchEntry
    {
        int32_t instanceID;
        const AssetBundle* bundle;
        const dynamic_array<ConstantString>* dependencyNames;
    };

    AssetBundleUnloadResult RemoveAtPath(AssetBundle* bundle, core::string_ref path, bool refuseWhileLoading);
    // The closure; the caller says whether it holds `m_Lock` for reading.
    void CollectPreloadDataDependenciesInternal(const AssetBundle* bundle,
                                                const dynamic_array<ConstantString>* dependencyNames,
                                                dynamic_array<int32_t>& instanceIDs, bool scriptsOnly, bool lockHeld);
    AssetBundle* FindByNameLocked(const ConstantString& name) const;

    core::flat_map<ConstantString, AssetBundle*, ConstantStringLess> m_AssetBundleNames;
    core::hash_map<AssetBundleLoadAssetOperation*, bool> m_LoadAssetOperations;
    core::hash_map<core::string, AssetBundle*> m_ScenePathToAssetBundle;
    core::hash_map<core::string, AssetBundle*> m_SceneNameToAssetBundle;
    mutable ReadWriteLock m_Lock;
    ReadWriteSpinLock m_LoadAssetOperationsLock;
};

AssetBundleManager& GetAssetBundleManager();

// The key a bundle is also found by: the path's last component, without extension, lower case.
ConstantString GetAssetBundleFileKey(core::string_ref path);
