#include "Modules/AssetBundle/AssetBundleManifest.h"

#include <algorithm>
#include <set>

#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/Hash128Transfer.h"
#include "Runtime/Serialize/TransferConstantString.h"
#include "Runtime/Serialize/TransferObject.h"

OXLEN_IMPLEMENT_OBJECT(AssetBundleManifest, 290);

namespace
{
// The stored forms of the manifest's tables: arrays under the type names "map" and "set".
template <class T, bool IsSet>
struct ManifestStoredArray
{
    dynamic_array<T>& items;
};
} // namespace

template <class T, bool IsSet>
struct SerializeTraits<ManifestStoredArray<T, IsSet>>
{
    static const char* GetTypeString() { return IsSet ? "set" : "map"; }

    template <class TransferFunction>
    static void Transfer(ManifestStoredArray<T, IsSet>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data.items);
    }
};

template <class TransferFunction>
void AssetBundleManifest::AssetBundleInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(hash, "AssetBundleHash");
    ManifestStoredArray<int32_t, true> stored{dependencies};
    transfer.Transfer(stored, "AssetBundleDependencies");
}

AssetBundleManifest::AssetBundleManifest(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

template <class TransferFunction>
void AssetBundleManifest::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);

    dynamic_array<std::pair<int32_t, core::string>> names(kMemTempAlloc);
    dynamic_array<int32_t> variants(kMemTempAlloc);
    dynamic_array<std::pair<int32_t, AssetBundleInfo>> infos(kMemTempAlloc);
    if constexpr (!TransferFunction::IsReading())
    {
        for (const auto& [index, name] : m_AssetBundleNames)
            names.emplace_back(index, core::string(name.c_str() != nullptr ? name.c_str() : "", kMemTempAlloc));
        variants.assign_range(m_AssetBundlesWithVariant.begin(), m_AssetBundlesWithVariant.end());
        for (const auto& entry : m_AssetBundleInfos)
            infos.push_back(entry);
    }
    ManifestStoredArray<std::pair<int32_t, core::string>, false> storedNames{names};
    ManifestStoredArray<int32_t, true> storedVariants{variants};
    ManifestStoredArray<std::pair<int32_t, AssetBundleInfo>, false> storedInfos{infos};
    transfer.Transfer(storedNames, "AssetBundleNames");
    transfer.Transfer(storedVariants, "AssetBundlesWithVariant");
    transfer.Transfer(storedInfos, "AssetBundleInfos");
    if constexpr (TransferFunction::IsReading())
    {
        // Kept in stored order: look-ups walk the tables rather than trust a sort they never had.
        m_AssetBundleNames.clear();
        m_AssetBundlesWithVariant.clear();
        m_AssetBundleInfos.clear();
        for (const auto& [index, name] : names)
        {
            ConstantString stored;
            stored.assign(name.c_str(), name.size(), GetMemoryLabel());
            m_AssetBundleNames.push_unsorted(index, stored);
        }
        for (int32_t index : variants)
            m_AssetBundlesWithVariant.push_unsorted(index);
        for (const auto& entry : infos)
            m_AssetBundleInfos.push_unsorted(entry);
    }
}

OXLEN_IMPLEMENT_OBJECT_SERIALIZE(AssetBundleManifest)

const char* AssetBundleManifest::FindName(int32_t index) const
{
    for (const auto& [stored, name] : m_AssetBundleNames)
    {
        if (stored == index)
            return name.c_str() != nullptr ? name.c_str() : "";
    }
    return nullptr;
}

const AssetBundleManifest::AssetBundleInfo* AssetBundleManifest::FindInfo(int32_t index) const
{
    for (const auto& entry : m_AssetBundleInfos)
    {
        if (entry.first == index)
            return &entry.second;
    }
    return nullptr;
}

dynamic_array<core::string> AssetBundleManifest::SortedNames(const dynamic_array<int32_t>& indices) const
{
    // An index the build named nowhere (a damaged manifest) is left out.
    dynamic_array<core::string> result(kMemString);
    for (int32_t index : indices)
    {
        if (const char* name = FindName(index))
            result.emplace_back(name);
    }
    std::sort(result.begin(), result.end(),
              [](const core::string& a, const core::string& b) { return core::string_ref(a) < core::string_ref(b); });
    return result;
}

dynamic_array<core::string> AssetBundleManifest::GetAllAssetBundles() const
{
    dynamic_array<int32_t> indices(kMemTempAlloc);
    for (const auto& entry : m_AssetBundleNames)
        indices.push_back(entry.first);
    return SortedNames(indices);
}

dynamic_array<core::string> AssetBundleManifest::GetAllAssetBundlesWithVariant() const
{
    dynamic_array<int32_t> indices(kMemTempAlloc);
    indices.assign_range(m_AssetBundlesWithVariant.begin(), m_AssetBundlesWithVariant.end());
    return SortedNames(indices);
}

int32_t AssetBundleManifest::GetAssetBundleIndex(core::string_ref name) const
{
    core::string wanted(name, kMemTempAlloc);
    for (char& c : wanted)
    {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        else if (c == '\\')
            c = '/';
    }
    for (const auto& [index, stored] : m_AssetBundleNames)
    {
        if (stored.c_str() != nullptr && core::string_ref(stored.c_str()) == core::string_ref(wanted))
            return index;
    }
    return -1;
}

Hash128 AssetBundleManifest::GetAssetBundleHash(core::string_ref name) const
{
    const int32_t index = GetAssetBundleIndex(name);
    const AssetBundleInfo* info = index < 0 ? nullptr : FindInfo(index);
    if (index < 0)
    {
        WarningStringMsg("AssetBundle with name \"%s\" doesn't exist in the AssetBundleManifest.",
                         core::string(name).c_str());
        return Hash128();
    }
    return info != nullptr ? info->hash : Hash128();
}

dynamic_array<core::string> AssetBundleManifest::GetDirectDependencies(core::string_ref name) const
{
    const int32_t index = GetAssetBundleIndex(name);
    const AssetBundleInfo* info = index < 0 ? nullptr : FindInfo(index);
    if (info == nullptr)
        return dynamic_array<core::string>(kMemString);
    return SortedNames(info->dependencies);
}

dynamic_array<core::string> AssetBundleManifest::GetAllDependencies(core::string_ref name) const
{
    const int32_t index = GetAssetBundleIndex(name);
    if (index < 0)
        return dynamic_array<core::string>(kMemString);
    // Depth first with an explicit stack, each index visited once: cycles end, and a long chain
    // of dependencies cannot exhaust the thread's stack.
    std::set<int32_t> reached;
    dynamic_array<int32_t> pending(kMemTempAlloc);
    pending.push_back(index);
    while (!pending.empty())
    {
        const int32_t current = pending.back();
        pending.pop_back();
        const AssetBundleInfo* info = FindInfo(current);
        if (info == nullptr)
            continue;
        for (auto it = info->dependencies.rbegin(); it != info->dependencies.rend(); ++it)
        {
            if (reached.insert(*it).second)
                pending.push_back(*it);
        }
    }
    reached.erase(index);
    dynamic_array<int32_t> indices(kMemTempAlloc);
    indices.assign_range(reached.begin(), reached.end());
    return SortedNames(indices);
}
