// Writing a managed object: its fields by the writer's command list, then the references block.
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ClassCommands.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/GeneralMonoObject.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ManagedReferencesTransferState.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ReferencesBlock.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferScriptingObject.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"

namespace
{
constexpr TransferRequestSignature kWriteSignature{kTransferTypeStreamedBinaryWrite, false};
}

void TransferScriptingObject(StreamedBinaryWrite& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                             MonoScriptCache* cache)
{
    SerializationCache::Data* data = LoadScriptCacheData(cache);
    TransferScriptingObject(transfer, object, klass, data);
    StoreScriptCacheData(cache, data);
}

void TransferScriptingObject(StreamedBinaryWrite& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                             SerializationCache::Data*& data)
{
    ManagedReferencesTransferState state(transfer);
    RunClassCommands(transfer, GeneralMonoObject::ForObject(object, klass), kWriteSignature, data);
    if (state.IsUsed())
        TransferReferencesBlock(transfer, state);
}

void TransferScriptingObjectFields(StreamedBinaryWrite& transfer, const GeneralMonoObject& target)
{
    SerializationCache::Data* data = nullptr;
    RunClassCommands(transfer, target, kWriteSignature, data);
}
