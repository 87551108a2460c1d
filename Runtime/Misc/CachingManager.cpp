#include "Runtime/Misc/CachingManager.h"

#include "PlatformDependent/iPhonePlayer/HostCallouts.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/File/ApplicationDataPaths.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/Cache.h"
#include "Runtime/Misc/CacheFileFlags.h"
#include "Runtime/Misc/CachePaths.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Utilities/DynamicBlockArray.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/StringComparison.h"
#include "Runtime/VirtualFileSystem/FileEntryInfo.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
profiling::Marker s_ResetMarker(profiling::kProfilerCategoryLoading, "CachingManager.Reset", 0);

// File flag 8: kept out of device backups.
constexpr uint32_t kNoBackupFileFlag = 8;

CachingManager* s_CachingManager = nullptr;

void CleanupCachingManagers(void*)
{
    OXLEN_DELETE(s_CachingManager, kMemCachingManager);
    s_CachingManager = nullptr;
}

RegisterRuntimeInitializeAndCleanup s_CachingManagerCleanup(nullptr, &CleanupCachingManagers, 0);

// Runs the operation on every cache in list order until one fails.
template <typename Operation>
bool EveryCache(const dynamic_array<Cache*>& caches, Operation operation)
{
    for (Cache* cache : caches)
    {
        if (!operation(*cache))
            return false;
    }
    return true;
}

Cache* CreateCache(core::string_ref folder, int64_t maximumDiskSpace)
{
    Cache* cache = OXLEN_NEW(Cache, kMemDefault)(kMemDefault);
    cache->SetPath(folder);
    cache->SetMaximumDiskSpaceAvailable(maximumDiskSpace);
    return cache;
}
} // namespace

CachingManager& GetCachingManager()
{
    if (s_CachingManager == nullptr)
    {
        s_CachingManager = OXLEN_NEW(CachingManager, kMemCachingManager)();
        s_CachingManager->Reset();
        s_CachingManagerCleanup.MarkInitialized();
    }
    return *s_CachingManager;
}

core::string GetCachingManagerPath(core::string_ref subFolder, bool create)
{
    // Without the host's folder there is no root: a relative one would land in the working folder.
    const core::string_ref library(OxlenLibraryDir());
    if (library.empty())
        return core::string();
    const core::string root = AppendPathName(library, "OxlenCache");
    if (subFolder.empty() && !create)
        return root;
    const core::string folder = AppendPathName(root, subFolder);
    return create ? CreateCachePath(folder) : folder;
}

CachingManager::CachingManager()
    : m_Caches(kMemCachingManager), m_CurrentCache(nullptr), m_DefaultCache(nullptr), m_CompressionEnabled(true)
{
}

CachingManager::~CachingManager()
{
    Dispose();
}

void CachingManager::Reset()
{
    ProfilerMarkerScope sample(s_ResetMarker);
    Dispose();
    SetDefaultCache(GetDefaultApplicationIdentifierForCache(), kCacheUnlimitedDiskSpace);
    ClearTempFolder();
    m_CompressionEnabled = true;
}

void CachingManager::Dispose()
{
    for (Cache* cache : m_Caches)
        cache->Release();
    m_Caches.clear_dealloc();
    m_CurrentCache = nullptr;
    m_DefaultCache = nullptr;
}

void CachingManager::SetDefaultCache(core::string_ref name, int64_t maximumDiskSpace)
{
    Cache* cache = CreateCache(GetCachingManagerPath(name, false), maximumDiskSpace);
    m_DefaultCache = cache;
    m_Caches.push_back(cache);
    cache->ReadCacheIndex(true);
    m_CurrentCache = cache;
}

int32_t CachingManager::AddCachePath(core::string_ref folder, bool readOnly)
{
    core::string path(folder);
    ConvertSeparatorsToOxlen(path);
    Cache* cache = CreateCache(path, kCacheUnlimitedDiskSpace);
    m_Caches.push_back(cache);
    cache->SetReadOnly(readOnly);
    cache->ReadCacheIndex(true);
    if (readOnly)
        cache->AddCacheDirectoryToCachedFiles();
    return cache->GetHandle();
}

bool CachingManager::RemoveCacheAt(int index)
{
    if (index < 0 || index >= GetCacheCount())
        return false;
    Cache* cache = m_Caches[size_t(index)];
    if (cache == m_DefaultCache)
    {
        WarningString("Cannot remove the default cache.");
        return false;
    }
    if (cache == m_CurrentCache)
        m_CurrentCache = m_DefaultCache;
    m_Caches.erase(m_Caches.begin() + index);
    cache->Release();
    return true;
}

int CachingManager::FindCache(const Cache* cache) const
{
    for (size_t i = 0; i < m_Caches.size(); ++i)
    {
        if (m_Caches[i] == cache)
            return int(i);
    }
    return -1;
}

void CachingManager::MoveCacheBefore(Cache* cache, Cache* reference)
{
    MoveCache(cache, reference, 0);
}

void CachingManager::MoveCacheAfter(Cache* cache, Cache* reference)
{
    MoveCache(cache, reference, 1);
}

void CachingManager::MoveCache(Cache* cache, Cache* reference, int offset)
{
    const int from = FindCache(cache);
    if (from < 0 || FindCache(reference) < 0 || cache == reference)
        return;
    m_Caches.erase(m_Caches.begin() + from);
    m_Caches.insert(m_Caches.begin() + FindCache(reference) + offset, cache);
}

Cache* CachingManager::GetCacheByHandle(int32_t handle) const
{
    const int index = GetCacheIndexByHandle(handle);
    return index < 0 ? nullptr : m_Caches[size_t(index)];
}

int CachingManager::GetCacheIndexByHandle(int32_t handle) const
{
    for (size_t i = 0; i < m_Caches.size(); ++i)
    {
        if (m_Caches[i]->GetHandle() == handle)
            return int(i);
    }
    return -1;
}

Cache* CachingManager::GetCacheByPath(core::string_ref folder) const
{
    core::string path(folder);
    ConvertSeparatorsToOxlen(path);
    for (Cache* cache : m_Caches)
    {
        if (StrIEquals(path.c_str(), cache->GetPath().c_str()))
            return cache;
    }
    return nullptr;
}

bool CachingManager::GetIsReady() const
{
    for (const Cache* cache : m_Caches)
    {
        if (!cache->IsReady())
            return false;
    }
    return true;
}

bool CachingManager::ClearCache()
{
    return EveryCache(m_Caches, [&](Cache& cache) { return cache.ClearCache(); });
}

bool CachingManager::ClearCache(int32_t ageInSeconds)
{
    return EveryCache(m_Caches, [&](Cache& cache) { return cache.ClearCache(ageInSeconds); });
}

bool CachingManager::ClearCachedVersion(core::string_ref bundleName, const Hash128& hash)
{
    return EveryCache(m_Caches, [&](Cache& cache) { return cache.ClearCachedVersion(bundleName, hash); });
}

bool CachingManager::ClearCachedVersions(core::string_ref bundleName, const Hash128& hash, bool keepInputVersion)
{
    return EveryCache(m_Caches,
                      [&](Cache& cache) { return cache.ClearCachedVersions(bundleName, hash, keepInputVersion); });
}

std::set<Hash128> CachingManager::GetCachedVersions(core::string_ref bundleName) const
{
    std::set<Hash128> versions;
    for (Cache* cache : m_Caches)
        cache->GetCachedVersions(bundleName, versions);
    return versions;
}

bool CachingManager::IsCached(core::string_ref url, core::string_ref bundleName, const Hash128& hash, Cache** outCache,
                              core::string& outFolder, dynamic_array<core::string>& outFileNames)
{
    const core::string relative = Cache::URLToCachePath(url, bundleName, hash);
    if (relative.empty())
        return false;
    for (Cache* cache : m_Caches)
    {
        if (cache->IsCached(relative, outFolder, outFileNames))
        {
            if (outCache != nullptr)
                *outCache = cache;
            return true;
        }
    }
    if (url.empty() || m_DefaultCache == nullptr || m_CurrentCache == nullptr)
        return false;

    // The older layout kept every bundle in one folder named by a digest, in the default cache.
    const core::string oldName = Cache::URLToPath(url, hash);
    core::string oldFolder;
    dynamic_array<core::string> oldFileNames(kMemTempAlloc);
    if (!m_DefaultCache->IsCached(oldName, oldFolder, oldFileNames))
        return false;
    oldFolder = m_DefaultCache->GetFullCacheFolder(oldName, false);
    outFolder = m_CurrentCache->GetFullCacheFolder(relative, false);
    if (!MigrateCacheFiles(oldFolder, outFolder, m_CurrentCache->GetPath()))
        return false;
    outFileNames = oldFileNames;
    if (outCache != nullptr)
        *outCache = m_CurrentCache;
    return true;
}

bool CachingManager::IsCached(core::string_ref url, core::string_ref bundleName, const Hash128& hash)
{
    core::string folder;
    dynamic_array<core::string> fileNames(kMemTempAlloc);
    return IsCached(url, bundleName, hash, nullptr, folder, fileNames);
}

bool CachingManager::MarkAsUsed(core::string_ref url, core::string_ref bundleName, const Hash128& hash)
{
    Cache* cache = nullptr;
    core::string folder;
    dynamic_array<core::string> fileNames(kMemTempAlloc);
    if (!IsCached(url, bundleName, hash, &cache, folder, fileNames))
        return false;
    if (!folder.empty())
    {
        const int64_t now = GenerateCacheTimeStamp();
        cache->WriteInfoFileForCachedFile(folder, fileNames, now);
        cache->UpdateTimestamp(folder, now);
    }
    return true;
}

void CachingManager::SetNoBackupFlag(core::string_ref url, core::string_ref bundleName, const Hash128& hash, bool set)
{
    core::string folder;
    dynamic_array<core::string> fileNames(kMemTempAlloc);
    if (!IsCached(url, bundleName, hash, nullptr, folder, fileNames) || folder.empty())
        return;
    for (const core::string& name : fileNames)
        SetCacheFileFlags(AppendPathName(folder, name), kNoBackupFileFlag, set ? kNoBackupFileFlag : 0);
}

void CachingManager::RemoveloadedAssetBundle(core::string_ref folder)
{
    for (Cache* cache : m_Caches)
    {
        if (cache->RemoveloadedAssetBundle(folder))
            return;
    }
}

core::string CachingManager::GetTempFolder()
{
    const core::string temp = GetCachingManagerPath("Temp", true);
    if (temp.empty())
    {
        ErrorString("Failed to get Caching Temp directory!");
        return core::string();
    }
    return CreateUniqueTempDirectory(temp + "/", 100);
}

void CachingManager::ClearTempFolder()
{
    const core::string temp = GetCachingManagerPath("Temp", false);
    if (temp.empty() || !IsDirectoryCreated(temp))
        return;
    dynamic_block_array<FileEntryInfo, 32> contents(kMemTempAlloc);
    GetFileSystem().Enumerate(temp, &contents, false, kEnumerateAll);
    std::set<core::string> entries;
    for (size_t i = 0; i < contents.size(); ++i)
        entries.insert(core::string(contents[i].path));
    for (const core::string& entry : entries)
    {
        const core::string lock = AppendPathName(entry, kCacheLockFileName);
        if (IsFileCreated(lock) && IsFileOrDirectoryInUse(lock))
            continue;
        DeleteCacheEntry(entry, temp);
    }
}
