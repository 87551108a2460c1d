#include "Runtime/Export/Caching/CachingManagerWrapper.h"

#include "Runtime/Misc/Cache.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

namespace
{
// The two caches of a reordering, or false with the argument exception that names the bad one.
bool ResolvePair(int32_t handle, int32_t referenceHandle, Cache*& cache, Cache*& reference,
                 ScriptingExceptionPtr* exception)
{
    CachingManager& manager = GetCachingManager();
    cache = manager.GetCacheByHandle(handle);
    reference = manager.GetCacheByHandle(referenceHandle);
    if (cache == nullptr)
        *exception = Scripting::CreateArgumentException("Cache src is invalid.");
    else if (reference == nullptr)
        *exception = Scripting::CreateArgumentException("Cache dst is invalid.");
    return cache != nullptr && reference != nullptr;
}

int32_t HandleOf(const Cache* cache)
{
    return cache != nullptr ? cache->GetHandle() : -1;
}
} // namespace

int32_t CachingManagerWrapper::Caching_GetCacheHandleAt(int index, ScriptingExceptionPtr* exception)
{
    CachingManager& manager = GetCachingManager();
    if (index < 0 || index >= manager.GetCacheCount())
    {
        *exception = Scripting::CreateOutOfRangeException("Invalid input cache index %d", index);
        return -1;
    }
    return manager.GetCacheAt(index)->GetHandle();
}

int32_t CachingManagerWrapper::Caching_GetCacheHandleByPath(core::string_ref path, ScriptingExceptionPtr* exception)
{
    if (path.empty())
    {
        *exception = Scripting::CreateArgumentException("Invalid empty input cache path.");
        return -1;
    }
    return HandleOf(GetCachingManager().GetCacheByPath(path));
}

bool CachingManagerWrapper::Caching_RemoveCacheByHandle(int32_t handle, ScriptingExceptionPtr* exception)
{
    CachingManager& manager = GetCachingManager();
    const int index = manager.GetCacheIndexByHandle(handle);
    if (index < 0)
    {
        *exception = Scripting::CreateInvalidOperationException("Input cache is invalid.");
        return false;
    }
    return manager.RemoveCacheAt(index);
}

void CachingManagerWrapper::Caching_MoveCacheBeforeByHandle(int32_t handle, int32_t referenceHandle,
                                                            ScriptingExceptionPtr* exception)
{
    Cache* cache = nullptr;
    Cache* reference = nullptr;
    if (ResolvePair(handle, referenceHandle, cache, reference, exception))
        GetCachingManager().MoveCacheBefore(cache, reference);
}

void CachingManagerWrapper::Caching_MoveCacheAfterByHandle(int32_t handle, int32_t referenceHandle,
                                                           ScriptingExceptionPtr* exception)
{
    Cache* cache = nullptr;
    Cache* reference = nullptr;
    if (ResolvePair(handle, referenceHandle, cache, reference, exception))
        GetCachingManager().MoveCacheAfter(cache, reference);
}

int32_t CachingManagerWrapper::Caching_GetDefaultCacheHandle()
{
    return HandleOf(GetCachingManager().GetDefaultCache());
}

int32_t CachingManagerWrapper::Caching_GetCurrentCacheHandle()
{
    return HandleOf(GetCachingManager().GetCurrentCache());
}

void CachingManagerWrapper::Caching_SetCurrentCacheByHandle(int32_t handle, ScriptingExceptionPtr* exception)
{
    CachingManager& manager = GetCachingManager();
    Cache* cache = manager.GetCacheByHandle(handle);
    if (cache == nullptr)
        *exception = Scripting::CreateInvalidOperationException("The input cache is invalid.");
    else if (cache->IsReadOnly())
        *exception =
            Scripting::CreateInvalidOperationException("The input cache '%s' is readonly.", cache->GetPath().c_str());
    else
        manager.SetCurrentCache(cache);
}
