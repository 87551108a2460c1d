#pragma once
// The caching manager: the ordered list of bundle caches (the default cache under the engine cache
// root, then the folders scripts add), the current cache new bundles are written to, the temporary
// folder downloads are assembled in, whether cached bundles are stored compressed, and the move of
// bundles cached in the older single-folder layout. One per process, made on first use. Used from
// the main thread and from the bundle operations; each cache guards its own state, so a caller that
// keeps a cache beyond one call takes a reference on it.
#include <cstdint>
#include <set>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/StringRef.h"
#include "Runtime/Utilities/DynamicArray.h"

class Cache;
struct Hash128;

// The file a download in progress keeps in its temporary folder.
inline constexpr char kCacheLockFileName[] = "__lock";

class CachingManager
{
public:
    CachingManager();
    ~CachingManager();
    CachingManager(const CachingManager&) = delete;
    CachingManager& operator=(const CachingManager&) = delete;

    // The default cache only, current, its index read started; the temporary folder cleared.
    void Reset();
    // Releases every cache; afterwards there is no default or current cache.
    void Dispose();
    void SetDefaultCache(core::string_ref name, int64_t maximumDiskSpace);
    // Appends a cache of the folder (backslashes read as "/"); returns its handle.
    int32_t AddCachePath(core::string_ref folder, bool readOnly);
    bool RemoveCacheAt(int index);
    void MoveCacheBefore(Cache* cache, Cache* reference);
    void MoveCacheAfter(Cache* cache, Cache* reference);

    Cache* GetCacheByHandle(int32_t handle) const;
    int GetCacheIndexByHandle(int32_t handle) const;
    // Ignores letter case and reads backslashes as "/".
    Cache* GetCacheByPath(core::string_ref folder) const;
    Cache* GetCacheAt(int index) const { return m_Caches[size_t(index)]; }
    int GetCacheCount() const { return int(m_Caches.size()); }
    Cache* GetCurrentCache() const { return m_CurrentCache; }
    // Does not check the read-only flag: the scripting wrapper does.
    void SetCurrentCache(Cache* cache) { m_CurrentCache = cache; }
    Cache* GetDefaultCache() const { return m_DefaultCache; }
    bool GetCompressionEnabled() const { return m_CompressionEnabled; }
    void SetCompressionEnabled(bool enabled) { m_CompressionEnabled = enabled; }

    bool GetIsReady() const;
    // Over every cache in list order, stopping at the first that fails.
    bool ClearCache();
    bool ClearCache(int32_t ageInSeconds);
    bool ClearCachedVersion(core::string_ref bundleName, const Hash128& hash);
    bool ClearCachedVersions(core::string_ref bundleName, const Hash128& hash, bool keepInputVersion);
    std::set<Hash128> GetCachedVersions(core::string_ref bundleName) const;

    // The first cache holding the entry, in list order; with a URL, an entry of the older layout in
    // the default cache is moved into the current cache first.
    bool IsCached(core::string_ref url, core::string_ref bundleName, const Hash128& hash, Cache** outCache,
                  core::string& outFolder, dynamic_array<core::string>& outFileNames);
    bool IsCached(core::string_ref url, core::string_ref bundleName, const Hash128& hash);
    bool MarkAsUsed(core::string_ref url, core::string_ref bundleName, const Hash128& hash);
    void SetNoBackupFlag(core::string_ref url, core::string_ref bundleName, const Hash128& hash, bool set);
    void RemoveloadedAssetBundle(core::string_ref folder);

    // A new, uniquely named folder under the root's "Temp"; empty (with an error) when there is none.
    core::string GetTempFolder();
    // Deletes what the root's "Temp" holds, except folders of downloads still in progress.
    void ClearTempFolder();

private:
    int FindCache(const Cache* cache) const;
    // Takes the cache out and puts it back `offset` places after the reference's place.
    void MoveCache(Cache* cache, Cache* reference, int offset);

    dynamic_array<Cache*> m_Caches;
    Cache* m_CurrentCache;
    Cache* m_DefaultCache;
    bool m_CompressionEnabled;
};

CachingManager& GetCachingManager();

// The engine cache root (the host's library folder and "OxlenCache", empty without one), joined
// with the sub-folder when it is not empty or `create` is set; with `create` the folder is created
// (empty when that fails).
core::string GetCachingManagerPath(core::string_ref subFolder, bool create);
