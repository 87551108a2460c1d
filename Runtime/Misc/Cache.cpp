#include "Runtime/Misc/Cache.h"

#include "Runtime/File/FileUtilities.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/CacheIndexWalk.h"
#include "Runtime/Misc/CachePaths.h"
#include "Runtime/Utilities/DynamicBlockArray.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/StringParsing.h"
#include "Runtime/Utilities/StringSplitting.h"
#include "Runtime/VirtualFileSystem/FileEntryInfo.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
std::atomic<int32_t> s_NextCacheHandle{0};

constexpr int64_t kNoExpirationTime = 2147483647;
} // namespace

Cache::Cache(MemLabelId label)
    : ThreadSharedObject<Cache>(label), m_Handle(s_NextCacheHandle.fetch_add(1)), m_ReadOnly(false),
      m_ExpirationTime(kNoExpirationTime), m_BytesUsed(0), m_MaximumDiskSpaceAvailable(kCacheUnlimitedDiskSpace),
      m_ExpirationDelay(kMaxCacheExpirationDelay), m_InfoFileLock(false), m_Ready(false)
{
}

Cache::~Cache()
{
    // A walking index thread stops at its next entry.
    m_Ready.store(true);
    m_IndexThread.WaitForExit(true);
}

uint64_t Cache::GetCachingDiskSpaceUsed() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_BytesUsed;
}

int64_t Cache::GetCachingDiskSpaceFree() const
{
    const uint64_t used = GetCachingDiskSpaceUsed();
    if (m_MaximumDiskSpaceAvailable <= 0 || used >= uint64_t(m_MaximumDiskSpaceAvailable))
        return 0;
    return m_MaximumDiskSpaceAvailable - int64_t(used);
}

int64_t Cache::GetCachingDiskSpaceFreeAndUsable() const
{
    const int64_t free = GetCachingDiskSpaceFree();
    uint64_t volumeFree = 0;
    if (GetFileSystem().GetAvailableDiskSpace(m_Path.c_str(), volumeFree) && volumeFree < uint64_t(free))
        return int64_t(volumeFree);
    return free;
}

Cache::CachedFiles Cache::GetCachedFiles() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_CachedFiles;
}

void Cache::SetExpirationDelay(int32_t seconds)
{
    if (seconds > kMaxCacheExpirationDelay)
    {
        ErrorStringMsg("Cache expiration may not be higher then %d", kMaxCacheExpirationDelay);
        seconds = kMaxCacheExpirationDelay;
    }
    m_ExpirationDelay = seconds;
    WriteInfoFileForCache(true);
}

bool Cache::ReadCacheIndex(bool)
{
    StopIndexThread();
    m_ExpirationTime = GenerateCacheTimeStamp() + m_ExpirationDelay;
    int64_t expirationTime = 0;
    int64_t oldestTimeStamp = 0;
    if (ReadInfoFileForCache(m_Path, expirationTime, oldestTimeStamp))
        m_ExpirationTime = expirationTime;

    m_Ready.store(false);
    {
        Mutex::AutoLock lock(m_Mutex);
        m_BytesUsed = 0;
        m_CachedFiles.clear();
    }
    m_IndexThread.SetName("ReadCacheIndex");
    if (!m_IndexThread.Run(&Cache::IndexThreadMain, this, 0))
        BuildIndex();
    return true;
}

void* Cache::IndexThreadMain(void* cache)
{
    static_cast<Cache*>(cache)->BuildIndex();
    return nullptr;
}

void Cache::BuildIndex()
{
    CachedPaths paths;
    if (GetAllCachedPathsRecursively(m_Path, paths, &m_IndexThread))
    {
        for (const auto& [folder, size] : paths)
        {
            if (m_Ready.load() || m_IndexThread.IsQuitSignaled())
                break;
            AddToCache(folder, size);
        }
    }
    Mutex::AutoLock lock(m_Mutex);
    WriteInfoFileForCache(false);
    m_Ready.store(true);
}

void Cache::StopIndexThread()
{
    m_IndexThread.WaitForExit(true);
}

void Cache::AddToCache(core::string_ref folder, VFS::FileSize size)
{
    int64_t timeStamp = 0;
    if (!ReadInfoFileForCachedFile(folder, &timeStamp, nullptr))
        timeStamp = 0;
    if (timeStamp > 0 && timeStamp < GenerateCacheTimeStamp() - m_ExpirationDelay)
    {
        DeleteCacheEntry(folder, m_Path);
        return;
    }
    Mutex::AutoLock lock(m_Mutex);
    m_BytesUsed += size;
    m_CachedFiles.insert(CachedFile{core::string(folder), size, timeStamp});
}

core::string Cache::GetFullCacheFolder(core::string_ref relativePath, bool create)
{
    if (!relativePath.empty() && !IsSafeCacheName(relativePath))
    {
        ErrorStringMsg("Invalid cache folder '%s': it would leave the cache", core::string(relativePath).c_str());
        return core::string();
    }
    core::string folder = AppendPathName(m_Path, relativePath);
    if (!create)
        return folder;
    // The marker goes in before the first entry: it is what lets the cache be cleared later.
    if (CreateCachePath(m_Path).empty())
        return core::string();
    if (!IsFileCreated(AppendPathName(m_Path, kCacheInfoFileName)))
        WriteInfoFileForCache(false);
    if (CreateCachePath(folder).empty())
        return core::string();
    return folder;
}

bool Cache::IsCached(core::string_ref relativePath, core::string& outFolder, dynamic_array<core::string>& outFileNames)
{
    core::string_ref relative = relativePath;
    if (IsURL(relativePath))
    {
        const core::string_ref parent = DeleteLastPathNameComponent(relativePath);
        const size_t start = DeleteLastPathNameComponent(parent).size();
        relative = relativePath.substr(start == 0 ? 0 : start + 1);
    }
    const bool safe = IsSafeCacheName(relative);
    const core::string folder = safe ? AppendPathName(m_Path, relative) : core::string();
    if (m_ReadOnly)
    {
        outFolder.clear();
        if (!safe)
            return false;
        Mutex::AutoLock lock(m_Mutex);
        for (const CachedFile& file : m_CachedFiles)
        {
            if (file.path == folder)
                return true;
        }
        return false;
    }
    outFileNames.clear();
    outFolder = folder;
    return !folder.empty() && ReadInfoFileForCachedFile(folder, nullptr, &outFileNames);
}

void Cache::GetCachedVersions(core::string_ref bundleName, std::set<Hash128>& versions)
{
    if (!IsSafeCacheName(bundleName))
        return;
    if (m_ReadOnly)
    {
        Mutex::AutoLock lock(m_Mutex);
        for (const CachedFile& file : m_CachedFiles)
        {
            if (GetLastPathNameComponent(DeleteLastPathNameComponent(file.path)) == bundleName)
                versions.insert(StringToHash128(GetLastPathNameComponent(file.path)));
        }
        return;
    }
    const core::string entry = AppendPathName(m_Path, URLToCachePath(core::string_ref(), bundleName, Hash128()));
    core::string folder(DeleteLastPathNameComponent(entry));
    if (GetLastPathNameComponent(folder) != GetLastPathNameComponent(bundleName))
        folder = AppendPathName(folder, bundleName);
    dynamic_block_array<FileEntryInfo, 32> contents(kMemTempAlloc);
    GetFileSystem().Enumerate(folder, &contents, false, kEnumerateSkipFiles);
    for (size_t i = 0; i < contents.size(); ++i)
        versions.insert(StringToHash128(GetLastPathNameComponent(contents[i].path)));
}

void Cache::UpdateTimestamp(core::string_ref folder, int64_t timeStamp)
{
    Mutex::AutoLock lock(m_Mutex);
    for (auto it = m_CachedFiles.begin(); it != m_CachedFiles.end(); ++it)
    {
        if (it->path != folder)
            continue;
        CachedFile file = *it;
        m_CachedFiles.erase(it);
        file.timeStamp = timeStamp;
        m_CachedFiles.insert(file);
        return;
    }
}

void Cache::RemoveCacheFile(core::string_ref folder)
{
    for (auto it = m_CachedFiles.begin(); it != m_CachedFiles.end(); ++it)
    {
        if (it->path == folder)
        {
            m_BytesUsed -= it->size;
            m_CachedFiles.erase(it);
            return;
        }
    }
}

void Cache::AddLoadedAssetBundle(core::string_ref folder)
{
    Mutex::AutoLock lock(m_Mutex);
    m_LoadedAssetBundles.insert(core::string(folder));
}

bool Cache::RemoveloadedAssetBundle(core::string_ref folder)
{
    Mutex::AutoLock lock(m_Mutex);
    return m_LoadedAssetBundles.erase(core::string(folder)) != 0;
}

bool Cache::IsLoaded(const core::string& folder) const
{
    return m_LoadedAssetBundles.find(folder) != m_LoadedAssetBundles.end();
}

bool Cache::TryDeleteEntry(const CachedFile& file)
{
    return IsDirectoryCreated(file.path) && !IsLoaded(file.path) && !IsFileOrDirectoryInUse(file.path) &&
           DeleteCacheEntry(file.path, m_Path);
}

bool Cache::HoldsOwnMarker() const
{
    if (!IsDirectoryCreated(m_Path))
        return true;
    // The whole three-line form: a one-line file named "__info" is anybody's.
    core::string text(kMemTempAlloc);
    dynamic_array<core::string_ref> lines(kMemTempAlloc);
    if (ReadStringFromFile(text, AppendPathName(m_Path, kCacheInfoFileName)))
    {
        core::Split(core::string_ref(text), '\n', lines);
        if (lines.size() == 3 && StringToInt(lines[1]) == 1)
            return true;
    }
    dynamic_block_array<FileEntryInfo, 32> contents(kMemTempAlloc);
    GetFileSystem().Enumerate(m_Path, &contents, false, kEnumerateAll);
    return contents.size() == 0;
}

bool Cache::ClearCache()
{
    if (m_ReadOnly)
    {
        Mutex::AutoLock lock(m_Mutex);
        m_BytesUsed = 0;
        m_CachedFiles.clear();
        return true;
    }
    if (!m_Ready.load())
        StopIndexThread();
    Mutex::AutoLock lock(m_Mutex);
    if (!m_LoadedAssetBundles.empty())
        return false;
    if (IsDirectoryCreated(m_Path))
    {
        if (!HoldsOwnMarker())
        {
            ErrorStringMsg("Refusing to clear '%s': it is not a cache folder (it holds no cache \"%s\" file)",
                           m_Path.c_str(), kCacheInfoFileName);
            return false;
        }
        if (IsFileOrDirectoryInUse(m_Path))
            return false;
        // The folder's contents, each checked to lie inside it, rather than the folder itself.
        dynamic_block_array<FileEntryInfo, 32> contents(kMemTempAlloc);
        GetFileSystem().Enumerate(m_Path, &contents, false, kEnumerateAll);
        for (size_t i = 0; i < contents.size(); ++i)
        {
            if (!DeleteCacheEntry(contents[i].path, m_Path))
                return false;
        }
    }
    m_BytesUsed = 0;
    m_CachedFiles.clear();
    CreateCachePath(m_Path);
    return true;
}

bool Cache::ClearCache(int32_t ageInSeconds)
{
    Mutex::AutoLock lock(m_Mutex);
    const int64_t before = GenerateCacheTimeStamp() - ageInSeconds;
    for (auto it = m_CachedFiles.begin(); it != m_CachedFiles.end() && it->timeStamp < before;)
    {
        if (!TryDeleteEntry(*it))
        {
            ++it;
            continue;
        }
        m_BytesUsed -= it->size;
        it = m_CachedFiles.erase(it);
    }
    return true;
}

bool Cache::FreeSpace(uint64_t bytesNeeded)
{
    Mutex::AutoLock lock(m_Mutex);
    uint64_t usable = uint64_t(GetCachingDiskSpaceFreeAndUsable());
    for (auto it = m_CachedFiles.begin(); usable < bytesNeeded && it != m_CachedFiles.end();)
    {
        if (!TryDeleteEntry(*it))
        {
            ++it;
            continue;
        }
        m_BytesUsed -= it->size;
        usable += it->size;
        it = m_CachedFiles.erase(it);
    }
    return usable >= bytesNeeded;
}

namespace
{
void LogBundleStillInUse(core::string_ref bundleName, core::string_ref hash)
{
    WarningStringMsg("AssetBundle '%s' with hash '%s' is still in use. ", core::string(bundleName).c_str(),
                     core::string(hash).c_str());
}

bool RefuseCacheName(core::string_ref bundleName)
{
    ErrorStringMsg("Invalid bundle name '%s': it would leave the cache", core::string(bundleName).c_str());
    return false;
}
} // namespace

bool Cache::ClearCachedVersion(core::string_ref bundleName, const Hash128& hash)
{
    if (m_ReadOnly)
        return true;
    const core::string relative = URLToCachePath(core::string_ref(), bundleName, hash);
    if (relative.empty())
        return false;
    const core::string folder = AppendPathName(m_Path, relative);
    Mutex::AutoLock lock(m_Mutex);
    if (!IsDirectoryCreated(folder))
        return true;
    if (IsFileOrDirectoryInUse(folder))
    {
        LogBundleStillInUse(bundleName, Hash128ToString(hash, kMemTempAlloc));
        return false;
    }
    RemoveCacheFile(folder);
    DeleteCacheEntry(folder, m_Path);
    const core::string_ref nameFolder = DeleteLastPathNameComponent(folder);
    dynamic_block_array<FileEntryInfo, 32> versions(kMemTempAlloc);
    GetFileSystem().Enumerate(nameFolder, &versions, false, kEnumerateSkipFiles);
    if (versions.size() == 0)
        DeleteCacheEntry(nameFolder, m_Path);
    return true;
}

bool Cache::ClearCachedVersions(core::string_ref bundleName, const Hash128& hash, bool keepInputVersion)
{
    if (m_ReadOnly)
        return true;
    const core::string_ref name = DeletePathNameExtension(bundleName);
    if (!IsSafeCacheName(bundleName) || !IsSafeCacheName(name))
        return RefuseCacheName(bundleName);
    const core::string nameFolder = AppendPathName(m_Path, name);
    Mutex::AutoLock lock(m_Mutex);
    dynamic_block_array<FileEntryInfo, 32> versions(kMemTempAlloc);
    GetFileSystem().Enumerate(nameFolder, &versions, false, kEnumerateSkipFiles);
    bool kept = false;
    for (size_t i = 0; i < versions.size(); ++i)
    {
        const core::string version(versions[i].path, kMemTempAlloc);
        const core::string_ref versionName = GetLastPathNameComponent(version);
        if (keepInputVersion && StringToHash128(versionName) == hash)
        {
            kept = true;
            continue;
        }
        if (IsFileOrDirectoryInUse(version))
        {
            LogBundleStillInUse(bundleName, versionName);
            return false;
        }
        RemoveCacheFile(version);
        DeleteCacheEntry(version, m_Path);
    }
    if (!kept && IsDirectoryCreated(nameFolder))
        DeleteCacheEntry(nameFolder, m_Path);
    return true;
}

void Cache::AddCacheDirectoryToCachedFiles()
{
    dynamic_block_array<FileEntryInfo, 32> contents(kMemTempAlloc);
    GetFileSystem().Enumerate(m_Path, &contents, false,
                              FileEnumerationFlag(kEnumerateSkipHiddenFiles | kEnumerateSkipDirectories));
    for (size_t i = 0; i < contents.size(); ++i)
    {
        const core::string manifest(contents[i].path, kMemTempAlloc);
        if (contents[i].m_isSymLink || GetPathNameExtension(manifest) != core::string_ref("manifest"))
            continue;
        core::string text(kMemTempAlloc);
        if (!ReadStringFromFile(text, manifest) || text.empty())
            continue;
        const core::string hash = ReadAssetBundleFileHash(text);
        if (hash.empty())
            continue;
        const core::string bundle(DeletePathNameExtension(manifest), kMemTempAlloc);
        if (!IsFileCreated(bundle))
            continue;
        const core::string relative = URLToCachePath(bundle, core::string_ref(), StringToHash128(hash));
        if (!relative.empty())
            AddToCache(AppendPathName(m_Path, relative), GetFileLength(bundle));
    }
}
