#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ClassCommands.h"

#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ExecuteSerializationCommands.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCache.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommandQueueBuilder.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"

void RunClassCommands(TransferBase& transfer, const GeneralMonoObject& target, TransferRequestSignature signature,
                      SerializationCache::Data*& data)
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
    SerializationCommandQueueBuilder builder;
    BuildSerializationCommandQueueFor({target.GetClass(), core, 0, signature, traits}, builder, false, nullptr);
    SerializationCommandProvider provider = ProviderFor(builder.commands);
    ExecuteSerializationCommands(provider, transfer, target);
}

SerializationCache::Data* LoadScriptCacheData(const MonoScriptCache* cache)
{
    if (cache == nullptr)
        return nullptr;
    return static_cast<SerializationCache::Data*>(
        const_cast<void*>(__atomic_load_n(&cache->serializationData, __ATOMIC_ACQUIRE)));
}

void StoreScriptCacheData(MonoScriptCache* cache, SerializationCache::Data* data)
{
    if (cache != nullptr && data != nullptr)
        __atomic_store_n(&cache->serializationData, static_cast<const void*>(data), __ATOMIC_RELEASE);
}
