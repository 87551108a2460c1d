// The type tree of a managed object's fields, then the references block's template.
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ClassCommands.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/GeneralMonoObject.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ManagedReferencesTransferState.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ReferencesBlock.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferScriptingObject.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Serialize/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TypeTreeCache.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
constexpr TransferRequestSignature kTypeTreeSignature{kTransferTypeGenerateTypeTree, false};

// The type-tree cache describes managed instances through the command lists; classes have
// serialized fields only once the managed-code manager has loaded their assemblies.
void DescribeManagedFields(GenerateTypeTreeTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass)
{
    if (GetMonoManagerPtr() == nullptr)
        return;
    SerializationCache::Data* data = nullptr;
    TransferScriptingObject(transfer, instance, klass, data);
}

void InstallManagedFieldsTransfer(void*)
{
    TypeTreeCache::SetManagedFieldsTransfer(&DescribeManagedFields);
}

void RemoveManagedFieldsTransfer(void*)
{
    TypeTreeCache::SetManagedFieldsTransfer(nullptr);
}

RegisterRuntimeInitializeAndCleanup s_ManagedFieldsTransferRecord(&InstallManagedFieldsTransfer,
                                                                  &RemoveManagedFieldsTransfer, 0);
} // namespace

void TransferScriptingObject(GenerateTypeTreeTransfer& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                             MonoScriptCache* cache)
{
    SerializationCache::Data* data = LoadScriptCacheData(cache);
    TransferScriptingObject(transfer, object, klass, data);
    StoreScriptCacheData(cache, data);
}

void TransferScriptingObject(GenerateTypeTreeTransfer& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                             SerializationCache::Data*& data)
{
    // Offsets of the fields are recorded relative to the instance, when there is one.
    if (object)
        transfer.SetScriptingObject(object, scripting_class_instance_size(klass));
    ManagedReferencesTransferState state(transfer);
    const GeneralMonoObject target =
        object ? GeneralMonoObject::ForObject(object, klass) : GeneralMonoObject(true, nullptr, klass, -1);
    RunClassCommands(transfer, target, kTypeTreeSignature, data);
    if (state.IsUsed())
        TransferReferencesBlock(transfer, state);
}
