#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ManagedReferencesTransferState.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/GarbageCollector.h"
#include "Runtime/Scripting/ManagedReference/ManagedReferencesRegistry.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Serialize/TransferBase.h"

GCLock::GCLock()
{
    scripting_gc_set_mode(kScriptingGCModeDisabled);
}

GCLock::~GCLock()
{
    scripting_gc_set_mode(GarbageCollector::GetMode());
}

ManagedReferencesTransferState::ManagedReferencesTransferState(TransferBase& owner)
    : m_Owner(owner), m_DeferredCallbacks(kMemSerialization)
{
    m_Owner.SetManagedReferencesTransferState(this);
}

ManagedReferencesTransferState::~ManagedReferencesTransferState()
{
    m_Owner.SetManagedReferencesTransferState(nullptr);
    if (m_Fixups != nullptr)
        OXLEN_DELETE(m_Fixups, kMemSerialization);
    if (m_OwnsRegistry && m_Registry != nullptr)
        OXLEN_DELETE(m_Registry, kMemSerialization);
    if (m_CollectorLock != nullptr)
        OXLEN_DELETE(m_CollectorLock, kMemSerialization);
}

void ManagedReferencesTransferState::PrepareForTransfer(bool isWriting, bool sequentialIds)
{
    if (!isWriting && m_CollectorLock == nullptr)
        m_CollectorLock = OXLEN_NEW(GCLock, kMemSerialization)();
    if (m_Registry != nullptr)
        return;
    if (TransferBase::RegistryProvider* provider = m_Owner.GetRegistryProvider())
        m_Registry = (*provider)(true);
    if (m_Registry == nullptr)
    {
        m_Registry = OXLEN_NEW(ManagedReferencesRegistry, kMemSerialization)(true);
        m_OwnsRegistry = true;
    }
    if (sequentialIds)
        m_Registry->GetGenerator().Reset(RefIdGenerator::kRefIdSequential, ManagedReferencesRegistry::kFirstSequentialRefId);
}

ManagedReferencesTransferState::FixupList& ManagedReferencesTransferState::FixupsOf(int64_t id)
{
    if (m_Fixups == nullptr)
        m_Fixups = OXLEN_NEW(FixupMap, kMemSerialization)();
    auto found = m_Fixups->find(id);
    if (found == m_Fixups->end())
        found = m_Fixups->emplace(id, FixupList(kMemSerialization)).first;
    return found->second;
}

void ManagedReferencesTransferState::RegisterFixupRequest(int64_t id, const GeneralMonoObject& target,
                                                          int32_t fieldOffset, ScriptingClassPtr declaredClass)
{
    FixupsOf(id).push_back({target, fieldOffset, ScriptingArrayPtr(), 0, declaredClass});
}

void ManagedReferencesTransferState::RegisterFixupRequest(int64_t id, ScriptingArrayPtr array, uint64_t elementIndex,
                                                          ScriptingClassPtr elementClass)
{
    FixupsOf(id).push_back({GeneralMonoObject(true, nullptr, nullptr, -1), 0, array, elementIndex, elementClass});
}

ScriptingObjectPtr ManagedReferencesTransferState::GetInstanceForReuse(int64_t id) const
{
    return m_Registry != nullptr ? m_Registry->LookupInstanceByIDForReuse(id) : ScriptingObjectPtr();
}

bool ManagedReferencesTransferState::RegisterReferenceInstanceDuringRead(int64_t id, ScriptingObjectPtr instance)
{
    return m_Registry != nullptr && m_Registry->TrackInstance(id, instance, kTrackKeepAndLogOnConflict);
}

void ManagedReferencesTransferState::ForgetInstanceDuringRead(int64_t id)
{
    if (m_Registry != nullptr)
        m_Registry->HandleUnreferencedInstance(id);
}

void ManagedReferencesTransferState::ApplyFixups(FixupList& fixups, int64_t id, ScriptingObjectPtr instance)
{
    for (const ManagedReferenceFixup& fixup : fixups)
    {
        ScriptingObjectPtr value = instance;
        // An instance of a class the field cannot hold would break every later use of the field.
        if (value && fixup.declaredClass != nullptr &&
            !scripting_class_is_subclass_of(scripting_object_get_class(value), fixup.declaredClass))
        {
            ErrorStringMsg("The [SerializeReference] object of Refid %lld is of class %s, which the field's type %s "
                           "cannot hold; the field is set to null",
                           static_cast<long long>(id), scripting_class_get_name(scripting_object_get_class(value)),
                           scripting_class_get_name(fixup.declaredClass));
            value = ScriptingObjectPtr();
        }
        if (fixup.target.HasData())
            fixup.target.SetValueOnField(fixup.fieldOffset, value);
        else if (fixup.array && fixup.elementIndex < scripting_array_length(fixup.array))
            Scripting::SetScriptingArrayObjectElementImpl(fixup.array, int(fixup.elementIndex), value);
    }
    fixups.clear_dealloc();
}

void ManagedReferencesTransferState::PerformFixups(const dynamic_array<int64_t>& nullIds)
{
    dynamic_array<int64_t> unreferenced(kMemTempAlloc);
    if (m_Registry != nullptr)
    {
        const dynamic_array<int64_t> ids = m_Registry->GetAllInstanceIDs();
        for (int64_t id : ids)
        {
            auto found = m_Fixups != nullptr ? m_Fixups->find(id) : FixupMap::iterator();
            if (m_Fixups != nullptr && found != m_Fixups->end() && !found->second.empty())
            {
                ApplyFixups(found->second, id, m_Registry->LookupInstanceByIDForReuse(id));
            }
            else if (m_Fixups != nullptr && id == ManagedReferencesRegistry::kNullRefId && !nullIds.empty())
            {
                for (int64_t nullId : nullIds)
                {
                    auto named = m_Fixups->find(nullId);
                    if (named != m_Fixups->end())
                        ApplyFixups(named->second, nullId, ScriptingObjectPtr());
                }
            }
            else
            {
                unreferenced.push_back(id);
            }
        }
        for (int64_t id : unreferenced)
            m_Registry->HandleUnreferencedInstance(id);
    }
    if (m_Fixups == nullptr)
        return;
    for (auto& entry : *m_Fixups)
    {
        if (entry.second.empty())
            continue;
        ErrorStringMsg("The serialized array of [SerializeReference] objects is missing entry for Refid %lld",
                       static_cast<long long>(entry.first));
        ApplyFixups(entry.second, entry.first, ScriptingObjectPtr());
    }
    m_Fixups->clear();
}

void ManagedReferencesTransferState::RegisterDeferredDeserializationCallback(const GeneralMonoObject& target,
                                                                             ScriptingMethodPtr method)
{
    m_DeferredCallbacks.push_back({target, method});
}

void ManagedReferencesTransferState::PerformDeferredDeserializationCallbacks(ScriptingObjectPtr hostInstance)
{
    void* host = hostInstance.GetBackendPointer();
    for (size_t i = m_DeferredCallbacks.size(); i-- > 0;)
    {
        if (m_DeferredCallbacks[i].target.GetData() != host)
            InvokeDeserializationCallback(m_DeferredCallbacks[i]);
    }
    for (size_t i = m_DeferredCallbacks.size(); i-- > 0;)
    {
        if (m_DeferredCallbacks[i].target.GetData() == host)
            InvokeDeserializationCallback(m_DeferredCallbacks[i]);
    }
    m_DeferredCallbacks.clear_dealloc();
}

void ManagedReferencesTransferState::InvokeDeserializationCallback(const DeferredDeserializationCallback& callback)
{
    ScriptingInvocation invocation(callback.method);
    callback.target.SetTargetOfScriptingInvocation(invocation);
    ScriptingExceptionPtr exception;
    invocation.Invoke<void>(&exception);
}
