#pragma once
// Runs a class's command list for one visitor against a target: the list from the serialization
// cache, or, without a cache, one built for this call alone.
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommands.h"

struct MonoScriptCache;
namespace SerializationCache
{
struct Data;
}

// `data` is the target class's cache data, fetched when null.
void RunClassCommands(TransferBase& transfer, const GeneralMonoObject& target, TransferRequestSignature signature,
                      SerializationCache::Data*& data);

// The cache data a script cache holds for its class (null for none), and storing it there once
// fetched: any thread may transfer objects of the class.
SerializationCache::Data* LoadScriptCacheData(const MonoScriptCache* cache);
void StoreScriptCacheData(MonoScriptCache* cache, SerializationCache::Data* data);

// The script cache's data for one transfer: loaded at construction, stored at the end when the
// transfer fetched it.
class MonoScriptCacheDataScope
{
public:
    explicit MonoScriptCacheDataScope(MonoScriptCache* cache) : data(LoadScriptCacheData(cache)), m_Cache(cache) {}
    ~MonoScriptCacheDataScope() { StoreScriptCacheData(m_Cache, data); }
    MonoScriptCacheDataScope(const MonoScriptCacheDataScope&) = delete;
    MonoScriptCacheDataScope& operator=(const MonoScriptCacheDataScope&) = delete;

    SerializationCache::Data* data;

private:
    MonoScriptCache* m_Cache;
};
