#include "Runtime/Scripting/ManagedReference/WeakRefInstanceTracker.h"

#include "Runtime/Scripting/ManagedReference/ManagedReferencesRegistry.h"

WeakRefInstanceTracker::WeakRefInstanceTracker() : m_Handles(kMemHashMap) {}

WeakRefInstanceTracker::~WeakRefInstanceTracker()
{
    Clear();
}

void WeakRefInstanceTracker::Add(int64_t id, ScriptingObjectPtr instance)
{
    if (id == ManagedReferencesRegistry::kNullRefId)
        return;
    ScriptingGCHandle handle;
    handle.AcquireWeak(instance);
    if (!handle.HasTarget())
    {
        Remove(id);
        return;
    }
    const auto inserted = m_Handles.insert(id, handle);
    if (!inserted.second)
    {
        inserted.first->second.ReleaseAndClear();
        inserted.first->second = handle;
    }
}

bool WeakRefInstanceTracker::Remove(int64_t id)
{
    if (id == ManagedReferencesRegistry::kNullRefId)
        return false;
    const auto found = m_Handles.find(id);
    if (found == m_Handles.end())
        return false;
    found->second.ReleaseAndClear();
    m_Handles.erase(found);
    return true;
}

bool WeakRefInstanceTracker::CheckStillAlive(int64_t id) const
{
    if (id == ManagedReferencesRegistry::kNullRefId)
        return true;
    const auto found = m_Handles.find(id);
    if (found == m_Handles.end() || !found->second.HasTargetInCurrentDomain())
        return false;
    return found->second.Resolve() != nullptr;
}

void WeakRefInstanceTracker::Clear()
{
    for (auto& entry : m_Handles)
        entry.second.ReleaseAndClear();
    m_Handles.clear();
}
