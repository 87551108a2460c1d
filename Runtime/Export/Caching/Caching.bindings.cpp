#include "Runtime/Export/Caching/Caching.bindings.h"

#include <set>

#include "Runtime/Export/Caching/CacheWrapper.h"
#include "Runtime/Export/Caching/CachingManagerWrapper.h"
#include "Runtime/Misc/Cache.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Utilities/Hash128.h"

namespace
{
using namespace Marshalling;

// OxlenEngine.Cache as scripts pass it: its handle.
struct Cache__
{
    int32_t m_Handle;
};

struct Hash128__
{
    uint64_t u64_0;
    uint64_t u64_1;

    static constexpr const char* kAssembly = "OxlenEngine.CoreModule.dll";
    static constexpr const char* kNamespace = "OxlenEngine";
    static constexpr const char* kName = "Hash128";
};
static_assert(sizeof(Hash128__) == sizeof(Hash128));

Hash128 HashOf(const Hash128__& managed)
{
    Hash128 hash;
    hash.u64[0] = managed.u64_0;
    hash.u64[1] = managed.u64_1;
    return hash;
}

unsigned char Flag(bool value)
{
    return value ? 1 : 0;
}

// The wrapper's answer after the guard, with the exception it left raised into the script.
template <typename Result, typename Call>
Result CachingCall(const char* memberName, Call call)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD(memberName);
    const Result result = call(&exception);
    RaiseIfSet(exception);
    return result;
}

template <typename Call>
void CachingAction(const char* memberName, Call call)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD(memberName);
    call(&exception);
    RaiseIfSet(exception);
}

// ---- OxlenEngine.Cache ----

unsigned char Cache_CUSTOM_Cache_IsValid(int handle)
{
    OXLEN_SCRIPTING_GUARD("Cache_IsValid");
    return Flag(CacheWrapper::Cache_IsValid(handle));
}

unsigned char Cache_CUSTOM_Cache_IsReady(int handle)
{
    return Flag(CachingCall<bool>("Cache_IsReady", [&](ScriptingExceptionPtr* exception)
                                  { return CacheWrapper::Cache_IsReady(handle, exception); }));
}

unsigned char Cache_CUSTOM_Cache_IsReadonly(int handle)
{
    return Flag(CachingCall<bool>("Cache_IsReadonly", [&](ScriptingExceptionPtr* exception)
                                  { return CacheWrapper::Cache_IsReadonly(handle, exception); }));
}

ScriptingBackendNativeStringPtrOpaque* Cache_CUSTOM_Cache_GetPath(int handle)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("Cache_GetPath");
    ScriptingStringPtr result;
    {
        const core::string path = CacheWrapper::Cache_GetPath(handle, &exception);
        if (!exception.IsSet())
            StoreReference(result, scripting_string_new(path.c_str(), unsigned(path.size())));
    }
    RaiseIfSet(exception);
    return result.GetBackendPointer();
}

int Cache_CUSTOM_Cache_GetIndex(int handle)
{
    OXLEN_SCRIPTING_GUARD("Cache_GetIndex");
    return CacheWrapper::Cache_GetIndex(handle);
}

long long Cache_CUSTOM_Cache_GetSpaceFree(int handle)
{
    return CachingCall<long long>("Cache_GetSpaceFree", [&](ScriptingExceptionPtr* exception)
                                  { return CacheWrapper::Cache_GetSpaceFree(handle, exception); });
}

long long Cache_CUSTOM_Cache_GetMaximumDiskSpaceAvailable(int handle)
{
    return CachingCall<long long>("Cache_GetMaximumDiskSpaceAvailable", [&](ScriptingExceptionPtr* exception)
                                  { return CacheWrapper::Cache_GetMaximumDiskSpaceAvailable(handle, exception); });
}

void Cache_CUSTOM_Cache_SetMaximumDiskSpaceAvailable(int handle, long long bytes)
{
    CachingAction("Cache_SetMaximumDiskSpaceAvailable", [&](ScriptingExceptionPtr* exception)
                  { CacheWrapper::Cache_SetMaximumDiskSpaceAvailable(handle, bytes, exception); });
}

long long Cache_CUSTOM_Cache_GetCachingDiskSpaceUsed(int handle)
{
    return CachingCall<long long>("Cache_GetCachingDiskSpaceUsed", [&](ScriptingExceptionPtr* exception)
                                  { return CacheWrapper::Cache_GetCachingDiskSpaceUsed(handle, exception); });
}

int Cache_CUSTOM_Cache_GetExpirationDelay(int handle)
{
    return CachingCall<int>("Cache_GetExpirationDelay", [&](ScriptingExceptionPtr* exception)
                            { return CacheWrapper::Cache_GetExpirationDelay(handle, exception); });
}

void Cache_CUSTOM_Cache_SetExpirationDelay(int handle, int seconds)
{
    CachingAction("Cache_SetExpirationDelay", [&](ScriptingExceptionPtr* exception)
                  { CacheWrapper::Cache_SetExpirationDelay(handle, seconds, exception); });
}

unsigned char Cache_CUSTOM_Cache_ClearCache(int handle)
{
    return Flag(CachingCall<bool>("Cache_ClearCache", [&](ScriptingExceptionPtr* exception)
                                  { return CacheWrapper::Cache_ClearCache(handle, exception); }));
}

unsigned char Cache_CUSTOM_Cache_ClearCache_Expiration(int handle, int seconds)
{
    return Flag(CachingCall<bool>("Cache_ClearCache_Expiration", [&](ScriptingExceptionPtr* exception)
                                  { return CacheWrapper::Cache_ClearCache_Expiration(handle, seconds, exception); }));
}

// ---- OxlenEngine.Caching ----

unsigned char Caching_CUSTOM_get_compressionEnabled()
{
    OXLEN_SCRIPTING_GUARD("get_compressionEnabled");
    return Flag(GetCachingManager().GetCompressionEnabled());
}

void Caching_CUSTOM_set_compressionEnabled(unsigned char enabled)
{
    OXLEN_SCRIPTING_GUARD("set_compressionEnabled");
    GetCachingManager().SetCompressionEnabled(enabled != 0);
}

unsigned char Caching_CUSTOM_get_ready()
{
    OXLEN_SCRIPTING_GUARD("get_ready");
    return Flag(GetCachingManager().GetIsReady());
}

unsigned char Caching_CUSTOM_ClearCache()
{
    OXLEN_SCRIPTING_GUARD("ClearCache");
    return Flag(GetCachingManager().ClearCache());
}

unsigned char Caching_CUSTOM_ClearCache_Int(int seconds)
{
    OXLEN_SCRIPTING_GUARD("ClearCache_Int");
    return Flag(GetCachingManager().ClearCache(seconds));
}

unsigned char Caching_CUSTOM_ClearCachedVersionInternal_Injected(ScriptingBackendNativeStringPtrOpaque* name_,
                                                                 const Hash128__& hash)
{
    OXLEN_SCRIPTING_GUARD("ClearCachedVersionInternal");
    StringMarshaller name(name_);
    return Flag(GetCachingManager().ClearCachedVersion(name.GetString(), HashOf(hash)));
}

unsigned char Caching_CUSTOM_ClearCachedVersions_Injected(ScriptingBackendNativeStringPtrOpaque* name_,
                                                          const Hash128__& hash, unsigned char keepInputVersion)
{
    OXLEN_SCRIPTING_GUARD("ClearCachedVersions");
    StringMarshaller name(name_);
    return Flag(GetCachingManager().ClearCachedVersions(name.GetString(), HashOf(hash), keepInputVersion != 0));
}

ScriptingBackendNativeArrayPtrOpaque* Caching_CUSTOM_GetCachedVersions(ScriptingBackendNativeStringPtrOpaque* name_)
{
    OXLEN_SCRIPTING_GUARD("GetCachedVersions");
    ScriptingArrayPtr result;
    {
        StringMarshaller name(name_);
        const std::set<Hash128> versions = GetCachingManager().GetCachedVersions(name.GetString());
        dynamic_array<Hash128> ordered(kMemTempAlloc);
        ordered.assign_range(versions.begin(), versions.end());
        result = ArrayUnmarshaller<Hash128__, Hash128, false>::UnmarshalArray(ordered);
    }
    return result.GetBackendPointer();
}

unsigned char Caching_CUSTOM_IsVersionCached_Injected(ScriptingBackendNativeStringPtrOpaque* url_,
                                                      ScriptingBackendNativeStringPtrOpaque* name_,
                                                      const Hash128__& hash)
{
    OXLEN_SCRIPTING_GUARD("IsVersionCached");
    StringMarshaller url(url_);
    StringMarshaller name(name_);
    return Flag(GetCachingManager().IsCached(url.GetString(), name.GetString(), HashOf(hash)));
}

unsigned char Caching_CUSTOM_MarkAsUsed_Injected(ScriptingBackendNativeStringPtrOpaque* url_,
                                                 ScriptingBackendNativeStringPtrOpaque* name_, const Hash128__& hash)
{
    OXLEN_SCRIPTING_GUARD("MarkAsUsed");
    StringMarshaller url(url_);
    StringMarshaller name(name_);
    return Flag(GetCachingManager().MarkAsUsed(url.GetString(), name.GetString(), HashOf(hash)));
}

void Caching_CUSTOM_SetNoBackupFlag_Injected(ScriptingBackendNativeStringPtrOpaque* url_,
                                             ScriptingBackendNativeStringPtrOpaque* name_, const Hash128__& hash,
                                             unsigned char set)
{
    OXLEN_SCRIPTING_GUARD("SetNoBackupFlag");
    StringMarshaller url(url_);
    StringMarshaller name(name_);
    GetCachingManager().SetNoBackupFlag(url.GetString(), name.GetString(), HashOf(hash), set != 0);
}

// The single-cache properties act on the current cache; without one they read 0 and set nothing.
template <typename Result, typename Query>
Result CurrentCacheQuery(Query query)
{
    Cache* cache = GetCachingManager().GetCurrentCache();
    return cache != nullptr ? Result(query(*cache)) : Result(0);
}

long long Caching_CUSTOM_get_spaceOccupied()
{
    OXLEN_SCRIPTING_GUARD("get_spaceOccupied");
    return CurrentCacheQuery<long long>([](Cache& cache) { return cache.GetCachingDiskSpaceUsed(); });
}

long long Caching_CUSTOM_get_spaceFree()
{
    OXLEN_SCRIPTING_GUARD("get_spaceFree");
    return CurrentCacheQuery<long long>([](Cache& cache) { return cache.GetCachingDiskSpaceFree(); });
}

long long Caching_CUSTOM_get_maximumAvailableDiskSpace()
{
    OXLEN_SCRIPTING_GUARD("get_maximumAvailableDiskSpace");
    return CurrentCacheQuery<long long>([](Cache& cache) { return cache.GetMaximumDiskSpaceAvailable(); });
}

void Caching_CUSTOM_set_maximumAvailableDiskSpace(long long bytes)
{
    OXLEN_SCRIPTING_GUARD("set_maximumAvailableDiskSpace");
    if (Cache* cache = GetCachingManager().GetCurrentCache())
        cache->SetMaximumDiskSpaceAvailable(bytes);
}

int Caching_CUSTOM_get_expirationDelay()
{
    OXLEN_SCRIPTING_GUARD("get_expirationDelay");
    return CurrentCacheQuery<int>([](Cache& cache) { return cache.GetExpirationDelay(); });
}

void Caching_CUSTOM_set_expirationDelay(int seconds)
{
    OXLEN_SCRIPTING_GUARD("set_expirationDelay");
    if (Cache* cache = GetCachingManager().GetCurrentCache())
        cache->SetExpirationDelay(seconds);
}

void Caching_CUSTOM_AddCache_Injected(ScriptingBackendNativeStringPtrOpaque* path_, unsigned char readOnly,
                                      Cache__& ret)
{
    OXLEN_SCRIPTING_GUARD("AddCache");
    StringMarshaller path(path_);
    ret.m_Handle = GetCachingManager().AddCachePath(path.GetString(), readOnly != 0);
}

void Caching_CUSTOM_GetCacheAt_Injected(int index, Cache__& ret)
{
    ret.m_Handle = CachingCall<int32_t>("GetCacheAt", [&](ScriptingExceptionPtr* exception)
                                        { return CachingManagerWrapper::Caching_GetCacheHandleAt(index, exception); });
}

void Caching_CUSTOM_GetCacheByPath_Injected(ScriptingBackendNativeStringPtrOpaque* path_, Cache__& ret)
{
    ScriptingExceptionPtr exception;
    OXLEN_SCRIPTING_GUARD("GetCacheByPath");
    {
        StringMarshaller path(path_);
        ret.m_Handle = CachingManagerWrapper::Caching_GetCacheHandleByPath(path.GetString(), &exception);
    }
    RaiseIfSet(exception);
}

unsigned char Caching_CUSTOM_RemoveCache_Injected(const Cache__& cache)
{
    return Flag(
        CachingCall<bool>("RemoveCache", [&](ScriptingExceptionPtr* exception)
                          { return CachingManagerWrapper::Caching_RemoveCacheByHandle(cache.m_Handle, exception); }));
}

void Caching_CUSTOM_MoveCacheBefore_Injected(const Cache__& cache, const Cache__& reference)
{
    CachingAction(
        "MoveCacheBefore", [&](ScriptingExceptionPtr* exception)
        { CachingManagerWrapper::Caching_MoveCacheBeforeByHandle(cache.m_Handle, reference.m_Handle, exception); });
}

void Caching_CUSTOM_MoveCacheAfter_Injected(const Cache__& cache, const Cache__& reference)
{
    CachingAction(
        "MoveCacheAfter", [&](ScriptingExceptionPtr* exception)
        { CachingManagerWrapper::Caching_MoveCacheAfterByHandle(cache.m_Handle, reference.m_Handle, exception); });
}

int Caching_CUSTOM_get_cacheCount()
{
    OXLEN_SCRIPTING_GUARD("get_cacheCount");
    return GetCachingManager().GetCacheCount();
}

void Caching_CUSTOM_get_defaultCache_Injected(Cache__& ret)
{
    OXLEN_SCRIPTING_GUARD("get_defaultCache");
    ret.m_Handle = CachingManagerWrapper::Caching_GetDefaultCacheHandle();
}

void Caching_CUSTOM_get_currentCacheForWriting_Injected(Cache__& ret)
{
    OXLEN_SCRIPTING_GUARD("get_currentCacheForWriting");
    ret.m_Handle = CachingManagerWrapper::Caching_GetCurrentCacheHandle();
}

void Caching_CUSTOM_set_currentCacheForWriting_Injected(const Cache__& cache)
{
    CachingAction("set_currentCacheForWriting", [&](ScriptingExceptionPtr* exception)
                  { CachingManagerWrapper::Caching_SetCurrentCacheByHandle(cache.m_Handle, exception); });
}

#define OXLEN_CACHE_CALL(Member) OXLEN_INTERNAL_CALL("OxlenEngine.Cache::" #Member, Cache_CUSTOM_##Member)
#define OXLEN_CACHING_CALL(Member) OXLEN_INTERNAL_CALL("OxlenEngine.Caching::" #Member, Caching_CUSTOM_##Member)
const InternalCallEntry kCachingBindings[] = {
    OXLEN_CACHE_CALL(Cache_IsValid),
    OXLEN_CACHE_CALL(Cache_IsReady),
    OXLEN_CACHE_CALL(Cache_IsReadonly),
    OXLEN_CACHE_CALL(Cache_GetPath),
    OXLEN_CACHE_CALL(Cache_GetIndex),
    OXLEN_CACHE_CALL(Cache_GetSpaceFree),
    OXLEN_CACHE_CALL(Cache_GetMaximumDiskSpaceAvailable),
    OXLEN_CACHE_CALL(Cache_SetMaximumDiskSpaceAvailable),
    OXLEN_CACHE_CALL(Cache_GetCachingDiskSpaceUsed),
    OXLEN_CACHE_CALL(Cache_GetExpirationDelay),
    OXLEN_CACHE_CALL(Cache_SetExpirationDelay),
    OXLEN_CACHE_CALL(Cache_ClearCache),
    OXLEN_CACHE_CALL(Cache_ClearCache_Expiration),
    OXLEN_CACHING_CALL(get_compressionEnabled),
    OXLEN_CACHING_CALL(set_compressionEnabled),
    OXLEN_CACHING_CALL(get_ready),
    OXLEN_CACHING_CALL(ClearCache),
    OXLEN_CACHING_CALL(ClearCache_Int),
    OXLEN_CACHING_CALL(ClearCachedVersionInternal_Injected),
    OXLEN_CACHING_CALL(ClearCachedVersions_Injected),
    OXLEN_CACHING_CALL(GetCachedVersions),
    OXLEN_CACHING_CALL(IsVersionCached_Injected),
    OXLEN_CACHING_CALL(MarkAsUsed_Injected),
    OXLEN_CACHING_CALL(SetNoBackupFlag_Injected),
    OXLEN_CACHING_CALL(get_spaceOccupied),
    OXLEN_CACHING_CALL(get_spaceFree),
    OXLEN_CACHING_CALL(get_maximumAvailableDiskSpace),
    OXLEN_CACHING_CALL(set_maximumAvailableDiskSpace),
    OXLEN_CACHING_CALL(get_expirationDelay),
    OXLEN_CACHING_CALL(set_expirationDelay),
    OXLEN_CACHING_CALL(AddCache_Injected),
    OXLEN_CACHING_CALL(GetCacheAt_Injected),
    OXLEN_CACHING_CALL(GetCacheByPath_Injected),
    OXLEN_CACHING_CALL(RemoveCache_Injected),
    OXLEN_CACHING_CALL(MoveCacheBefore_Injected),
    OXLEN_CACHING_CALL(MoveCacheAfter_Injected),
    OXLEN_CACHING_CALL(get_cacheCount),
    OXLEN_CACHING_CALL(get_defaultCache_Injected),
    OXLEN_CACHING_CALL(get_currentCacheForWriting_Injected),
    OXLEN_CACHING_CALL(set_currentCacheForWriting_Injected),
};
#undef OXLEN_CACHING_CALL
#undef OXLEN_CACHE_CALL
} // namespace

InternalCallTable GetCachingBindings()
{
    return MakeInternalCallTable(kCachingBindings);
}
