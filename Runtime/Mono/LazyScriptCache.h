#pragma once
// LazyScriptCache: the script method that a by-name lookup found on a managed class, remembered per
// (class, hash of the name), misses included, so that sending a message or firing an animation event
// searches each name on each class once per loaded domain. Names whose hashes collide on one class
// keep one entry each under the shared key: a hit is confirmed by name before it is returned. The
// map empties itself after a domain reload. Main thread; no lock.
#include <cstdint>

#include "Runtime/Core/Containers/HashMap.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/DynamicArray.h"

class LazyScriptCache
{
public:
    typedef uint32_t (*NameHash)(const char* name);

    struct Key
    {
        ScriptingClassPtr klass;
        uint32_t nameHash;
        bool operator==(const Key& other) const { return klass == other.klass && nameHash == other.nameHash; }
    };
    struct KeyHasher
    {
        uint32_t operator()(const Key& key) const;
    };

    // XXH32 of the name's bytes with the engine's string seed.
    static uint32_t HashName(const char* name);

    // A hash other than HashName only for tests that need names to collide.
    explicit LazyScriptCache(NameHash nameHash = &HashName);

    // The method of that name on the class or its bases (instance or static), null when there is none.
    ScriptingMethodPtr FindAndCacheMethod(ScriptingClassPtr klass, const char* name);
    void ClearCache();
    size_t GetEntryCount() const { return m_Entries; }

    // The global cache's life, and the registration that empties it after a domain reload.
    static void StaticInitialize(void* userData);
    static void StaticDestroy(void* userData);
    // Null outside StaticInitialize .. StaticDestroy.
    static LazyScriptCache* Get();

private:
    // A found method carries its own name; a miss keeps a copy to tell colliding names apart.
    struct Entry
    {
        ScriptingMethodPtr method;
        core::string missedName;
    };
    typedef dynamic_array<Entry> Entries;

    NameHash m_NameHash;
    core::hash_map<Key, Entries, KeyHasher> m_Map;
    size_t m_Entries = 0;
};

namespace Scripting
{
// The global cache's answer; an uncached search while the cache does not exist.
ScriptingMethodPtr FindMethodCached(ScriptingClassPtr klass, const char* name);
} // namespace Scripting
