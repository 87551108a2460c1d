#pragma once
// The per-cache operations scripts reach through a cache's handle (OxlenEngine.Cache). A handle that
// names no cache in the caching manager leaves the invalid-operation exception "Cache is invalid."
// in the slot and answers false, 0 or an empty string; only Cache_IsValid never sets the slot.
// Main thread.
#include <cstdint>

#include "Runtime/Core/Containers/String.h"

class ScriptingExceptionPtr;

struct CacheWrapper
{
    static bool Cache_IsValid(int32_t handle);
    static bool Cache_IsReady(int32_t handle, ScriptingExceptionPtr* exception);
    static bool Cache_IsReadonly(int32_t handle, ScriptingExceptionPtr* exception);
    static core::string Cache_GetPath(int32_t handle, ScriptingExceptionPtr* exception);
    // The cache's place in the list; -1, without exception, for a handle no cache has.
    static int Cache_GetIndex(int32_t handle);
    static int64_t Cache_GetSpaceFree(int32_t handle, ScriptingExceptionPtr* exception);
    static int64_t Cache_GetMaximumDiskSpaceAvailable(int32_t handle, ScriptingExceptionPtr* exception);
    static void Cache_SetMaximumDiskSpaceAvailable(int32_t handle, int64_t bytes, ScriptingExceptionPtr* exception);
    static int64_t Cache_GetCachingDiskSpaceUsed(int32_t handle, ScriptingExceptionPtr* exception);
    static int Cache_GetExpirationDelay(int32_t handle, ScriptingExceptionPtr* exception);
    static void Cache_SetExpirationDelay(int32_t handle, int seconds, ScriptingExceptionPtr* exception);
    static bool Cache_ClearCache(int32_t handle, ScriptingExceptionPtr* exception);
    static bool Cache_ClearCache_Expiration(int32_t handle, int seconds, ScriptingExceptionPtr* exception);
};
