#include "Modules/AssetBundle/AssetBundle.h"

#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/BaseClasses/TypeAttributes.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/PersistentTypeIDRemapping.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TransferConstantString.h"
#include "Runtime/Serialize/TransferObject.h"
#include "Runtime/Utilities/FormatString.h"
#include "Runtime/Utilities/StringEditing.h"

OXLEN_IMPLEMENT_OBJECT(AssetBundle, 142);

namespace
{
// Hide flags 1, 4, 8, 16 and 32: never saved, never shown, never unloaded by scene changes.
constexpr uint32_t kAssetBundleHideFlags = 61;

typedef std::map<core::string, core::string, std::less<>,
                 stl_allocator<std::pair<const core::string, core::string>, kMemFileId>>
    SceneHashTransferMap;
typedef std::multimap<core::string, PPtr<Object>, std::less<>,
                      stl_allocator<std::pair<const core::string, PPtr<Object>>, kMemFileId>>
    Version1AssetMap;

core::string_ref LastComponent(core::string_ref path)
{
    const size_t slash = path.rfind('/');
    return slash == core::string_ref::npos ? path : path.substr(slash + 1);
}

core::string_ref WithoutExtension(core::string_ref name)
{
    const size_t dot = name.rfind('.');
    return dot == core::string_ref::npos ? name : name.substr(0, dot);
}
} // namespace

template <class TransferFunction>
void AssetBundle::AssetInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(preloadIndex, "preloadIndex");
    transfer.Transfer(preloadSize, "preloadSize");
    transfer.Transfer(asset, "asset");
}

AssetBundle::AssetBundle(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_PreloadTable(label), m_Container(AssetMap::allocator_type(label)),
      m_Dependencies(label), m_SceneHashes(label), m_NameContainer(AssetMap::allocator_type(label)),
      m_FileNameContainer(AssetMap::allocator_type(label)), m_InstanceIDToAssetInfo(label), m_InstanceIDToType(label),
      m_OwnedArchivePath(label)
{
    SetHideFlags(HideFlags(kAssetBundleHideFlags));
}

template <class TransferFunction>
void AssetBundle::TransferVersion1(TransferFunction& transfer)
{
    Version1AssetMap container{Version1AssetMap::allocator_type(kMemTempAlloc)};
    PPtr<Object> mainAsset;
    transfer.Transfer(container, "m_Container");
    transfer.Transfer(mainAsset, "m_MainAsset");
    m_Container.clear();
    for (const auto& [path, asset] : container)
        m_Container.emplace(path, AssetInfo{0, 0, asset});
    m_MainAsset = AssetInfo{0, 0, mainAsset};
}

template <class TransferFunction>
void AssetBundle::Transfer(TransferFunction& transfer)
{
    // Data without these fields reads as incompatible, with the default lookup rules.
    if constexpr (TransferFunction::IsReading())
    {
        m_RuntimeCompatibility = 0;
        m_PathFlags = kPathFlagsDefault;
    }
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    if (transfer.IsOldVersion(1))
    {
        TransferVersion1(transfer);
        BuildLookupAndNameContainerFromPathContainer();
        return;
    }
    transfer.Transfer(m_PreloadTable, "m_PreloadTable");
    transfer.Align();
    transfer.Transfer(m_Container, "m_Container");
    transfer.Transfer(m_MainAsset, "m_MainAsset");
    if (!transfer.IsOldVersion(2))
        transfer.Transfer(m_RuntimeCompatibility, "m_RuntimeCompatibility");
    TransferConstantString(m_AssetBundleName, "m_AssetBundleName", kMetaNone, GetMemoryLabel(), transfer);

    dynamic_array<core::string> dependencies(kMemTempAlloc);
    if constexpr (!TransferFunction::IsReading())
    {
        for (const ConstantString& name : m_Dependencies)
            dependencies.emplace_back(name.c_str() != nullptr ? name.c_str() : "", kMemTempAlloc);
    }
    transfer.Transfer(dependencies, "m_Dependencies");
    transfer.Align();
    if constexpr (TransferFunction::IsReading())
    {
        m_Dependencies.clear_dealloc();
        m_Dependencies.resize_initialized(dependencies.size());
        for (size_t i = 0; i < dependencies.size(); ++i)
            m_Dependencies[i].assign(dependencies[i].c_str(), dependencies[i].size(), GetMemoryLabel());
    }

    transfer.Transfer(m_IsStreamedSceneAssetBundle, "m_IsStreamedSceneAssetBundle");
    transfer.Align();
    int32_t explicitDataLayout = m_ExplicitDataLayout ? 1 : 0;
    transfer.Transfer(explicitDataLayout, "m_ExplicitDataLayout");
    m_ExplicitDataLayout = explicitDataLayout != 0;
    transfer.Transfer(m_PathFlags, "m_PathFlags");

    SceneHashTransferMap sceneHashes{SceneHashTransferMap::allocator_type(kMemTempAlloc)};
    if constexpr (!TransferFunction::IsReading())
    {
        for (const auto& entry : m_SceneHashes)
            sceneHashes.emplace(entry.first, entry.second);
    }
    transfer.Transfer(sceneHashes, "m_SceneHashes");
    if constexpr (TransferFunction::IsReading())
    {
        m_SceneHashes.clear();
        for (const auto& [path, hash] : sceneHashes)
            m_SceneHashes.insert(core::string(path, GetMemoryLabel()), core::string(hash, GetMemoryLabel()));
    }

    // Short names only make sense without case: a bundle without an explicit layout always
    // searches without it.
    if ((m_PathFlags & (kPathFlagNames | kPathFlagFileNames)) != 0 || !m_ExplicitDataLayout)
        m_PathFlags |= kPathFlagCaseInsensitive;
    BuildLookupAndNameContainerFromPathContainer();
}

OXLEN_IMPLEMENT_OBJECT_SERIALIZE(AssetBundle)

void AssetBundle::BuildLookupAndNameContainerFromPathContainer()
{
    m_NameContainer.clear();
    m_FileNameContainer.clear();
    m_InstanceIDToAssetInfo = core::hash_map<int32_t, const AssetInfo*>(GetMemoryLabel());
    m_InstanceIDToType = core::hash_map<int32_t, const Oxlen::Type*>(GetMemoryLabel());

    dynamic_array<int32_t> ids(kMemTempAlloc);
    ids.reserve(m_Container.size());
    for (const auto& entry : m_Container)
    {
        const int32_t id = entry.second.asset.GetInstanceID();
        ids.push_back(id);
        const core::string_ref fileName = LastComponent(entry.first);
        if ((m_PathFlags & kPathFlagNames) != 0)
            m_NameContainer.emplace(core::string(WithoutExtension(fileName), GetMemoryLabel()), entry.second);
        if ((m_PathFlags & kPathFlagFileNames) != 0)
            m_FileNameContainer.emplace(core::string(fileName, GetMemoryLabel()), entry.second);
        m_InstanceIDToAssetInfo.insert(id, &entry.second);
    }

    PersistentManager* persistentManager = GetPersistentManagerPtr();
    if (persistentManager == nullptr || ids.empty())
        return;
    dynamic_array<const Oxlen::Type*> types(kMemTempAlloc);
    persistentManager->GetSerializedTypes(ids, types);
    for (size_t i = 0; i < ids.size() && i < types.size(); ++i)
        m_InstanceIDToType.insert(ids[i], types[i]);
}

AssetBundle::range AssetBundle::GetPathRange(core::string_ref path) const
{
    core::string query(path, kMemTempAlloc);
    for (char& c : query)
    {
        if (c == '\\')
            c = '/';
    }
    if ((m_PathFlags & kPathFlagCaseInsensitive) != 0)
        query = ToLower(core::string_ref(query));

    const range full = m_Container.equal_range(query);
    if (full.first != full.second || query.find('/') != core::string::npos)
        return full;
    const range name = m_NameContainer.equal_range(query);
    if (name.first != name.second)
        return name;
    return m_FileNameContainer.equal_range(query);
}

bool AssetBundle::Contains(core::string_ref path) const
{
    if (m_IsUnloaded)
        return false;
    const range found = GetPathRange(path);
    return found.first != found.second;
}

const char* AssetBundle::GetMessageName() const
{
    if (!m_AssetBundleName.empty())
        return m_AssetBundleName.c_str();
    return GetName();
}

void AssetBundle::AppendPreloadRange(const AssetInfo& info, dynamic_array<int32_t>& out) const
{
    // The range comes from the bundle's data: a bad one must not read outside the table.
    const int64_t begin = info.preloadIndex;
    const int64_t end = begin + int64_t(info.preloadSize);
    if (begin < 0 || info.preloadSize < 0 || end > int64_t(m_PreloadTable.size()))
    {
        ErrorStringMsg("The AssetBundle '%s' has a preload range [%d, %d + %d) outside its preload table of %d "
                       "entries; the asset is loaded without it.",
                       GetMessageName(), int(info.preloadIndex), int(info.preloadIndex), int(info.preloadSize),
                       int(m_PreloadTable.size()));
        return;
    }
    out.reserve(out.size() + size_t(end - begin));
    for (int64_t i = begin; i < end; ++i)
        out.push_back(m_PreloadTable[size_t(i)].GetInstanceID());
}

bool AssetBundle::GetPreloadData(int32_t instanceID, dynamic_array<int32_t>& out) const
{
    const auto found = m_InstanceIDToAssetInfo.find(instanceID);
    if (found == m_InstanceIDToAssetInfo.end())
        return false;
    AppendPreloadRange(*found->second, out);
    return true;
}

bool AssetBundle::GetSceneHash(const core::string& scenePath, core::string& hash) const
{
    const auto found = m_SceneHashes.find(scenePath);
    if (found == m_SceneHashes.end())
        return false;
    hash = found->second;
    return true;
}

const Oxlen::Type* AssetBundle::GetAssetType(int32_t instanceID) const
{
    const auto found = m_InstanceIDToType.find(instanceID);
    return found == m_InstanceIDToType.end() ? nullptr : found->second;
}

dynamic_array<core::string> AssetBundle::GetAllAssetNames() const
{
    dynamic_array<core::string> names(kMemTempAlloc);
    if (!m_IsUnloaded)
        GetAllAssetNamesFromAssetBundle(*this, names);
    return names;
}

dynamic_array<core::string> AssetBundle::GetAllScenePaths() const
{
    dynamic_array<core::string> paths(kMemTempAlloc);
    if (!m_IsUnloaded)
        GetAllScenePathsFromAssetBundle(*this, paths);
    return paths;
}

void GetAllAssetNamesFromAssetBundle(const AssetBundle& bundle, dynamic_array<core::string>& out)
{
    if (bundle.m_IsStreamedSceneAssetBundle)
        return;
    const size_t first = out.size();
    for (const auto& entry : bundle.m_Container)
    {
        if (out.size() > first && out.back() == entry.first)
            continue;
        out.emplace_back(entry.first, kMemTempAlloc);
    }
}

void GetAllScenePathsFromAssetBundle(const AssetBundle& bundle, dynamic_array<core::string>& out)
{
    if (!bundle.m_IsStreamedSceneAssetBundle)
        return;
    for (const auto& entry : bundle.m_Container)
        out.emplace_back(entry.first, kMemTempAlloc);
}

bool TestAssetBundleCompatibility(const AssetBundle& bundle, const core::string& bundleName, core::string& outError)
{
    outError.clear();
    if (bundle.m_RuntimeCompatibility != 0)
        return true;
    outError = Format("The AssetBundle '%s' could not be loaded because it is not compatible with this newer version "
                      "of the Oxlen runtime. Rebuild the AssetBundle to fix this error.",
                      bundleName.c_str());
    return false;
}

bool TestAssetBundleCompatibility(const core::string& serializedFilePath, const core::string& bundleName,
                                  core::string& outError)
{
    PersistentManager* persistentManager = GetPersistentManagerPtr();
    SerializedFile* file =
        persistentManager != nullptr ? persistentManager->GetSerializedFile(serializedFilePath) : nullptr;
    if (file == nullptr || file->HasTypeTrees())
        return true;
    const ScriptingManager* scripting = GetScriptingManager();
    for (const SerializedType& record : file->GetTypes())
    {
        const Oxlen::Type* type = record.m_Type;
        if (TypeNeedsRemappingToNewTypeForBuild(type))
            continue;
        if (type != nullptr && HasAttribute<ManagedObjectHostAttribute>(type))
        {
            const Hash128 current = scripting != nullptr ? scripting->GetHashOfScript(record.m_ScriptID) : Hash128();
            if (record.m_OldTypeHash != current)
            {
                outError =
                    Format("The AssetBundle '%s' could not be loaded because it references scripts that are not "
                           "compatible with the currently loaded ones. Rebuild the AssetBundle to fix this error.",
                           bundleName.c_str());
                return false;
            }
            continue;
        }
        const Hash128 current = scripting != nullptr ? scripting->GetHashOfType(type) : Hash128();
        if (record.m_OldTypeHash != current)
        {
            outError = Format("The AssetBundle '%s' could not be loaded because it contains run-time classes of "
                              "incompatible version. Rebuild the AssetBundle to fix this error.",
                              bundleName.c_str());
            return false;
        }
    }
    return true;
}
