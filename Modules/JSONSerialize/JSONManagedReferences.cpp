#include "Modules/JSONSerialize/JSONManagedReferences.h"

#include <cstdio>
#include <vector>

#include "Modules/JSONSerialize/JSONArrayMember.h"

#include "Modules/JSONSerialize/JSONRead.h"
#include "Modules/JSONSerialize/JSONTransferScriptingObject.h"
#include "Modules/JSONSerialize/JSONWrite.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/APIUpdating/APIUpdating.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ManagedReferencesTransferState.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommandQueueBuilder.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferFunctionScriptingTraits.h"
#include "Runtime/Scripting/ManagedReference/ManagedReferencesRegistry.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingClassConverter.h"
#include "Runtime/Scripting/ScriptingExceptionPtr.h"

namespace
{
constexpr const char kEndOfTypeListKlassName[] = "Terminus";
constexpr const char kEndOfTypeListNameSpace[] = "OxlenEngine.DMAT";
constexpr const char kEndOfTypeListAssembly[] = "FAKE_ASM";
constexpr TransferMetaFlags kMetaReferencedType = TransferMetaFlags(0x200000);

// The registry's objects are given sequential ids from 1000 when a write starts.
template <class T>
ManagedReferencesTransferState* ActiveState(T& transfer)
{
    ManagedReferencesTransferState* state = transfer.GetManagedReferencesTransferState();
    if (state != nullptr && !state->IsUsed())
    {
        state->PrepareForTransfer(T::IsWriting(), T::IsWriting());
        state->SetUsed();
    }
    return state;
}

// The object's id in this transfer; one seen for the first time gets the next id, null gets -2.
int64_t RegisterReference(ManagedReferencesTransferState& state, ScriptingObjectPtr object)
{
    ManagedReferencesRegistry* registry = state.GetRegistry();
    const int64_t id = registry->LookupIDByInstance(object);
    return id != ManagedReferencesRegistry::kNoRefId ? id : registry->TrackInstanceWithNewId(object);
}

// A reference's value: "rid", or the older 32-bit "id" when there is no "rid".
struct ManagedReference
{
    int64_t id = ManagedReferencesRegistry::kNoRefId;
    bool read = false;

    static const char* GetTypeString() { return "managedReference"; }
    void Transfer(JSONWrite& transfer) { transfer.Transfer(id, "rid"); }
    void Transfer(JSONRead& transfer)
    {
        transfer.Transfer(id, "rid");
        read = transfer.DidReadLastProperty();
        if (read)
            return;
        int32_t legacy = -1;
        transfer.Transfer(legacy, "id");
        read = transfer.DidReadLastProperty();
        if (read)
            id = legacy;
    }
};

struct ReferencedManagedType
{
    core::string className{kMemTempAlloc};
    core::string nameSpace{kMemTempAlloc};
    core::string assemblyName{kMemTempAlloc};

    static const char* GetTypeString() { return "ReferencedManagedType"; }
    template <class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(className, "class");
        transfer.Transfer(nameSpace, "ns");
        transfer.Transfer(assemblyName, "asm");
    }
    bool IsEndOfList() const
    {
        return className == kEndOfTypeListKlassName && nameSpace == kEndOfTypeListNameSpace &&
               assemblyName == kEndOfTypeListAssembly;
    }
};

// The fields of one listed object; without an object an empty JSON object.
struct ReferencedObjectData
{
    GeneralMonoObject target;

    static const char* GetTypeString() { return "ReferencedObjectData"; }
    template <class T>
    void Transfer(T& transfer)
    {
        if (target.HasData())
            TransferScriptingObjectFields(transfer, target);
    }
};

// One entry of the list being written.
struct RegisteredReferencedObject
{
    int64_t id = ManagedReferencesRegistry::kNullRefId;
    ScriptingObjectPtr instance;

    static const char* GetTypeString() { return "ReferencedObject"; }
    void Transfer(JSONWrite& transfer)
    {
        transfer.Transfer(id, "rid");
        ReferencedManagedType type;
        ScriptingClassPtr klass = instance ? scripting_object_get_class(instance) : nullptr;
        ScriptingClassConverter::ToFullFQN(klass, type.className, type.nameSpace, type.assemblyName);
        transfer.Transfer(type, "type", kMetaReferencedType);
        ReferencedObjectData data{instance ? GeneralMonoObject::ForObject(instance, klass) : GeneralMonoObject()};
        transfer.Transfer(data, "data");
    }
};

// Every object registered so far, then those their own fields register while they are written: the
// container grows as its elements are written.
class ReferencedObjectsToWrite
{
public:
    struct Sentinel
    {
    };
    class iterator
    {
    public:
        explicit iterator(ReferencedObjectsToWrite& owner) : m_Owner(owner) {}
        RegisteredReferencedObject& operator*()
        {
            m_Entry.id = m_Owner.m_Ids[m_Index];
            m_Entry.instance = m_Owner.m_Registry.LookupInstanceByIDForReuse(m_Entry.id);
            return m_Entry;
        }
        iterator& operator++()
        {
            ++m_Index;
            return *this;
        }
        bool operator!=(Sentinel) { return m_Owner.HasEntry(m_Index); }

    private:
        ReferencedObjectsToWrite& m_Owner;
        size_t m_Index = 0;
        RegisteredReferencedObject m_Entry;
    };

    explicit ReferencedObjectsToWrite(ManagedReferencesRegistry& registry) : m_Registry(registry) { Refresh(); }

    static const char* GetTypeString() { return "vector"; }
    void Transfer(JSONWrite& transfer) { transfer.TransferSTLStyleArray(*this); }
    size_t size() const { return m_Ids.size(); }
    iterator begin() { return iterator(*this); }
    Sentinel end() { return Sentinel(); }

private:
    bool HasEntry(size_t index)
    {
        if (index >= m_Ids.size())
            Refresh();
        return index < m_Ids.size();
    }
    // A write gives sequential ids: the objects registered since the last look are those of the ids
    // after the highest listed, and the null reference once it is registered.
    void Refresh()
    {
        if (m_Ids.empty())
        {
            m_Ids = m_Registry.GetAllInstanceIDs();
            m_NullListed = !m_Ids.empty() && m_Ids[0] == ManagedReferencesRegistry::kNullRefId;
            if (!m_Ids.empty() && m_Ids.back() != ManagedReferencesRegistry::kNullRefId)
                m_Highest = m_Ids.back();
            return;
        }
        if (!m_NullListed &&
            m_Registry.LookupIDByInstance(ScriptingObjectPtr()) == ManagedReferencesRegistry::kNullRefId)
        {
            m_Ids.push_back(ManagedReferencesRegistry::kNullRefId);
            m_NullListed = true;
        }
        while (m_Registry.LookupInstanceByIDForReuse(m_Highest + 1))
            m_Ids.push_back(++m_Highest);
    }

    ManagedReferencesRegistry& m_Registry;
    dynamic_array<int64_t> m_Ids{kMemTempAlloc};
    int64_t m_Highest = int64_t(ManagedReferencesRegistry::kFirstSequentialRefId) - 1;
    bool m_NullListed = false;
};

// A class nested in others is named by the enclosing classes and its own name joined with "/",
// under the outermost class's namespace: the outermost class is resolved, then each nested name.
ScriptingClassPtr ResolveReferencedClass(const ReferencedManagedType& type)
{
    const size_t slash = type.className.find('/');
    if (slash == core::string::npos)
        return APIUpdating::Queries::ResolveTypeFromName(type.assemblyName.c_str(), type.nameSpace.c_str(),
                                                         type.className.c_str());
    const core::string outermost(type.className.c_str(), slash, kMemTempAlloc);
    ScriptingClassPtr klass =
        APIUpdating::Queries::ResolveTypeFromName(type.assemblyName.c_str(), type.nameSpace.c_str(), outermost.c_str());
    for (size_t begin = slash + 1; klass != nullptr && begin <= type.className.size();)
    {
        size_t end = type.className.find('/', begin);
        if (end == core::string::npos)
            end = type.className.size();
        const core::string name(type.className.c_str() + begin, end - begin, kMemTempAlloc);
        std::vector<ScriptingClassPtr> nested;
        scripting_class_get_nested_types(klass, nested);
        klass = nullptr;
        for (ScriptingClassPtr candidate : nested)
        {
            if (name == scripting_class_get_name(candidate))
                klass = candidate;
        }
        begin = end + 1;
    }
    return klass;
}

// Only a concrete, fully instantiated serializable class of a loaded script assembly is created for
// a listed object: a text must not make the engine construct whatever class it names.
bool CanCreateReferencedObject(ScriptingClassPtr klass, int64_t id)
{
    if (scripting_class_is_generic(klass) && !scripting_class_is_inflated(klass))
    {
        ErrorStringMsg("Cannot create an object for class %s that is not yet fully instantiated!",
                       scripting_class_get_name(klass));
        return false;
    }
    if (CanTransferTypeAsNestedObject(klass, kTransferByValue))
        return true;
    ErrorStringMsg("The [SerializeReference] object of Refid %lld names the class %s, which is not a concrete "
                   "serializable class of the loaded script assemblies; its references are set to null",
                   static_cast<long long>(id), scripting_class_get_name(klass));
    return false;
}

// The object for an entry with "data": the one kept for reuse when it is of the class, else a new
// one whose parameterless constructor has run (an exception it throws is logged).
ScriptingObjectPtr InstanceFor(ManagedReferencesTransferState& state, int64_t id, ScriptingClassPtr klass)
{
    ScriptingObjectPtr reused = state.GetInstanceForReuse(id);
    if (reused && scripting_object_get_class(reused) == klass)
        return reused;
    if (reused)
        state.ForgetInstanceDuringRead(id);
    ScriptingExceptionPtr exception;
    ScriptingObjectPtr instance = scripting_object_new_and_invoke_default_constructor(klass, &exception);
    if (exception.GetException() != nullptr)
        Scripting::LogException(exception, 0, nullptr, true);
    return instance;
}

// The "data" member of an entry being read: the object is made only when the member is there.
struct ReferencedObjectDataRead
{
    ManagedReferencesTransferState& state;
    int64_t id;
    ScriptingClassPtr klass;
    ScriptingObjectPtr instance;

    static const char* GetTypeString() { return "ReferencedObjectData"; }
    void Transfer(JSONRead& transfer)
    {
        instance = InstanceFor(state, id, klass);
        if (instance)
            TransferScriptingObjectFields(transfer, GeneralMonoObject::ForObject(instance, klass));
    }
};

// One entry of the list being read, registered under its id (its index in older lists).
struct RegisteredReferencedObjectRead
{
    ManagedReferencesTransferState* state = nullptr;
    int64_t index = 0;
    dynamic_array<int64_t>* nullIds = nullptr;
    bool endOfList = false;

    static const char* GetTypeString() { return "ReferencedObject"; }
    void Transfer(JSONRead& transfer)
    {
        if (transfer.HasInvalidData())
            return;
        const int32_t version = state->GetVersion();
        int64_t id = index;
        if (version > 1)
            transfer.Transfer(id, "rid");
        ReferencedManagedType type;
        transfer.Transfer(type, "type", kMetaReferencedType);
        endOfList = type.IsEndOfList();
        ScriptingClassPtr klass = nullptr;
        if (!endOfList && !type.className.empty())
        {
            klass = ResolveReferencedClass(type);
            if (klass == nullptr)
                transfer.SetInvalidData(true);
        }
        ScriptingObjectPtr instance;
        if (klass != nullptr && CanCreateReferencedObject(klass, id))
        {
            ReferencedObjectDataRead data{*state, id, klass, ScriptingObjectPtr()};
            transfer.Transfer(data, "data");
            instance = data.instance;
        }
        if (transfer.HasInvalidData())
        {
            WarningStringMsg("Unknown managed type referenced: %s",
                             ManagedReferencesRegistry::FQN(type.assemblyName, type.nameSpace, type.className).c_str());
            return;
        }
        if (version > 1)
        {
            if (!endOfList)
                state->RegisterReferenceInstanceDuringRead(id, instance);
        }
        else if (!endOfList)
        {
            if (instance)
            {
                state->RegisterReferenceInstanceDuringRead(id, instance);
            }
            else
            {
                nullIds->push_back(id);
                state->RegisterReferenceInstanceDuringRead(ManagedReferencesRegistry::kNullRefId, ScriptingObjectPtr());
            }
        }
    }
};

// The "RefIds" array: entries are read in order as the reader reaches them.
class ReferencedObjectsToRead
{
public:
    class iterator
    {
    public:
        iterator(ReferencedObjectsToRead& owner, size_t index) : m_Owner(owner), m_Index(index) {}
        RegisteredReferencedObjectRead& operator*()
        {
            m_Entry = {m_Owner.m_State, int64_t(m_Index), &m_Owner.m_NullIds, false};
            return m_Entry;
        }
        iterator& operator++()
        {
            ++m_Index;
            return *this;
        }
        bool operator!=(const iterator& other) const { return m_Index != other.m_Index; }

    private:
        ReferencedObjectsToRead& m_Owner;
        size_t m_Index;
        RegisteredReferencedObjectRead m_Entry;
    };

    ReferencedObjectsToRead(ManagedReferencesTransferState* state, dynamic_array<int64_t>& nullIds)
        : m_State(state), m_NullIds(nullIds)
    {
    }

    static const char* GetTypeString() { return "vector"; }
    void Transfer(JSONRead& transfer) { transfer.TransferSTLStyleArray(*this); }
    void resize(size_t count) { m_Count = count; }
    iterator begin() { return iterator(*this, 0); }
    iterator end() { return iterator(*this, m_Count); }

private:
    ManagedReferencesTransferState* m_State;
    dynamic_array<int64_t>& m_NullIds;
    size_t m_Count = 0;
};
} // namespace

template <class T, bool IsArray>
void Transfer_ManagedObjectRef(const SerializationCommandArguments& args, RuntimeSerializationCommandInfo& info)
{
    T& transfer = *static_cast<T*>(info.transfer);
    ManagedReferencesTransferState* state = ActiveState(transfer);
    if (state == nullptr)
        return;
    const StaticTransferFieldInfo& field = args.staticInfo;
    if constexpr (!IsArray)
    {
        ManagedReference reference;
        if constexpr (T::IsWriting())
        {
            reference.id = RegisterReference(*state, info.target.HasData() ? info.target.GetReferenceAt(field.offset)
                                                                           : ScriptingObjectPtr());
            transfer.Transfer(reference, field.name, field.metaFlags);
        }
        else
        {
            transfer.Transfer(reference, field.name, field.metaFlags);
            // A field read as -1 keeps its value.
            if (transfer.DidReadLastProperty() && reference.id != ManagedReferencesRegistry::kNoRefId &&
                info.target.HasData())
                state->RegisterFixupRequest(reference.id, info.target, field.offset, field.klass);
        }
    }
    else
    {
        ArrayInfo& holder = *info.array;
        dynamic_array<ManagedReference> references(kMemTempAlloc);
        if constexpr (T::IsWriting())
        {
            references.resize_initialized(holder.length > 0 ? size_t(holder.length) : 0);
            for (size_t i = 0; i < references.size(); ++i)
                references[i].id =
                    RegisterReference(*state, Scripting::GetScriptingArrayObjectElementNoRefImpl(holder.array, int(i)));
            transfer.Transfer(references, field.name, field.metaFlags);
        }
        else
        {
            if (!ReadArrayMember(transfer, references, field.name, field.metaFlags) || !info.target.HasData())
                return;
            const size_t count = references.size();
            if (!holder.array || holder.length != int32_t(count))
                holder = {scripting_array_new(field.elementClass, 8, uintptr_t(count)), int32_t(count)};
            // Unlike a field, an element read as -1 waits too, and ends null as an id without entry.
            for (size_t i = 0; i < count; ++i)
            {
                if (references[i].read)
                    state->RegisterFixupRequest(references[i].id, holder.array, uint64_t(i), field.elementClass);
            }
        }
    }
}

template void Transfer_ManagedObjectRef<JSONRead, false>(const SerializationCommandArguments&,
                                                         RuntimeSerializationCommandInfo&);
template void Transfer_ManagedObjectRef<JSONRead, true>(const SerializationCommandArguments&,
                                                        RuntimeSerializationCommandInfo&);
template void Transfer_ManagedObjectRef<JSONWrite, false>(const SerializationCommandArguments&,
                                                          RuntimeSerializationCommandInfo&);
template void Transfer_ManagedObjectRef<JSONWrite, true>(const SerializationCommandArguments&,
                                                         RuntimeSerializationCommandInfo&);

void ManagedReferencesList::Transfer(JSONWrite& transfer)
{
    int32_t version = ManagedReferencesTransferState::kCurrentVersion;
    transfer.Transfer(version, "version");
    ReferencedObjectsToWrite entries(*state->GetRegistry());
    transfer.Transfer(entries, "RefIds");
}

void ManagedReferencesList::Transfer(JSONRead& transfer)
{
    if (!transfer.IsCurrentNodeObject())
        return;
    int32_t version = ManagedReferencesTransferState::kCurrentVersion;
    transfer.Transfer(version, "version");
    state->SetVersion(version);
    if (version >= 3)
    {
        ErrorString("The list of [SerializeReference] objects being deserialized is from a more recent version of "
                    "Oxlen. This is not supported and objects will be skipped.");
        return;
    }
    dynamic_array<int64_t> nullIds(kMemTempAlloc);
    if (version == 2)
    {
        ReferencedObjectsToRead entries(state, nullIds);
        transfer.Transfer(entries, "RefIds");
        if (!transfer.DidReadLastProperty())
            ErrorString("The list of [SerializeReference] objects being deserialized has unexpected content, and "
                        "cannot be fully loaded.");
    }
    else
    {
        // Members named by their index; the list ends at its end-of-list entry or its first gap.
        for (int64_t index = 0;; ++index)
        {
            char name[24];
            snprintf(name, sizeof(name), "%08llX", static_cast<unsigned long long>(index));
            RegisteredReferencedObjectRead entry{state, index, &nullIds, false};
            transfer.Transfer(entry, name);
            if (!transfer.DidReadLastProperty() || entry.endOfList || transfer.HasInvalidData())
                break;
        }
    }
    if (!transfer.HasInvalidData())
        state->PerformFixups(nullIds);
}
