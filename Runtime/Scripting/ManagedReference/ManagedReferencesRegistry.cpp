#include "Runtime/Scripting/ManagedReference/ManagedReferencesRegistry.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ManagedReference/WeakRefInstanceTracker.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"

ManagedReferencesRegistry::ManagedReferencesRegistry(bool noTracking)
    : m_Tracker(noTracking ? nullptr : OXLEN_NEW(WeakRefInstanceTracker, kMemSerialization)()),
      m_InstanceLookupCache(nullptr)
{
    m_Generator.Reset(RefIdGenerator::kRefIdTimeBased, kFirstSequentialRefId);
}

ManagedReferencesRegistry::~ManagedReferencesRegistry()
{
    if (m_Tracker != nullptr)
        OXLEN_DELETE(m_Tracker, kMemSerialization);
    ReleaseInstanceLookupCache();
}

int64_t ManagedReferencesRegistry::GenerateRefId(bool isNullReference)
{
    if (isNullReference)
        return kNullRefId;
    int64_t id = m_Generator.NewId();
    while (m_Instances.find(id) != m_Instances.end())
        id = m_Generator.NewId();
    return id;
}

bool ManagedReferencesRegistry::TrackInstance(int64_t id, ScriptingObjectPtr instance,
                                              TrackInstanceConflictBehavior behavior)
{
    if (behavior != kTrackFreshId)
    {
        const auto found = m_Instances.find(id);
        if (found != m_Instances.end())
        {
            if (found->second == instance)
                return true;
            if (behavior == kTrackKeepOnConflict)
                return false;
            if (behavior == kTrackKeepAndLogOnConflict)
            {
                ErrorStringMsg("SerializeReference error - RefId %ld is already assigned to a different object",
                               static_cast<long>(id));
                return false;
            }
        }
    }
    ScriptingObjectPtr& entry = m_Instances[id];
    scripting_gc_wbarrier_set_field(ScriptingObjectPtr(), entry.GetSlot(), instance);
    if (m_Tracker != nullptr)
        m_Tracker->Add(id, instance);
    if (m_InstanceLookupCache != nullptr)
        (*m_InstanceLookupCache)[instance.GetBackendPointer()] = id;
    return true;
}

int64_t ManagedReferencesRegistry::TrackInstanceWithNewId(ScriptingObjectPtr instance)
{
    if (instance == nullptr)
    {
        TrackInstance(kNullRefId, ScriptingObjectPtr(), kTrackKeepAndLogOnConflict);
        return kNullRefId;
    }
    const int64_t id = GenerateRefId(false);
    TrackInstance(id, instance, kTrackFreshId);
    return id;
}

void ManagedReferencesRegistry::BuildInstanceLookupCache() const
{
    m_InstanceLookupCache = OXLEN_NEW(InstanceLookupCache, kMemSerialization)(kMemHashMap);
    for (const auto& entry : m_Instances)
        (*m_InstanceLookupCache)[entry.second.GetBackendPointer()] = entry.first;
}

int64_t ManagedReferencesRegistry::LookupIDByInstance(ScriptingObjectPtr instance) const
{
    if (m_Instances.empty())
        return kNoRefId;
    if (instance == nullptr)
        return m_Instances.find(kNullRefId) != m_Instances.end() ? kNullRefId : kNoRefId;
    if (m_InstanceLookupCache == nullptr)
        BuildInstanceLookupCache();
    const auto found = m_InstanceLookupCache->find(instance.GetBackendPointer());
    return found != m_InstanceLookupCache->end() ? found->second : kNoRefId;
}

ScriptingObjectPtr ManagedReferencesRegistry::LookupInstanceByIDForReuse(int64_t id)
{
    const auto found = m_Instances.find(id);
    if (found == m_Instances.end())
        return ScriptingObjectPtr();
    if (m_Tracker == nullptr || m_Tracker->CheckStillAlive(id))
        return found->second;
    m_Tracker->Remove(id);
    m_Instances.erase(found);
    return ScriptingObjectPtr();
}

bool ManagedReferencesRegistry::HandleUnreferencedInstance(int64_t id)
{
    const auto found = m_Instances.find(id);
    if (found != m_Instances.end())
    {
        m_Instances.erase(found);
        if (m_Tracker != nullptr)
            m_Tracker->Remove(id);
        ReleaseInstanceLookupCache();
    }
    return true;
}

void ManagedReferencesRegistry::Clear()
{
    if (m_Instances.empty())
        return;
    m_Instances.clear();
    if (m_Tracker != nullptr)
        m_Tracker->Clear();
    ReleaseInstanceLookupCache();
}

void ManagedReferencesRegistry::ReleaseInstanceLookupCache()
{
    if (m_InstanceLookupCache == nullptr)
        return;
    OXLEN_DELETE(m_InstanceLookupCache, kMemSerialization);
}

dynamic_array<int64_t> ManagedReferencesRegistry::GetAllInstanceIDs() const
{
    dynamic_array<int64_t> ids(kMemTempAlloc);
    for (const auto& entry : m_Instances)
    {
        if (m_Tracker != nullptr && !m_Tracker->CheckStillAlive(entry.first))
        {
            m_Tracker->Remove(entry.first);
            continue;
        }
        ids.push_back(entry.first);
    }
    return ids;
}

core::string ManagedReferencesRegistry::FQN(const core::string& assemblyName, const core::string& nameSpace,
                                            const core::string& className)
{
    core::string name(kMemTempAlloc);
    if (!assemblyName.empty())
    {
        name += assemblyName;
        name += ' ';
    }
    if (!nameSpace.empty())
    {
        name += nameSpace;
        name += '.';
    }
    name += className;
    return name;
}
