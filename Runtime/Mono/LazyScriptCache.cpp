#include "Runtime/Mono/LazyScriptCache.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Containers/Hash.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
LazyScriptCache* s_Cache = nullptr;

RegisterRuntimeInitializeAndCleanup s_LazyScriptCacheLifetime(&LazyScriptCache::StaticInitialize,
                                                              &LazyScriptCache::StaticDestroy, 0);

void ClearGlobalCache()
{
    if (s_Cache != nullptr)
        s_Cache->ClearCache();
}

ScriptingMethodPtr SearchMethod(ScriptingClassPtr klass, const char* name)
{
    return Scripting::GetMethodWithSearchOptions(klass, name, ScriptingMethodFiltering::kInstanceMethodsOnly);
}
} // namespace

uint32_t LazyScriptCache::KeyHasher::operator()(const Key& key) const
{
    // The class handle, then the name hash, without padding.
    unsigned char bytes[sizeof(ScriptingClassPtr) + sizeof(uint32_t)];
    std::memcpy(bytes, &key.klass, sizeof(ScriptingClassPtr));
    std::memcpy(bytes + sizeof(ScriptingClassPtr), &key.nameHash, sizeof(uint32_t));
    return core::hash_detail::HashBytes(bytes, sizeof(bytes));
}

uint32_t LazyScriptCache::HashName(const char* name)
{
    return core::hash_detail::HashBytes(name, std::strlen(name));
}

LazyScriptCache::LazyScriptCache(NameHash nameHash) : m_NameHash(nameHash), m_Map(kMemLazyScriptCache) {}

ScriptingMethodPtr LazyScriptCache::FindAndCacheMethod(ScriptingClassPtr klass, const char* name)
{
    if (klass == nullptr || name == nullptr)
        return nullptr;
    Entries& entries = m_Map[Key{klass, m_NameHash(name)}];
    for (const Entry& entry : entries)
    {
        const char* entryName =
            entry.method != nullptr ? scripting_method_get_name(entry.method) : entry.missedName.c_str();
        if (std::strcmp(entryName, name) == 0)
            return entry.method;
    }
    ScriptingMethodPtr method = SearchMethod(klass, name);
    Entry& added = entries.emplace_back();
    added.method = method;
    if (method == nullptr)
        added.missedName.assign(name);
    ++m_Entries;
    return method;
}

void LazyScriptCache::ClearCache()
{
    m_Map.clear_dealloc();
    m_Entries = 0;
}

void LazyScriptCache::StaticInitialize(void*)
{
    s_Cache = OXLEN_NEW_AUTOLABEL(LazyScriptCache, kMemLazyScriptCache, "Managers", "LazyScriptCache");
    GlobalCallbacks::Get().didReloadMonoDomain.Register(&ClearGlobalCache);
}

void LazyScriptCache::StaticDestroy(void*)
{
    GlobalCallbacks::Get().didReloadMonoDomain.Unregister(&ClearGlobalCache);
    OXLEN_DELETE(s_Cache, kMemLazyScriptCache);
    s_Cache = nullptr;
}

LazyScriptCache* LazyScriptCache::Get()
{
    return s_Cache;
}

namespace Scripting
{
ScriptingMethodPtr FindMethodCached(ScriptingClassPtr klass, const char* name)
{
    if (s_Cache != nullptr)
        return s_Cache->FindAndCacheMethod(klass, name);
    return klass != nullptr && name != nullptr ? SearchMethod(klass, name) : nullptr;
}
} // namespace Scripting
