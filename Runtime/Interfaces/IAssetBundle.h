#pragma once
// The asset-bundle module as seen by the rest of the engine. The implementation is installed by its
// module initialisation and cleared at its clean-up; a null pointer means the feature is absent and
// callers skip the work.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/String.h"

namespace Oxlen
{
class Type;
}
class ConstantString;
class Object;
template <typename T, size_t Align>
class dynamic_array;

class IAssetBundle
{
public:
    virtual ~IAssetBundle() = 0;

    // The namespace under which the files of loaded bundles are reached ("archive:/").
    virtual const char* GetAssetBundleRootPath() const = 0;

    // Asked by scene loading: the scene's path in the loaded bundle that holds it, and the files of
    // its objects and of its shared assets. Without bundles: false.
    virtual bool GetAssetBundleScenePaths(const core::string& sceneNameOrPath, core::string& scenePath,
                                          core::string& sceneFilePath, core::string& sharedAssetsFilePath) const
    {
        return false;
    }
    // Replaces the ids by their preload closure through the bundles of the names, sorted for loading
    // (scripts only with the flag). Without bundles: unchanged.
    virtual void CollectPreloadDataDependencies(const dynamic_array<ConstantString, 0>& dependencyNames,
                                                dynamic_array<int32_t, 0>& instanceIDs, bool scriptsOnly) const
    {
    }

    // Asked by the asset garbage collector, which never collects asset-bundle objects and keeps the
    // objects that in-flight bundle asset loads still need. Without bundles: none.
    virtual bool IsTypeAssetBundle(const Oxlen::Type* type) const { return false; }
    virtual void CollectPreloadObjectsFromAssetBundleLoadAssetOperations(dynamic_array<int32_t, 0>& instanceIDs) {}

    // Appends the preload objects of the bundle's entries for the scene path; false when the object
    // is no bundle or the path has no entry.
    virtual bool CollectPreloadObjectsForScenePath(Object* object, const core::string& scenePath,
                                                   dynamic_array<int32_t, 0>& instanceIDs)
    {
        return false;
    }
};

inline IAssetBundle::~IAssetBundle() = default;

IAssetBundle* GetIAssetBundle();
void SetIAssetBundle(IAssetBundle* implementation);
