#include "Modules/AssetBundle/AssetBundleManager.h"

#include <cstring>

#include "Modules/AssetBundle/AssetBundle.h"
#include "Modules/AssetBundle/AssetBundleLoadAssetOperation.h"
#include "Modules/AssetBundle/AssetBundlePaths.h"
#include "Runtime/BaseClasses/ObjectLock.h"
#include "Runtime/Core/Containers/FlatSet.h"
#include "Runtime/Core/Containers/HashSet.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/PreloadManager/SortPreloadObjects.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "Runtime/Utilities/StringComparison.h"
#include "Runtime/Utilities/StringEditing.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"

namespace
{
RuntimeStatic<AssetBundleManager, true> s_AssetBundleManager(kMemManagerId, alignof(AssetBundleManager), "Managers",
                                                             "AssetBundleManager");

// The lock helpers of one scope; the read lock of the name tables may be held by the caller.
class ReadLockScope
{
public:
    ReadLockScope(ReadWriteLock& lock, bool take) : m_Lock(take ? &lock : nullptr)
    {
        if (m_Lock != nullptr)
            m_Lock->ReadLock();
    }
    ~ReadLockScope()
    {
        if (m_Lock != nullptr)
            m_Lock->ReadUnlock();
    }
    ReadLockScope(const ReadLockScope&) = delete;
    ReadLockScope& operator=(const ReadLockScope&) = delete;

private:
    ReadWriteLock* m_Lock;
};

core::string SceneNameOf(core::string_ref scenePath)
{
    return core::string(DeletePathNameExtension(GetLastPathNameComponent(scenePath)), kMemTempAlloc);
}

bool IsSceneAssetPath(const core::string& path)
{
    const size_t slash = path.find('/');
    if (slash == core::string::npos)
        return false;
    const core::string_ref folder = core::string_ref(path).substr(0, slash);
    const bool inProjectFolder = StrIEquals(folder, "Assets") || StrIEquals(folder, "Packages");
    constexpr size_t kExtensionLength = 6;
    return inProjectFolder && path.size() >= kExtensionLength &&
           StrIEquals(core::string_ref(path).substr(path.size() - kExtensionLength), ".oxlen");
}

core::string BundlePathOf(const AssetBundle& bundle)
{
    PersistentManager* persistentManager = GetPersistentManagerPtr();
    return persistentManager != nullptr ? persistentManager->GetPathName(bundle.GetInstanceID()) : core::string();
}
} // namespace

bool ConstantStringLess::operator()(const ConstantString& a, const ConstantString& b) const
{
    return strcmp(a.c_str() != nullptr ? a.c_str() : "", b.c_str() != nullptr ? b.c_str() : "") < 0;
}

AssetBundleManager& GetAssetBundleManager()
{
    return s_AssetBundleManager.Get();
}

ConstantString GetAssetBundleFileKey(core::string_ref path)
{
    const core::string key = ToLower(DeletePathNameExtension(GetLastPathNameComponent(path)));
    ConstantString constant;
    constant.assign(key.c_str(), key.size(), kMemString);
    return constant;
}

AssetBundleManager::AssetBundleManager(const MemLabelId& label)
    : m_AssetBundleNames(label), m_LoadAssetOperations(label), m_ScenePathToAssetBundle(label),
      m_SceneNameToAssetBundle(label), m_Lock(false)
{
}

void AssetBundleManager::RegisterAssetBundle(AssetBundle* bundle)
{
    if (bundle != nullptr)
        RegisterAssetBundleAtPath(bundle, BundlePathOf(*bundle));
}

void AssetBundleManager::RegisterAssetBundleAtPath(AssetBundle* bundle, core::string_ref path)
{
    if (bundle == nullptr)
        return;
    dynamic_array<core::string> scenePaths(kMemTempAlloc);
    GetAllScenePathsFromAssetBundle(*bundle, scenePaths);
    const ConstantString fileKey = GetAssetBundleFileKey(path);

    m_Lock.WriteLock();
    if (!bundle->m_IsStreamedSceneAssetBundle)
    {
        m_AssetBundleNames[bundle->m_AssetBundleName] = bundle;
        m_AssetBundleNames[fileKey] = bundle;
    }
    for (const core::string& scenePath : scenePaths)
    {
        const auto inserted = m_ScenePathToAssetBundle.insert(scenePath, bundle);
        if (inserted.second)
        {
            m_SceneNameToAssetBundle.insert(SceneNameOf(scenePath), bundle);
            continue;
        }
        WarningStringMsg("Scene '%s' from AssetBundle '%s' is already registered with another AssetBundle '%s'.",
                         scenePath.c_str(), bundle->GetName(), inserted.first->second->GetName());
    }
    m_Lock.WriteUnlock();
}

AssetBundleUnloadResult AssetBundleManager::UnloadAssetBundle(AssetBundle* bundle)
{
    if (bundle == nullptr)
        return AssetBundleUnloadResult::BundleIsNull;
    return UnloadAssetBundleAtPath(bundle, BundlePathOf(*bundle));
}

AssetBundleUnloadResult AssetBundleManager::UnloadAssetBundleAtPath(AssetBundle* bundle, core::string_ref path)
{
    return RemoveAtPath(bundle, path, true);
}

void AssetBundleManager::RemoveAssetBundleAtPath(AssetBundle* bundle, core::string_ref path)
{
    RemoveAtPath(bundle, path, false);
}

AssetBundleUnloadResult AssetBundleManager::RemoveAtPath(AssetBundle* bundle, core::string_ref path,
                                                         bool refuseWhileLoading)
{
    if (bundle == nullptr)
        return AssetBundleUnloadResult::BundleIsNull;
    dynamic_array<core::string> scenePaths(kMemTempAlloc);
    GetAllScenePathsFromAssetBundle(*bundle, scenePaths);
    const ConstantString fileKey = GetAssetBundleFileKey(path);

    m_Lock.WriteLock();
    m_LoadAssetOperationsLock.WriteLock();
    for (const auto& entry : m_LoadAssetOperations)
    {
        if (refuseWhileLoading && !entry.first->IsDone() &&
            entry.first->GetAssetBundleInstanceID() == bundle->GetInstanceID())
        {
            m_LoadAssetOperationsLock.WriteUnlock();
            m_Lock.WriteUnlock();
            return AssetBundleUnloadResult::AsyncLoadInProgress;
        }
    }
    m_LoadAssetOperationsLock.WriteUnlock();

    if (!bundle->m_IsStreamedSceneAssetBundle)
    {
        // A later bundle registered under the same key owns it now: only our own entries go.
        for (const ConstantString* key : {static_cast<const ConstantString*>(&bundle->m_AssetBundleName), &fileKey})
        {
            const auto found = m_AssetBundleNames.find(*key);
            if (found != m_AssetBundleNames.end() && found->second == bundle)
                m_AssetBundleNames.erase(found);
        }
    }
    for (const core::string& scenePath : scenePaths)
    {
        const auto byPath = m_ScenePathToAssetBundle.find(scenePath);
        if (byPath != m_ScenePathToAssetBundle.end() && byPath->second == bundle)
            m_ScenePathToAssetBundle.erase(byPath);
        const auto byName = m_SceneNameToAssetBundle.find(SceneNameOf(scenePath));
        if (byName != m_SceneNameToAssetBundle.end() && byName->second == bundle)
            m_SceneNameToAssetBundle.erase(byName);
    }
    m_Lock.WriteUnlock();
    return AssetBundleUnloadResult::Success;
}

void AssetBundleManager::GetAllLoadedAssetBundles(dynamic_array<AssetBundle*>& out)
{
    core::hash_set<AssetBundle*> seen(kMemTempAlloc);
    m_Lock.WriteLock();
    for (const auto& entry : m_AssetBundleNames)
    {
        if (seen.insert(entry.second).second)
            out.push_back(entry.second);
    }
    m_Lock.WriteUnlock();
}

AssetBundle* AssetBundleManager::FindAssetBundleByName(const char* name)
{
    ConstantString key;
    key.assign(name != nullptr ? name : "", kMemTempAlloc);
    ReadLockScope lock(m_Lock, true);
    return FindByNameLocked(key);
}

AssetBundle* AssetBundleManager::FindByNameLocked(const ConstantString& name) const
{
    const auto found = m_AssetBundleNames.find(name);
    return found == m_AssetBundleNames.end() ? nullptr : found->second;
}

void AssetBundleManager::AddAssetBundleLoadAssetOperation(AssetBundleLoadAssetOperation* operation)
{
    if (operation == nullptr)
        return;
    m_LoadAssetOperationsLock.WriteLock();
    m_LoadAssetOperations.insert(operation, true);
    m_LoadAssetOperationsLock.WriteUnlock();
}

void AssetBundleManager::RemoveAssetBundleLoadAssetOperation(AssetBundleLoadAssetOperation* operation)
{
    if (operation == nullptr)
        return;
    m_LoadAssetOperationsLock.WriteLock();
    m_LoadAssetOperations.erase(operation);
    m_LoadAssetOperationsLock.WriteUnlock();
}

void AssetBundleManager::CollectPreloadObjectsFromAssetBundleLoadAssetOperations(dynamic_array<int32_t>& out)
{
    m_LoadAssetOperationsLock.ReadLock();
    if (!m_LoadAssetOperations.empty())
    {
        core::hash_set<int32_t> merged(kMemTempAlloc);
        dynamic_array<int32_t> roots(kMemTempAlloc);
        for (const auto& entry : m_LoadAssetOperations)
        {
            roots.clear();
            entry.first->GetGCRoots(roots);
            for (const int32_t id : roots)
                merged.insert(id);
        }
        for (const int32_t id : merged)
            out.push_back(id);
    }
    m_LoadAssetOperationsLock.ReadUnlock();
}

void AssetBundleManager::CollectPreloadDataDependencies(const AssetBundle* bundle,
                                                        const dynamic_array<ConstantString>& dependencyNames,
                                                        dynamic_array<int32_t>& instanceIDs, bool scriptsOnly)
{
    CollectPreloadDataDependenciesInternal(bundle, &dependencyNames, instanceIDs, scriptsOnly, false);
}

void AssetBundleManager::CollectPreloadDataDependencies(const ConstantString& bundleName,
                                                        dynamic_array<int32_t>& instanceIDs, bool scriptsOnly)
{
    if (instanceIDs.empty())
        return;
    m_Lock.ReadLock();
    const AssetBundle* bundle = FindByNameLocked(bundleName);
    if (bundle == nullptr)
    {
        m_Lock.ReadUnlock();
        ErrorStringMsg("AssetBundle '%s' was already unloaded.",
                       bundleName.c_str() != nullptr ? bundleName.c_str() : "");
        return;
    }
    CollectPreloadDataDependenciesInternal(bundle, &bundle->m_Dependencies, instanceIDs, scriptsOnly, true);
    m_Lock.ReadUnlock();
}

void AssetBundleManager::CollectPreloadDataDependenciesInternal(const AssetBundle* bundle,
                                                                const dynamic_array<ConstantString>* dependencyNames,
                                                                dynamic_array<int32_t>& instanceIDs, bool scriptsOnly,
                                                                bool lockHeld)
{
    if (instanceIDs.empty())
        return;
    core::flat_set<int32_t> seen(kMemTempAlloc);
    dynamic_array<SearchEntry> stack(kMemTempAlloc);
    const auto push = [&](int32_t id, const AssetBundle* from, const dynamic_array<ConstantString>* names)
    {
        if (!seen.insert(id).second)
            return;
        // What is loaded already needs nothing more.
        AutoObjectLockForRead objectLock;
        if (Object::IDToPointer(id) == nullptr)
            stack.push_back(SearchEntry{id, from, names});
    };
    for (const int32_t id : instanceIDs)
        push(id, bundle, dependencyNames);

    dynamic_array<int32_t> preload(kMemTempAlloc);
    while (!stack.empty())
    {
        const SearchEntry entry = stack.back();
        stack.pop_back();
        preload.clear();
        const AssetBundle* owner = nullptr;
        if (entry.bundle != nullptr && entry.bundle->GetPreloadData(entry.instanceID, preload))
            owner = entry.bundle;
        if (owner == nullptr && entry.dependencyNames != nullptr)
        {
            ReadLockScope lock(m_Lock, !lockHeld);
            for (const ConstantString& name : *entry.dependencyNames)
            {
                const AssetBundle* dependency = FindByNameLocked(name);
                if (dependency != nullptr && dependency->GetPreloadData(entry.instanceID, preload))
                {
                    owner = dependency;
                    break;
                }
            }
        }
        if (owner == nullptr)
            continue;
        for (const int32_t id : preload)
            push(id, owner, &owner->m_Dependencies);
    }

    instanceIDs.clear();
    for (const int32_t id : seen)
        instanceIDs.push_back(id);
    SortPreloadObjects(instanceIDs, scriptsOnly);
}

void AssetBundleManager::GetAssetBundleAndScenePathBySceneName(const core::string& sceneNameOrPath,
                                                               AssetBundle*& bundle, core::string& scenePath) const
{
    if (sceneNameOrPath.find('/') == core::string::npos)
    {
        const auto found = m_SceneNameToAssetBundle.find(sceneNameOrPath);
        if (found == m_SceneNameToAssetBundle.end())
            return;
        bundle = found->second;
        for (const auto& entry : bundle->m_Container)
        {
            if (StrICmp(SceneNameOf(entry.first).c_str(), sceneNameOrPath.c_str()) == 0)
            {
                scenePath = entry.first;
                break;
            }
        }
        return;
    }
    core::string path(sceneNameOrPath, kMemTempAlloc);
    if (!IsSceneAssetPath(path))
    {
        BuildSettings* buildSettings = GetBuildSettingsPtr();
        if (buildSettings != nullptr)
            path = buildSettings->ConvertDisplayScenePathToScenePath(path);
    }
    const auto found = m_ScenePathToAssetBundle.find(path);
    if (found == m_ScenePathToAssetBundle.end())
        return;
    bundle = found->second;
    scenePath = found->first;
}

bool AssetBundleManager::GetAssetBundleScenePaths(const core::string& sceneNameOrPath, core::string& scenePath,
                                                  core::string& sceneFilePath, core::string& sharedAssetsFilePath)
{
    AssetBundle* bundle = nullptr;
    core::string fileName(kMemTempAlloc);
    core::string folder(kMemTempAlloc);
    {
        ReadLockScope lock(m_Lock, true);
        GetAssetBundleAndScenePathBySceneName(sceneNameOrPath, bundle, scenePath);
        const ArchiveStorageReader* reader = bundle != nullptr ? bundle->m_ArchiveReader : nullptr;
        if (reader == nullptr || !reader->IsDirectoryRead() || reader->GetDirectory().nodes.empty())
            return false;
        folder = GetAssetBundleMountFolder(*reader);
        if (!bundle->GetSceneHash(scenePath, fileName))
        {
            const core::string_ref last = GetLastPathNameComponent(sceneNameOrPath);
            const bool sceneExtension = StrIEquals(GetPathNameExtension(last), "oxlen");
            fileName = core::string("BuildPlayer-", kMemTempAlloc) +
                       core::string(sceneExtension ? DeletePathNameExtension(last) : last, kMemTempAlloc);
        }
    }
    sceneFilePath = AppendPathName(folder, fileName);
    sharedAssetsFilePath = PersistentManager::AppendPathNameExtension(sceneFilePath, "sharedAssets");
    return true;
}
