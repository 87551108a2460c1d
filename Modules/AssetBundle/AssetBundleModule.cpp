#include "Modules/AssetBundle/AssetBundleModule.h"

#include "Modules/AssetBundle/AssetBundle.h"
#include "Modules/AssetBundle/AssetBundleManager.h"
#include "Modules/AssetBundle/AssetBundleUnloading.h"
#include "Runtime/BaseClasses/ObjectCast.h"
#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Interfaces/IAssetBundle.h"

namespace
{
class AssetBundleInterfaceImpl final : public IAssetBundle
{
public:
    const char* GetAssetBundleRootPath() const override { return AssetBundle::kAssetBundleRootPath; }

    bool GetAssetBundleScenePaths(const core::string& sceneNameOrPath, core::string& scenePath,
                                  core::string& sceneFilePath, core::string& sharedAssetsFilePath) const override
    {
        return GetAssetBundleManager().GetAssetBundleScenePaths(sceneNameOrPath, scenePath, sceneFilePath,
                                                                sharedAssetsFilePath);
    }

    void CollectPreloadDataDependencies(const dynamic_array<ConstantString, 0>& dependencyNames,
                                        dynamic_array<int32_t, 0>& instanceIDs, bool scriptsOnly) const override
    {
        GetAssetBundleManager().CollectPreloadDataDependencies(nullptr, dependencyNames, instanceIDs, scriptsOnly);
    }

    bool IsTypeAssetBundle(const Oxlen::Type* type) const override { return type == TypeOf<AssetBundle>(); }

    void CollectPreloadObjectsFromAssetBundleLoadAssetOperations(dynamic_array<int32_t, 0>& instanceIDs) override
    {
        GetAssetBundleManager().CollectPreloadObjectsFromAssetBundleLoadAssetOperations(instanceIDs);
    }

    bool CollectPreloadObjectsForScenePath(Object* object, const core::string& scenePath,
                                           dynamic_array<int32_t, 0>& instanceIDs) override
    {
        const AssetBundle* bundle = dynamic_object_cast<AssetBundle>(object);
        if (bundle == nullptr)
            return false;
        const AssetBundle::range range = bundle->GetPathRange(scenePath);
        for (auto it = range.first; it != range.second; ++it)
            bundle->AppendPreloadRange(it->second, instanceIDs);
        return range.first != range.second;
    }
};

AssetBundleInterfaceImpl s_AssetBundleInterface;

// Bundles hold their objects' files: they go before any other object is destroyed.
void OnBeforeCleanupAllObjects()
{
    UnloadAllAssetBundles(true);
}
} // namespace

void RegisterAssetBundleClasses()
{
    RegisterOxlenClass<AssetBundle>("AssetBundle");
}

void InitializeAssetBundleModule()
{
    SetIAssetBundle(&s_AssetBundleInterface);
    CallbackArray& beforeCleanup = GlobalCallbacks::Get().shutdownBeforeCleanupAllObjects;
    if (!beforeCleanup.IsRegistered(&OnBeforeCleanupAllObjects))
        beforeCleanup.Register(&OnBeforeCleanupAllObjects);
}

void CleanupAssetBundleModule()
{
    GlobalCallbacks::Get().shutdownBeforeCleanupAllObjects.Unregister(&OnBeforeCleanupAllObjects);
    SetIAssetBundle(nullptr);
}
