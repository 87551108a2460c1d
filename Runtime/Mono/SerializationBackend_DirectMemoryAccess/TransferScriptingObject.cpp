#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferScriptingObject.h"

#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ClassCommands.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ManagedReferencesTransferState.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ReferencesBlock.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCache.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"

namespace
{
constexpr TransferRequestSignature kReadSignature{kTransferTypeStreamedBinaryRead, false};

void RunReadCommands(StreamedBinaryRead& transfer, const GeneralMonoObject& target, SerializationCache::Data*& data)
{
    RunClassCommands(transfer, target, kReadSignature, data);
}
} // namespace

void TransferScriptingObject(StreamedBinaryRead& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                             MonoScriptCache* cache)
{
    SerializationCache::Data* data = LoadScriptCacheData(cache);
    TransferScriptingObject(transfer, object, klass, data);
    StoreScriptCacheData(cache, data);
}

void TransferScriptingObject(StreamedBinaryRead& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                             SerializationCache::Data*& data)
{
    const GeneralMonoObject target = GeneralMonoObject::ForObject(object, klass);
    transfer.SetInvalidData(false);
    ManagedReferencesTransferState state(transfer);
    RunReadCommands(transfer, target, data);
    if (!state.IsUsed())
        return;
    TransferReferencesBlock(transfer, state);
    if (!transfer.HasInvalidData())
        state.PerformDeferredDeserializationCallbacks(object);
}

void TransferScriptingObjectFields(StreamedBinaryRead& transfer, const GeneralMonoObject& target)
{
    SerializationCache::Data* data = nullptr;
    RunReadCommands(transfer, target, data);
}
