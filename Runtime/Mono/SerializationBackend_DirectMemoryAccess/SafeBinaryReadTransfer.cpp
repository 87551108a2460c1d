// A managed object read by the tolerant reader: its fields found by name, then the references block
// when some field is a managed reference, then the callbacks that waited for the block.
#include <cstdio>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/APIUpdating/APIUpdating.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ClassCommands.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ManagedReferencesTransferState.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ReferencesBlock.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferScriptingObject.h"
#include "Runtime/Scripting/ManagedReference/ManagedReferencesRegistry.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/SerializeReferenceLabels.h"

namespace
{
constexpr TransferRequestSignature kTolerantReadSignature{kTransferTypeSafeBinaryRead, false};

// The record's class: null for an empty name and for the end of the list; an unknown type marks
// the transfer, which then reads no more of the block.
ScriptingClassPtr ResolveRecordClass(SafeBinaryRead& transfer, const RecordType& type)
{
    if (type.className.empty() || type.IsEndOfList())
        return nullptr;
    ScriptingClassPtr klass = APIUpdating::Queries::ResolveTypeFromName(type.assemblyName.c_str(),
                                                                        type.nameSpace.c_str(), type.className.c_str());
    if (klass == nullptr)
    {
        transfer.SetInvalidData(true);
        WarningStringMsg("Unknown managed type referenced: %s",
                         ManagedReferencesRegistry::FQN(type.assemblyName, type.nameSpace, type.className).c_str());
    }
    return klass;
}

// One "ReferencedObject" record, entered: its id (version 2; version 1's is its index), its type and
// the fields its "data" holds. False when the block must not be read further (end of the list,
// unresolved type).
bool ReadRecord(SafeBinaryRead& transfer, ManagedReferencesTransferState& state, int32_t version, int64_t index,
                dynamic_array<int64_t>& nullIds)
{
    int64_t id = index;
    if (version >= 2)
        transfer.Transfer(id, "rid");
    ScriptingObjectPtr reused = state.GetInstanceForReuse(id);
    RecordType type;
    if (transfer.BeginTransfer("type", "ReferencedManagedType", nullptr, true) > 0)
    {
        transfer.Transfer(type.className, "class");
        transfer.Transfer(type.nameSpace, "ns");
        transfer.Transfer(type.assemblyName, "asm");
        transfer.EndTransfer();
    }
    ScriptingClassPtr klass = ResolveRecordClass(transfer, type);
    if (transfer.HasInvalidData())
        return false;
    ScriptingObjectPtr instance;
    if (klass != nullptr)
    {
        instance = ReferencedInstanceFor(state, id, klass, reused);
        const int result = transfer.BeginTransfer("data", scripting_class_get_name(klass), nullptr, true);
        if (result != 0)
        {
            if (result > 0 && instance)
            {
                SerializationCache::Data* data = nullptr;
                RunClassCommands(transfer, GeneralMonoObject::ForObject(instance, klass), kTolerantReadSignature, data);
            }
            transfer.EndTransfer();
        }
    }
    const bool endOfList = type.IsEndOfList();
    RegisterRecordInstance(state, version, id, instance, endOfList, nullIds);
    return !endOfList;
}

bool CanReadFurther(SafeBinaryRead& transfer)
{
    return !transfer.HasInvalidData() && !transfer.GetCachedReader().IsOutOfBounds();
}

void ReadCurrentRecords(SafeBinaryRead& transfer, ManagedReferencesTransferState& state,
                        dynamic_array<int64_t>& nullIds)
{
    const int result = transfer.BeginTransfer("RefIds", "vector", nullptr, true);
    if (result == 0)
    {
        ErrorString("The list of [SerializeReference] objects being deserialized has unexpected content, and cannot be "
                    "fully loaded.");
        return;
    }
    int32_t count = 0;
    if (result > 0 && transfer.BeginArrayTransfer("Array", "Array", count))
    {
        for (int32_t i = 0; i < count && CanReadFurther(transfer); ++i)
        {
            const int record = transfer.BeginTransfer("data", "ReferencedObject", nullptr, true);
            if (record == 0)
                continue;
            const bool further = record < 0 || ReadRecord(transfer, state, ManagedReferencesTransferState::kCurrentVersion,
                                                          i, nullIds);
            transfer.EndTransfer();
            if (!further)
                break;
        }
        transfer.EndArrayTransfer();
    }
    transfer.EndTransfer();
}

// Version 1: the records follow "version" as fields named by their index, "00000000" on; the list
// ends with its end-of-list record or with the last such field.
void ReadOlderRecords(SafeBinaryRead& transfer, ManagedReferencesTransferState& state, int32_t version,
                      dynamic_array<int64_t>& nullIds)
{
    for (int64_t index = 0; index <= 0xFFFFFFFF && CanReadFurther(transfer); ++index)
    {
        char name[9];
        snprintf(name, sizeof(name), "%08llX", static_cast<unsigned long long>(index));
        const int record = transfer.BeginTransfer(name, "ReferencedObject", nullptr, false);
        if (record == 0)
            return;
        // Stored under another type: not a record to read.
        const bool further = record < 0 || ReadRecord(transfer, state, version, index, nullIds);
        transfer.EndTransfer();
        if (!further)
            return;
    }
}
} // namespace

void TransferReferencesBlock(SafeBinaryRead& transfer, ManagedReferencesTransferState& state)
{
    int32_t version = ManagedReferencesTransferState::kCurrentVersion;
    transfer.Transfer(version, "version");
    state.SetVersion(version);
    if (version >= 3)
    {
        ErrorString("The list of [SerializeReference] objects being deserialized is from a more recent version of "
                    "Oxlen. This is not supported and objects will be skipped.");
        return;
    }
    dynamic_array<int64_t> nullIds(kMemTempAlloc);
    if (version == ManagedReferencesTransferState::kCurrentVersion)
        ReadCurrentRecords(transfer, state, nullIds);
    else
        ReadOlderRecords(transfer, state, version, nullIds);
    if (CanReadFurther(transfer))
        state.PerformFixups(nullIds);
}

void TransferScriptingObject(SafeBinaryRead& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                             MonoScriptCache* cache, bool force)
{
    transfer.SetInvalidData(false);
    ManagedReferencesTransferState state(transfer);
    {
        MonoScriptCacheDataScope scope(cache);
        RunClassCommands(transfer, GeneralMonoObject::ForObject(object, klass), kTolerantReadSignature, scope.data);
    }
    if (!state.IsUsed())
        return;
    SafeBinaryRead::ConversionFunction* converter = nullptr;
    const int result = transfer.BeginTransfer(SerializeReferenceLabels::kRegistryLabel,
                                              SerializeReferenceLabels::kRegistryTypeLabel, &converter, true);
    if (result != 0)
    {
        if (result > 0)
            TransferReferencesBlock(transfer, state);
        transfer.EndTransfer();
    }
    if (!transfer.HasInvalidData() || force)
        state.PerformDeferredDeserializationCallbacks(object);
}
