#include "Runtime/Export/Caching/CacheWrapper.h"

#include "Runtime/Misc/Cache.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

namespace
{
Cache* CacheFor(int32_t handle, ScriptingExceptionPtr* exception)
{
    Cache* cache = GetCachingManager().GetCacheByHandle(handle);
    if (cache == nullptr)
        *exception = Scripting::CreateInvalidOperationException("Cache is invalid.");
    return cache;
}

// The answer of `query` on the handle's cache, or `fallback` with the exception in the slot.
template <typename Result, typename Query>
Result QueryCache(int32_t handle, ScriptingExceptionPtr* exception, Result fallback, Query query)
{
    Cache* cache = CacheFor(handle, exception);
    return cache != nullptr ? query(*cache) : fallback;
}
} // namespace

bool CacheWrapper::Cache_IsValid(int32_t handle)
{
    return GetCachingManager().GetCacheByHandle(handle) != nullptr;
}

bool CacheWrapper::Cache_IsReady(int32_t handle, ScriptingExceptionPtr* exception)
{
    return QueryCache(handle, exception, false, [](Cache& cache) { return cache.IsReady(); });
}

bool CacheWrapper::Cache_IsReadonly(int32_t handle, ScriptingExceptionPtr* exception)
{
    return QueryCache(handle, exception, false, [](Cache& cache) { return cache.IsReadOnly(); });
}

core::string CacheWrapper::Cache_GetPath(int32_t handle, ScriptingExceptionPtr* exception)
{
    return QueryCache(handle, exception, core::string(), [](Cache& cache) { return cache.GetPath(); });
}

int CacheWrapper::Cache_GetIndex(int32_t handle)
{
    return GetCachingManager().GetCacheIndexByHandle(handle);
}

int64_t CacheWrapper::Cache_GetSpaceFree(int32_t handle, ScriptingExceptionPtr* exception)
{
    return QueryCache(handle, exception, int64_t(0), [](Cache& cache) { return cache.GetCachingDiskSpaceFree(); });
}

int64_t CacheWrapper::Cache_GetMaximumDiskSpaceAvailable(int32_t handle, ScriptingExceptionPtr* exception)
{
    return QueryCache(handle, exception, int64_t(0), [](Cache& cache) { return cache.GetMaximumDiskSpaceAvailable(); });
}

void CacheWrapper::Cache_SetMaximumDiskSpaceAvailable(int32_t handle, int64_t bytes, ScriptingExceptionPtr* exception)
{
    QueryCache(handle, exception, false,
               [bytes](Cache& cache)
               {
                   cache.SetMaximumDiskSpaceAvailable(bytes);
                   return true;
               });
}

int64_t CacheWrapper::Cache_GetCachingDiskSpaceUsed(int32_t handle, ScriptingExceptionPtr* exception)
{
    return QueryCache(handle, exception, int64_t(0),
                      [](Cache& cache) { return int64_t(cache.GetCachingDiskSpaceUsed()); });
}

int CacheWrapper::Cache_GetExpirationDelay(int32_t handle, ScriptingExceptionPtr* exception)
{
    return QueryCache(handle, exception, 0, [](Cache& cache) { return int(cache.GetExpirationDelay()); });
}

void CacheWrapper::Cache_SetExpirationDelay(int32_t handle, int seconds, ScriptingExceptionPtr* exception)
{
    QueryCache(handle, exception, false,
               [seconds](Cache& cache)
               {
                   cache.SetExpirationDelay(seconds);
                   return true;
               });
}

bool CacheWrapper::Cache_ClearCache(int32_t handle, ScriptingExceptionPtr* exception)
{
    return QueryCache(handle, exception, false, [](Cache& cache) { return cache.ClearCache(); });
}

bool CacheWrapper::Cache_ClearCache_Expiration(int32_t handle, int seconds, ScriptingExceptionPtr* exception)
{
    return QueryCache(handle, exception, false, [seconds](Cache& cache) { return cache.ClearCache(seconds); });
}
