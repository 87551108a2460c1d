#include "Modules/AssetBundle/AssetBundleLoadAssetOperation.h"

#include <algorithm>

#include "Modules/AssetBundle/AssetBundle.h"
#include "Modules/AssetBundle/AssetBundleLoading.h"
#include "Modules/AssetBundle/AssetBundleManager.h"
#include "Runtime/BaseClasses/ObjectLock.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Profiler/ProfilerSampling.h"

namespace
{
profiling::Marker s_LoadAssetAsyncMarker(profiling::kProfilerCategoryLoading, "AssetBundle.LoadAssetAsync", 0);
profiling::Marker s_PerformAssetLoadMarker(profiling::kProfilerCategoryLoading, "AssetBundle.PerformAssetLoad", 0);
profiling::Marker s_CollectingMarker(profiling::kProfilerCategoryLoading,
                                     "AssetBundle.LoadAssetAsync [Collecting dependencies]", 0);
profiling::Marker s_ForcedLoadMarker(profiling::kProfilerCategoryLoading,
                                     "AssetBundle.asset/allAssets [Forced assets loading]", 0);
profiling::Marker s_AssetMarker(profiling::kProfilerCategoryLoading, "AssetBundle.asset", 0);
profiling::Marker s_AllAssetsMarker(profiling::kProfilerCategoryLoading, "AssetBundle.allAssets", 0);

// Holds the collector off while the roots are split and expanded.
class GarbageCollectSharedAssetsLock
{
public:
    GarbageCollectSharedAssetsLock() { LockGarbageCollectSharedAssetsMutex(); }
    ~GarbageCollectSharedAssetsLock() { UnlockGarbageCollectSharedAssetsMutex(); }
    GarbageCollectSharedAssetsLock(const GarbageCollectSharedAssetsLock&) = delete;
    GarbageCollectSharedAssetsLock& operator=(const GarbageCollectSharedAssetsLock&) = delete;
};
} // namespace

AssetBundleLoadAssetOperation* AssetBundleLoadAssetOperation::LoadAsset(AssetBundle& bundle,
                                                                        const core::string& assetName,
                                                                        ScriptingClassPtr requestedClass,
                                                                        bool withSubAssets)
{
    ProfilerMarkerScope sample(s_LoadAssetAsyncMarker);
    AssetBundleLoadAssetOperation* operation =
        OXLEN_NEW(AssetBundleLoadAssetOperation, kMemTempAlloc)(bundle, assetName, requestedClass, withSubAssets);
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

AssetBundleLoadAssetOperation::AssetBundleLoadAssetOperation(AssetBundle& bundle, const core::string& assetName,
                                                             ScriptingClassPtr requestedClass, bool withSubAssets)
    : LoadOperation(kMemTempAlloc), m_AssetBundleInstanceID(bundle.GetInstanceID()),
      m_AssetBundleName(bundle.m_AssetBundleName), m_AssetName(assetName, kMemTempAlloc),
      m_RequestedClass(requestedClass), m_Candidates(kMemTempAlloc), m_Roots(kMemTempAlloc)
{
    SetDebugName(core::string("Loading AssetBundle asset: ", kMemTempAlloc) + m_AssetName);
    GetAssetBundleManager().AddAssetBundleLoadAssetOperation(this);

    AssetBundle* live = nullptr;
    {
        AutoObjectLockForRead lock;
        live = dynamic_cast<AssetBundle*>(Object::IDToPointer(m_AssetBundleInstanceID));
    }
    if (live == nullptr)
    {
        WarningStringMsg("AssetBundleRequest won't complete. Asset bundle %s was already unloaded.",
                         m_AssetBundleName.c_str() != nullptr ? m_AssetBundleName.c_str() : "");
        return;
    }
    const AssetBundle::range range = m_AssetName.empty() ? live->GetAll() : live->GetPathRange(m_AssetName);
    GetRequiredPreloadAssets(*live, range, m_RequestedClass, !withSubAssets, m_Roots, m_Candidates);
}

AssetBundleLoadAssetOperation::~AssetBundleLoadAssetOperation()
{
    GetAssetBundleManager().RemoveAssetBundleLoadAssetOperation(this);
}

void AssetBundleLoadAssetOperation::Perform()
{
    {
        ProfilerMarkerScope sample(s_PerformAssetLoadMarker);
        GarbageCollectSharedAssetsLock collectorLock;
        {
            Mutex::AutoLock lock(m_Mutex);
            std::sort(m_Roots.begin(), m_Roots.end());
            m_Roots.erase(std::unique(m_Roots.begin(), m_Roots.end()), m_Roots.end());
        }
        dynamic_array<int32_t> loaded(kMemTempAlloc);
        dynamic_array<int32_t>& toLoad = GetPreloadList();
        {
            Mutex::AutoLock lock(m_Mutex);
            AutoObjectLockForRead objectLock;
            for (const int32_t id : m_Roots)
                (Object::IDToPointer(id) != nullptr ? loaded : toLoad).push_back(id);
        }
        {
            ProfilerMarkerScope collecting(s_CollectingMarker);
            AssetBundleManager& manager = GetAssetBundleManager();
            manager.CollectPreloadDataDependencies(m_AssetBundleName, toLoad, false);
            manager.CollectPreloadDataDependencies(m_AssetBundleName, loaded, false);
        }
        Mutex::AutoLock lock(m_Mutex);
        m_Roots.assign_range(toLoad.begin(), toLoad.end());
        m_Roots.insert_range(m_Roots.end(), loaded.begin(), loaded.end());
    }
    LoadOperation::Perform();
}

void AssetBundleLoadAssetOperation::GetGCRoots(dynamic_array<int32_t>& out)
{
    Mutex::AutoLock lock(m_Mutex);
    out.insert_range(out.end(), m_Roots.begin(), m_Roots.end());
}

void AssetBundleLoadAssetOperation::GetLoadedAssets(dynamic_array<Object*>& out, bool firstOnly)
{
    out.clear();
    if (!IsDone())
    {
        ProfilerMarkerScope sample(s_ForcedLoadMarker);
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    }
    for (const PPtr<Object>& candidate : m_Candidates)
    {
        Object* object = InstanceIDToObject(candidate.GetInstanceID());
        if (!IsObjectOfManagedClass(object, m_RequestedClass))
            continue;
        out.push_back(object);
        if (firstOnly)
            return;
    }
}

Object* AssetBundleLoadAssetOperation::GetLoadedAsset()
{
    ProfilerMarkerScope sample(s_AssetMarker);
    dynamic_array<Object*> objects(kMemTempAlloc);
    GetLoadedAssets(objects, true);
    return objects.empty() ? nullptr : objects[0];
}

dynamic_array<Object*> AssetBundleLoadAssetOperation::GetAllLoadedAssets()
{
    ProfilerMarkerScope sample(s_AllAssetsMarker);
    dynamic_array<Object*> objects(kMemTempAlloc);
    GetLoadedAssets(objects, false);
    return objects;
}
