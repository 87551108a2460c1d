#pragma once
// SerializationCache: per managed class, the command lists of every transfer request the engine
// makes, built in one go on the class's first request and kept until the managed domain unloads
// (class handles and field offsets die with it). Any thread may fetch: lookups share a read lock,
// builds are serialised by one non-reentrant mutex, so nothing called from a build may fetch.
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommands.h"

struct TransferFunctionScriptingTraits;

namespace SerializationCache
{
constexpr uint32_t kMaxQueues = 10;

struct Queue
{
    TransferRequestSignature signature;
    SerializationCommandList commands;
};

struct Data
{
    uint32_t queueCount = 0;
    Queue queues[kMaxQueues];
    // The depth warning was logged for this class: every queue built for it starts from this.
    bool depthLimitReported = false;

    // The first filled queue of the signature, or null.
    const SerializationCommandList* GetInternal(TransferRequestSignature signature) const;
};

struct CacheEntry
{
    Data* data;
};

typedef void (*BuilderFunction)(ScriptingClassPtr klass, Data& data);

// Null for a null class and while the cache is not initialised.
Data* FetchData(ScriptingClassPtr klass);
const SerializationCommandList* FetchCommands(const Data* data, TransferRequestSignature signature);
const SerializationCommandList* WriteQueueForTransferSignatureIntoCache(TransferRequestSignature signature,
                                                                        ScriptingClassPtr klass, Data& data);
const SerializationCommandList* WriteQueueForTransferSignatureIntoCache(const TransferFunctionScriptingTraits& traits,
                                                                        TransferRequestSignature signature,
                                                                        ScriptingClassPtr klass, Data& data);
// Builders add the queues of other modules' visitors to every class built afterwards.
void RegisterBuilder(BuilderFunction builder);
void UnregisterBuilder(BuilderFunction builder);
// Frees every class's data; data fetched before must not be used afterwards.
void Reset();
Data* BuildSerializationCacheFor(ScriptingClassPtr klass);
void DeleteCachedSerializationData(CacheEntry& entry);
// The number of cached classes and the map's slot count.
size_t CachedClassCount();
size_t SlotCount();
} // namespace SerializationCache
