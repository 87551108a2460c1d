#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferScriptingObject.h"

#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ExecuteSerializationCommands.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ManagedReferencesTransferState.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ReferencesBlock.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCache.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommandQueueBuilder.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"

namespace
{
constexpr TransferRequestSignature kReadSignature{kTransferTypeStreamedBinaryRead, false};
} // namespace

void RunSerializationCommands(TransferBase& transfer, const GeneralMonoObject& target,
                              SerializationCache::Data*& data, TransferRequestSignature signature)
{
    if (data == nullptr)
        data = SerializationCache::FetchData(target.GetClass());
    if (const SerializationCommandList* commands = SerializationCache::FetchCommands(data, signature))
    {
        SerializationCommandProvider provider = ProviderFor(*commands);
        ExecuteSerializationCommands(provider, transfer, target);
        return;
    }
    const TransferFunctionScriptingTraits* traits = GetScriptingTraitsForTransferType(signature.transferType);
    const CoreScriptingClasses* core = GetCoreScriptingClassesPtr();
    if (traits == nullptr || core == nullptr || target.GetClass() == nullptr)
        return;
    // No cache: a list for this call alone.
    SerializationCommandQueueBuilder builder;
    BuildSerializationCommandQueueFor({target.GetClass(), core, 0, signature, traits}, builder, false, nullptr);
    SerializationCommandProvider provider = ProviderFor(builder.commands);
    ExecuteSerializationCommands(provider, transfer, target);
}

MonoScriptCacheDataScope::MonoScriptCacheDataScope(MonoScriptCache* cache) : m_Cache(cache)
{
    if (cache != nullptr)
        data = static_cast<SerializationCache::Data*>(
            const_cast<void*>(__atomic_load_n(&cache->serializationData, __ATOMIC_ACQUIRE)));
}

MonoScriptCacheDataScope::~MonoScriptCacheDataScope()
{
    if (m_Cache != nullptr && data != nullptr)
        __atomic_store_n(&m_Cache->serializationData, static_cast<const void*>(data), __ATOMIC_RELEASE);
}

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
    RunSerializationCommands(transfer, target, data, kReadSignature);
    if (!state.IsUsed())
        return;
    TransferReferencesBlock(transfer, state);
    if (!transfer.HasInvalidData())
        state.PerformDeferredDeserializationCallbacks(object);
}

void TransferScriptingObjectFields(StreamedBinaryRead& transfer, const GeneralMonoObject& target)
{
    SerializationCache::Data* data = nullptr;
    RunSerializationCommands(transfer, target, data, kReadSignature);
}
