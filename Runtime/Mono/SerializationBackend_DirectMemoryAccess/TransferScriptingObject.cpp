#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferScriptingObject.h"

#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ClassCommands.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ManagedReferencesTransferState.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ReferencesBlock.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCache.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"

namespace
{
constexpr TransferRequestSignature kReadSignature{kTransferTypeStreamedBinaryRead, false};
} // namespace

void TransferScriptingObject(StreamedBinaryRead& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                             MonoScriptCache* cache)
{
    MonoScriptCacheDataScope scope(cache);
    TransferScriptingObject(transfer, object, klass, scope.data);
}

void TransferScriptingObject(StreamedBinaryRead& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                             SerializationCache::Data*& data)
{
    const GeneralMonoObject target = GeneralMonoObject::ForObject(object, klass);
    transfer.SetInvalidData(false);
    ManagedReferencesTransferState state(transfer);
    RunClassCommands(transfer, target, kReadSignature, data);
    if (!state.IsUsed())
        return;
    TransferReferencesBlock(transfer, state);
    if (!transfer.HasInvalidData())
        state.PerformDeferredDeserializationCallbacks(object);
}

void TransferScriptingObjectFields(StreamedBinaryRead& transfer, const GeneralMonoObject& target)
{
    SerializationCache::Data* data = nullptr;
    RunClassCommands(transfer, target, kReadSignature, data);
}
