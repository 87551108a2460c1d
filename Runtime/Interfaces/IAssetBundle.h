#pragma once
// The asset-bundle module as seen by the rest of the engine. The implementation is installed by its
// module initialisation and cleared at its clean-up; a null pointer means the feature is absent and
// callers skip the work.
#include <cstddef>
#include <cstdint>

namespace Oxlen
{
class Type;
}
template <typename T, size_t Align>
class dynamic_array;

class IAssetBundle
{
public:
    virtual ~IAssetBundle() = 0;

    // The namespace under which the files of loaded bundles are reached ("archive:/").
    virtual const char* GetAssetBundleRootPath() const = 0;

    // Asked by the asset garbage collector, which never collects asset-bundle objects and keeps the
    // objects that in-flight bundle asset loads still need. Without bundles: none.
    virtual bool IsTypeAssetBundle(const Oxlen::Type* type) const { return false; }
    virtual void CollectPreloadObjectsFromAssetBundleLoadAssetOperations(dynamic_array<int32_t, 0>& instanceIDs) {}
};

inline IAssetBundle::~IAssetBundle() = default;

IAssetBundle* GetIAssetBundle();
void SetIAssetBundle(IAssetBundle* implementation);
