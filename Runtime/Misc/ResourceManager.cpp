#include "Runtime/Misc/ResourceManager.h"

#include <algorithm>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferObject.h"

OXLEN_IMPLEMENT_OBJECT(ResourceManager, 147);

namespace
{
core::string ToLowerAscii(const core::string& text)
{
    core::string lower(text);
    for (size_t i = 0; i < lower.size(); ++i)
    {
        const char c = lower[i];
        if (c >= 'A' && c <= 'Z')
            lower[i] = char(c - 'A' + 'a');
    }
    return lower;
}

bool IsAlive(int32_t instanceID)
{
    return Object::IDToPointer(instanceID) != nullptr;
}

const Oxlen::Type* TypeOfID(int32_t instanceID)
{
    if (Object* object = Object::IDToPointer(instanceID))
        return object->GetType();
    PersistentManager* manager = GetPersistentManagerPtr();
    return manager != nullptr ? manager->GetSerializedType(instanceID) : nullptr;
}
} // namespace

template <class TransferFunction>
void ResourceManager::Dependency::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Object, "m_Object");
    transfer.Transfer(m_Dependencies, "m_Dependencies");
}

ResourceManager::ResourceManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_DependentAssets(label)
{
}

ResourceManager::~ResourceManager()
{
    if (GetIResourceManager() == this)
        SetIResourceManager(nullptr);
}

template <class TransferFunction>
void ResourceManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Container, "m_Container");
    transfer.Transfer(m_DependentAssets, "m_DependentAssets");
    transfer.Align();
    if (transfer.IsReading())
        SortDependencies();
}

OXLEN_IMPLEMENT_OBJECT_SERIALIZE(ResourceManager)

void ResourceManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    SetIResourceManager(this);
}

void ResourceManager::SortDependencies()
{
    std::stable_sort(m_DependentAssets.begin(), m_DependentAssets.end(),
                     [](const Dependency& a, const Dependency& b)
                     { return a.m_Object.GetInstanceID() < b.m_Object.GetInstanceID(); });
}

ResourceManager::Range ResourceManager::GetPathRange(const core::string& path) const
{
    return m_Container.equal_range(ToLowerAscii(path));
}

void ResourceManager::AddResource(const core::string& path, PPtr<Object> object)
{
    m_Container.emplace(ToLowerAscii(path), object);
}

void ResourceManager::SetDependencies(dynamic_array<Dependency> dependencies)
{
    m_DependentAssets.swap(dependencies);
    SortDependencies();
}

const ResourceManager::Dependency* ResourceManager::FindDependencyRow(int32_t instanceID) const
{
    const auto row = std::lower_bound(m_DependentAssets.begin(), m_DependentAssets.end(), instanceID,
                                      [](const Dependency& dependency, int32_t id)
                                      { return dependency.m_Object.GetInstanceID() < id; });
    return row != m_DependentAssets.end() && row->m_Object.GetInstanceID() == instanceID ? &*row : nullptr;
}

void ResourceManager::FindDependencies(int32_t instanceID, core::hash_set<int32_t>& out) const
{
    // Walked with a stack of its own: a table from a file may chain objects deeper than the thread's
    // stack allows.
    dynamic_array<int32_t> pending(kMemTempAlloc);
    pending.push_back(instanceID);
    while (!pending.empty())
    {
        const int32_t id = pending.back();
        pending.pop_back();
        if (!out.insert(id).second)
            continue;
        if (const Dependency* row = FindDependencyRow(id))
        {
            for (const PPtr<Object>& dependency : row->m_Dependencies)
                pending.push_back(dependency.GetInstanceID());
        }
    }
}

void ResourceManager::PreloadWalk(int32_t instanceID, bool scriptsOnly, core::hash_set<int32_t>& visited) const
{
    // Depth first, each dependency read before its own are walked, with a stack of its own (see
    // FindDependencies). An object without a row ends the branch, unvisited; a visited one is not
    // walked again, so cycles end.
    struct Step
    {
        const Dependency* row;
        size_t next;
    };
    dynamic_array<Step> path(kMemTempAlloc);
    auto enter = [&](int32_t id)
    {
        const Dependency* row = FindDependencyRow(id);
        if (row != nullptr && visited.insert(id).second)
            path.push_back(Step{row, 0});
    };
    enter(instanceID);
    while (!path.empty())
    {
        Step& step = path.back();
        if (step.next == step.row->m_Dependencies.size())
        {
            path.pop_back();
            continue;
        }
        const int32_t id = step.row->m_Dependencies[step.next++].GetInstanceID();
        if (id != 0 && !IsAlive(id) && (!scriptsOnly || TypeOfID(id) == TypeOf<MonoScript>()))
            (void)ReadObjectFromPersistentManager(id);
        enter(id);
    }
}

void ResourceManager::PreloadDependencies(int32_t instanceID)
{
    core::hash_set<int32_t> visited(kMemTempAlloc);
    PreloadWalk(instanceID, true, visited);
    visited.clear();
    PreloadWalk(instanceID, false, visited);
}

void ResourceManager::GetPathRange(const core::string& path, dynamic_array<ResourceEntry>& entries)
{
    const Range range = GetPathRange(path);
    for (auto it = range.first; it != range.second; ++it)
        entries.push_back(ResourceEntry{it->first, it->second.GetInstanceID()});
}

void ResourceManager::GetAll(dynamic_array<ResourceEntry>& entries)
{
    for (const auto& [path, object] : m_Container)
        entries.push_back(ResourceEntry{path, object.GetInstanceID()});
}

bool ResourceManager::IsObjectAvailable(int32_t instanceID)
{
    PersistentManager* manager = GetPersistentManagerPtr();
    return manager != nullptr && manager->IsObjectAvailable(instanceID);
}

ResourceManager* GetResourceManagerPtr()
{
    return static_cast<ResourceManager*>(GetManagerPtrFromContext(ManagerContext::kResourceManager));
}
