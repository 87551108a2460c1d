#pragma once
// ManagedReferencesTransferState: one per transfer of a managed object. While the object's fields
// are read, a reference field stores only an id, so the field is recorded as a fixup request; the
// references block that follows creates or reuses the instances, and the fixups then assign them.
// After-deserialization callbacks met meanwhile wait until the fixups are done. While a read uses
// references the managed collector is disabled, so that nothing made by the read is collected
// before a field holds it; the mode is restored when the state goes, on every exit. One thread.
#include <cstdint>
#include <map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/GeneralMonoObject.h"
#include "Runtime/Utilities/DynamicArray.h"

class ManagedReferencesRegistry;
class TransferBase;

// One place that waits for an instance: a field of a target, or an element of an array.
struct ManagedReferenceFixup
{
    GeneralMonoObject target;
    int32_t fieldOffset;
    ScriptingArrayPtr array;
    uint64_t elementIndex;
    // The field's declared class (the array's element class): an instance must fit it.
    ScriptingClassPtr declaredClass;
};

struct DeferredDeserializationCallback
{
    GeneralMonoObject target;
    ScriptingMethodPtr method;
};

// While it exists the managed collector is disabled; its end sets the engine's configured mode.
class GCLock
{
public:
    GCLock();
    ~GCLock();
    GCLock(const GCLock&) = delete;
    GCLock& operator=(const GCLock&) = delete;
};

class ManagedReferencesTransferState
{
public:
    static constexpr int32_t kCurrentVersion = 2;

    explicit ManagedReferencesTransferState(TransferBase& owner);
    ~ManagedReferencesTransferState();
    ManagedReferencesTransferState(const ManagedReferencesTransferState&) = delete;
    ManagedReferencesTransferState& operator=(const ManagedReferencesTransferState&) = delete;

    int32_t GetVersion() const { return m_Version; }
    void SetVersion(int32_t version) { m_Version = version; }
    bool IsUsed() const { return m_Used; }
    void SetUsed() { m_Used = true; }
    TransferBase& GetOwner() const { return m_Owner; }

    // Picks the registry (the owner's provider's, else one of its own) and locks the collector
    // when reading.
    void PrepareForTransfer(bool isWriting, bool sequentialIds);
    ManagedReferencesRegistry* GetRegistry() const { return m_Registry; }

    void RegisterFixupRequest(int64_t id, const GeneralMonoObject& target, int32_t fieldOffset,
                              ScriptingClassPtr declaredClass);
    void RegisterFixupRequest(int64_t id, ScriptingArrayPtr array, uint64_t elementIndex,
                              ScriptingClassPtr elementClass);
    // A live instance the registry still holds for the id, or null.
    ScriptingObjectPtr GetInstanceForReuse(int64_t id) const;
    bool RegisterReferenceInstanceDuringRead(int64_t id, ScriptingObjectPtr instance);
    // The registry forgets the instance of the id (one the data replaces by another).
    void ForgetInstanceDuringRead(int64_t id);
    // Assigns the instances of the registry to the fields that named their ids; `nullIds` (older
    // blocks) name null too. Ids no record provided end null with an error.
    void PerformFixups(const dynamic_array<int64_t>& nullIds);

    // Writing: the id of an instance met in a field (-2 for null). Each instance is appended once to
    // the objects to write and keeps the id the registry already gave it.
    int64_t RegisterReference(ScriptingObjectPtr instance);
    // The id of an instance met in this transfer, or -1.
    int64_t LookupRefid(ScriptingObjectPtr instance) const;
    // Grows while referenced instances are visited.
    const dynamic_array<ScriptingObjectPtr>& GetObjectsToWrite() const { return m_ObjectsToWrite; }
    // The instances to write, ascending by id; a host's registry forgets the instances that no
    // field references any more.
    void PrepareReferencesForOrderedWrite(dynamic_array<std::pair<int64_t, ScriptingObjectPtr>>& ordered);
    void CompleteWriteTransfer();

    void RegisterDeferredDeserializationCallback(const GeneralMonoObject& target, ScriptingMethodPtr method);
    // Objects inside the data first, the host last; later registrations before earlier ones.
    void PerformDeferredDeserializationCallbacks(ScriptingObjectPtr hostInstance);

private:
    typedef dynamic_array<ManagedReferenceFixup> FixupList;
    typedef std::map<int64_t, FixupList, std::less<int64_t>,
                     stl_allocator<std::pair<const int64_t, FixupList>, kMemSerializationId>>
        FixupMap;

    struct InstanceInfo
    {
        int64_t id;
        bool referenced;
    };
    typedef std::map<NatrunObject*, InstanceInfo, std::less<NatrunObject*>,
                     stl_allocator<std::pair<NatrunObject* const, InstanceInfo>, kMemSerializationId>>
        InstanceInfoMap;

    FixupList& FixupsOf(int64_t id);
    void ApplyFixups(FixupList& fixups, int64_t id, ScriptingObjectPtr instance);
    static void InvokeDeserializationCallback(const DeferredDeserializationCallback& callback);

    int32_t m_Version = kCurrentVersion;
    TransferBase& m_Owner;
    FixupMap* m_Fixups = nullptr;
    bool m_OwnsRegistry = false;
    ManagedReferencesRegistry* m_Registry = nullptr;
    dynamic_array<DeferredDeserializationCallback> m_DeferredCallbacks;
    bool m_Used = false;
    GCLock* m_CollectorLock = nullptr;
    dynamic_array<ScriptingObjectPtr> m_ObjectsToWrite{kMemSerialization};
    // Built from the registry on the first reference written.
    InstanceInfoMap m_InstanceInfos;
    bool m_HasInstanceInfos = false;
};

// The transfer's state, prepared for the transfer and marked used by the first reference command;
// null when the transfer has none.
ManagedReferencesTransferState* UseManagedReferencesState(TransferBase& transfer, bool isWriting);
