#pragma once
// The caching manager's handle-based operations for scripts (OxlenEngine.Caching): caches by index,
// by folder and by handle, removing, reordering and the current cache. Each failure leaves its
// exception in the slot for the caller to raise and answers -1 or false. Main thread.
#include <cstdint>

#include "Runtime/Core/Containers/StringRef.h"

class ScriptingExceptionPtr;

struct CachingManagerWrapper
{
    static int32_t Caching_GetCacheHandleAt(int index, ScriptingExceptionPtr* exception);
    // -1 without exception when no cache has the folder.
    static int32_t Caching_GetCacheHandleByPath(core::string_ref path, ScriptingExceptionPtr* exception);
    static bool Caching_RemoveCacheByHandle(int32_t handle, ScriptingExceptionPtr* exception);
    static void Caching_MoveCacheBeforeByHandle(int32_t handle, int32_t referenceHandle,
                                                ScriptingExceptionPtr* exception);
    static void Caching_MoveCacheAfterByHandle(int32_t handle, int32_t referenceHandle,
                                               ScriptingExceptionPtr* exception);
    static int32_t Caching_GetDefaultCacheHandle();
    static int32_t Caching_GetCurrentCacheHandle();
    // Refuses a handle no cache has and a read-only cache.
    static void Caching_SetCurrentCacheByHandle(int32_t handle, ScriptingExceptionPtr* exception);
};
