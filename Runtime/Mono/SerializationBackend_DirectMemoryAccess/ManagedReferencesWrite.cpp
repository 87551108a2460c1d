// The writing side of the managed-references state: registering the instances that reference
// fields hold and handing them to the references block in id order.
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ManagedReferencesTransferState.h"

#include "Runtime/Scripting/ManagedReference/ManagedReferencesRegistry.h"
#include "Runtime/Serialize/TransferBase.h"

int64_t ManagedReferencesTransferState::RegisterReference(ScriptingObjectPtr instance)
{
    if (m_Registry == nullptr)
        PrepareForTransfer(true, false);
    if (!m_HasInstanceInfos)
    {
        // Instances known from earlier transfers keep their ids.
        for (int64_t id : m_Registry->GetAllInstanceIDs())
        {
            const ScriptingObjectPtr known = m_Registry->LookupInstanceByIDForReuse(id);
            if (known || id == ManagedReferencesRegistry::kNullRefId)
                m_InstanceInfos.emplace(known.GetBackendPointer(), InstanceInfo{id, false});
        }
        m_HasInstanceInfos = true;
    }
    auto found = m_InstanceInfos.find(instance.GetBackendPointer());
    if (found == m_InstanceInfos.end())
    {
        m_ObjectsToWrite.push_back(instance);
        const int64_t id = m_Registry->TrackInstanceWithNewId(instance);
        m_InstanceInfos.emplace(instance.GetBackendPointer(), InstanceInfo{id, true});
        return id;
    }
    if (!found->second.referenced)
    {
        m_ObjectsToWrite.push_back(instance);
        found->second.referenced = true;
    }
    return found->second.id;
}

int64_t ManagedReferencesTransferState::LookupRefid(ScriptingObjectPtr instance) const
{
    const auto found = m_InstanceInfos.find(instance.GetBackendPointer());
    return found != m_InstanceInfos.end() ? found->second.id : ManagedReferencesRegistry::kNoRefId;
}

void ManagedReferencesTransferState::PrepareReferencesForOrderedWrite(
    dynamic_array<std::pair<int64_t, ScriptingObjectPtr>>& ordered)
{
    ordered.clear();
    if (m_Registry == nullptr)
        return;
    if (!m_OwnsRegistry)
    {
        if (!m_HasInstanceInfos)
            m_Registry->Clear();
        for (auto info = m_InstanceInfos.begin(); info != m_InstanceInfos.end();)
        {
            if (info->second.referenced)
            {
                ++info;
                continue;
            }
            m_Registry->HandleUnreferencedInstance(info->second.id);
            info = m_InstanceInfos.erase(info);
        }
    }
    // The registry's ids ascend.
    for (int64_t id : m_Registry->GetAllInstanceIDs())
    {
        const ScriptingObjectPtr instance = m_Registry->LookupInstanceByIDForReuse(id);
        const auto found = m_InstanceInfos.find(instance.GetBackendPointer());
        if (found != m_InstanceInfos.end() && found->second.id == id)
            ordered.push_back({id, instance});
    }
    m_ObjectsToWrite.clear();
}

void ManagedReferencesTransferState::CompleteWriteTransfer()
{
    if (m_OwnsRegistry && m_Registry != nullptr)
        m_Registry->Clear();
    m_ObjectsToWrite.clear();
    m_InstanceInfos.clear();
    m_HasInstanceInfos = false;
}

ManagedReferencesTransferState* UseManagedReferencesState(TransferBase& transfer, bool isWriting)
{
    ManagedReferencesTransferState* state = transfer.GetManagedReferencesTransferState();
    if (state != nullptr && !state->IsUsed())
    {
        state->PrepareForTransfer(isWriting, false);
        state->SetUsed();
    }
    return state;
}
