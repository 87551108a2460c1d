// A managed object read by the tolerant reader: its fields found by name, then the references block
// when some field is a managed reference, then the callbacks that waited for the block.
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

// One "ReferencedObject" record, entered: its id, its type and the fields its "data" holds.
void ReadRecord(SafeBinaryRead& transfer, ManagedReferencesTransferState& state)
{
    int64_t id = -1;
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
        return;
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
    state.RegisterReferenceInstanceDuringRead(id, instance);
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
    if (version != 2)
        return;
    const int result = transfer.BeginTransfer("RefIds", "vector", nullptr, true);
    if (result == 0)
        ErrorString("The list of [SerializeReference] objects being deserialized has unexpected content, and cannot be "
                    "fully loaded.");
    if (result != 0)
    {
        int32_t count = 0;
        if (result > 0 && transfer.BeginArrayTransfer("Array", "Array", count))
        {
            for (int32_t i = 0; i < count && !transfer.HasInvalidData() && !transfer.GetCachedReader().IsOutOfBounds();
                 ++i)
            {
                const int record = transfer.BeginTransfer("data", "ReferencedObject", nullptr, true);
                if (record == 0)
                    continue;
                if (record > 0)
                    ReadRecord(transfer, state);
                transfer.EndTransfer();
            }
            transfer.EndArrayTransfer();
        }
        transfer.EndTransfer();
    }
    if (!transfer.HasInvalidData() && !transfer.GetCachedReader().IsOutOfBounds())
        state.PerformFixups(dynamic_array<int64_t>(kMemTempAlloc));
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
