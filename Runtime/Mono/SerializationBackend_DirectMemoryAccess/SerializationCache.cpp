#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCache.h"

#include <set>

#include <xxhash.h>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommandQueueBuilder.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Threads/ConcurrentCache.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace SerializationCache
{
namespace
{
constexpr uint32_t kHashSeed = 0x8F37154B;
// 64 slots at the two-thirds load limit.
constexpr size_t kExpectedEntries = 42;

struct ConcurrentCacheHasher
{
    uint32_t operator()(ScriptingClassPtr klass) const
    {
        const uintptr_t complement = ~reinterpret_cast<uintptr_t>(klass);
        uint64_t bytes = uint64_t(complement);
        // The two low bits are the hash set's empty and deleted marks.
        return XXH32(&bytes, sizeof(bytes), kHashSeed) & ~3u;
    }
};

struct ConcurrentCacheHashEquals
{
    bool operator()(ScriptingClassPtr a, ScriptingClassPtr b) const { return a == b; }
};

typedef ConcurrentCache<ScriptingClassPtr, CacheEntry, ConcurrentCacheHasher, ConcurrentCacheHashEquals> Cache;
typedef std::set<BuilderFunction, std::less<BuilderFunction>, stl_allocator<BuilderFunction, kMemSerializationId>>
    BuilderSet;

Cache s_Cache(kMemSerializationCache, kExpectedEntries, false);
BuilderSet* s_RuntimeRegisteredCacheBuilderFns = nullptr;

BuilderSet& Builders()
{
    if (s_RuntimeRegisteredCacheBuilderFns == nullptr)
        s_RuntimeRegisteredCacheBuilderFns = OXLEN_NEW(BuilderSet, kMemSerialization)();
    return *s_RuntimeRegisteredCacheBuilderFns;
}

void OnRuntimeInitialized(void*)
{
    s_Cache.Init(kMemSerializationCache, kExpectedEntries);
    CallbackArray& domainUnload = GlobalCallbacks::Get().domainUnloadComplete;
    if (!domainUnload.IsRegistered(&Reset))
        domainUnload.Register(&Reset);
}

void OnRuntimeUninitialized(void*)
{
    GlobalCallbacks::Get().domainUnloadComplete.Unregister(&Reset);
    s_Cache.Clear(true, false, &DeleteCachedSerializationData);
}

RegisterRuntimeInitializeAndCleanup s_CacheRecord(&OnRuntimeInitialized, &OnRuntimeUninitialized, -999);

const TransferRequestSignature kBuiltInSignatures[] = {
    {kTransferTypeStreamedBinaryRead, false}, {kTransferTypeStreamedBinaryWrite, false},
    {kTransferTypeGenerateTypeTree, false},   {kTransferTypeRemapPPtr, true},
    {kTransferTypeRemapPPtr, false},          {kTransferTypeSafeBinaryRead, false},
};
} // namespace

const SerializationCommandList* Data::GetInternal(TransferRequestSignature signature) const
{
    for (uint32_t i = 0; i < queueCount; ++i)
    {
        if (queues[i].signature == signature)
            return &queues[i].commands;
    }
    return nullptr;
}

Data* FetchData(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return nullptr;
    return s_Cache
        .FindOrInsert(klass, [](ScriptingClassPtr key) { return CacheEntry{BuildSerializationCacheFor(key)}; })
        .data;
}

const SerializationCommandList* FetchCommands(const Data* data, TransferRequestSignature signature)
{
    return data != nullptr ? data->GetInternal(signature) : nullptr;
}

const SerializationCommandList* WriteQueueForTransferSignatureIntoCache(TransferRequestSignature signature,
                                                                        ScriptingClassPtr klass, Data& data)
{
    const TransferFunctionScriptingTraits* traits = GetScriptingTraitsForTransferType(signature.transferType);
    if (traits == nullptr)
        return nullptr;
    return WriteQueueForTransferSignatureIntoCache(*traits, signature, klass, data);
}

const SerializationCommandList* WriteQueueForTransferSignatureIntoCache(const TransferFunctionScriptingTraits& traits,
                                                                        TransferRequestSignature signature,
                                                                        ScriptingClassPtr klass, Data& data)
{
    const CoreScriptingClasses* core = GetCoreScriptingClassesPtr();
    if (core == nullptr || data.queueCount >= kMaxQueues)
        return nullptr;
    const BuildSerializationCommandQueueArgs args{klass, core, 0, signature, &traits};
    SerializationCommandQueueBuilder builder;
    builder.depthLimitReported = data.depthLimitReported;
    BuildSerializationCommandQueueFor(args, builder, false, nullptr);
    Queue& queue = data.queues[data.queueCount++];
    queue.signature = signature;
    queue.commands.assign_range(builder.commands.begin(), builder.commands.end());
    data.depthLimitReported = data.depthLimitReported || builder.depthLimitReported;
    return &queue.commands;
}

void RegisterBuilder(BuilderFunction builder)
{
    Builders().insert(builder);
}

void UnregisterBuilder(BuilderFunction builder)
{
    Builders().erase(builder);
}

void Reset()
{
    s_Cache.Clear(false, true, &DeleteCachedSerializationData);
}

Data* BuildSerializationCacheFor(ScriptingClassPtr klass)
{
    Data* data = OXLEN_NEW(Data, kMemMono)();
    // Visitors without traits in this build get no queue.
    for (TransferRequestSignature signature : kBuiltInSignatures)
        WriteQueueForTransferSignatureIntoCache(signature, klass, *data);
    for (BuilderFunction builder : Builders())
        builder(klass, *data);
    return data;
}

void DeleteCachedSerializationData(CacheEntry& entry)
{
    if (entry.data != nullptr)
        OXLEN_DELETE(entry.data, kMemMono);
    entry.data = nullptr;
}

size_t CachedClassCount()
{
    return s_Cache.Size();
}

size_t SlotCount()
{
    return s_Cache.Count();
}
} // namespace SerializationCache
