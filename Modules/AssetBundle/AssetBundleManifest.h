#pragma once
// AssetBundleManifest: what a bundle build writes into its manifest bundle: the name of every
// bundle of the build, its content hash and direct dependencies, and which bundles are variants,
// all keyed by the build's bundle index. Read-only once loaded; its queries may run on any thread.
#include <cstdint>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/StringRef.h"
#include "Runtime/Utilities/ConstantString.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/VectorMap.h"
#include "Runtime/Utilities/VectorSet.h"

class AssetBundleManifest : public NamedObject
{
    OXLEN_DECLARE_OBJECT(AssetBundleManifest, NamedObject)
public:
    struct AssetBundleInfo
    {
        Hash128 hash;
        // Direct dependencies by index, in stored order.
        dynamic_array<int32_t> dependencies;

        static const char* GetTypeString() { return "AssetBundleInfo"; }
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    // In stored order: the build writes them by ascending index, and reading keeps that order.
    typedef vector_map<int32_t, ConstantString> NameMap;
    typedef vector_set<int32_t> IndexSet;
    typedef vector_map<int32_t, AssetBundleInfo> InfoMap;

    AssetBundleManifest(MemLabelId label, ObjectCreationMode mode);

    OXLEN_DECLARE_OBJECT_SERIALIZE()

    // Sorted in ascending byte order.
    dynamic_array<core::string> GetAllAssetBundles() const;
    dynamic_array<core::string> GetAllAssetBundlesWithVariant() const;
    // The all-zero hash, with a warning, for a name the manifest does not hold.
    Hash128 GetAssetBundleHash(core::string_ref name) const;
    // The name lower-cased with "/" for backslashes, compared exactly; -1 when not held.
    int32_t GetAssetBundleIndex(core::string_ref name) const;
    dynamic_array<core::string> GetDirectDependencies(core::string_ref name) const;
    dynamic_array<core::string> GetAllDependencies(core::string_ref name) const;

    NameMap m_AssetBundleNames;
    IndexSet m_AssetBundlesWithVariant;
    InfoMap m_AssetBundleInfos;

protected:
    ~AssetBundleManifest() override = default;

private:
    const char* FindName(int32_t index) const;
    const AssetBundleInfo* FindInfo(int32_t index) const;
    // The names of the indices that have one, sorted.
    dynamic_array<core::string> SortedNames(const dynamic_array<int32_t>& indices) const;
};
