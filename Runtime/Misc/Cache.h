#pragma once
// One bundle cache folder: one sub-folder per bundle name, in it one sub-folder per version (the
// bundle's hash in hexadecimal) holding the bundle's files and an "__info" file with its last use.
// Beside the folders the cache keeps an index of its entries ordered by last use, built by the
// "ReadCacheIndex" thread when the cache is added; it drives expiry, making room and clearing.
//
// Shared between the main thread, the loading thread and the index thread: the mutex guards the
// index, the bytes used and the loaded-bundle set; entry "__info" files are read under the
// info-file lock held shared and written under it held exclusively. A holder of a Cache* across an
// operation takes a reference (AddRef/Release).
#include <atomic>
#include <cstdint>
#include <set>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/StringRef.h"
#include "Runtime/Core/ThreadSharedObject.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystemTypes.h"

struct Hash128;

inline constexpr char kCacheInfoFileName[] = "__info";
// The longest expiration delay: 150 days, in seconds.
inline constexpr int32_t kMaxCacheExpirationDelay = 12960000;
inline constexpr int64_t kCacheUnlimitedDiskSpace = 9223372036854775807LL;

class Cache : public ThreadSharedObject<Cache>
{
public:
    // One indexed entry: its folder, the bytes of its files and its last use (0: no readable info).
    struct CachedFile
    {
        core::string path;
        VFS::FileSize size;
        int64_t timeStamp;
    };
    struct OlderFirst
    {
        bool operator()(const CachedFile& a, const CachedFile& b) const { return a.timeStamp < b.timeStamp; }
    };
    // Equal time stamps keep their insertion order: a new one goes after the others.
    using CachedFiles = std::multiset<CachedFile, OlderFirst>;

    explicit Cache(MemLabelId label);
    ~Cache();

    int32_t GetHandle() const { return m_Handle; }
    bool IsReadOnly() const { return m_ReadOnly; }
    void SetReadOnly(bool readOnly) { m_ReadOnly = readOnly; }
    const core::string& GetPath() const { return m_Path; }
    void SetPath(core::string_ref path) { m_Path.assign(path.data(), path.size()); }
    bool IsReady() const { return m_Ready.load(); }
    int64_t GetExpirationTime() const { return m_ExpirationTime; }
    int32_t GetExpirationDelay() const { return m_ExpirationDelay; }
    void SetExpirationDelay(int32_t seconds);
    int64_t GetMaximumDiskSpaceAvailable() const { return m_MaximumDiskSpaceAvailable; }
    void SetMaximumDiskSpaceAvailable(int64_t bytes) { m_MaximumDiskSpaceAvailable = bytes; }
    uint64_t GetCachingDiskSpaceUsed() const;
    // The maximum minus the bytes used, 0 when not positive.
    int64_t GetCachingDiskSpaceFree() const;
    // The space a new entry may use: the space free under the maximum, or the volume's free space
    // when that is smaller.
    int64_t GetCachingDiskSpaceFreeAndUsable() const;
    // A copy of the index, oldest first.
    CachedFiles GetCachedFiles() const;

    // Starts building the index on the "ReadCacheIndex" thread; always true.
    bool ReadCacheIndex(bool startThread);
    // Indexes one entry folder, deleting it instead when it has expired.
    void AddToCache(core::string_ref folder, VFS::FileSize size);
    // The cache path joined with the relative path; with `create` the folder is created (empty path
    // when that fails).
    core::string GetFullCacheFolder(core::string_ref relativePath, bool create);

    // The entry folder relative to a cache path: the bundle name (or the URL's file name without
    // extension), "/", the hash's 32 hexadecimal digits. Empty for a name that would leave the cache.
    static core::string URLToCachePath(core::string_ref url, core::string_ref bundleName, const Hash128& hash);
    // The folder name of a cached URL in the older layout: 40 hexadecimal digits of a SHA-1.
    static core::string URLToPath(core::string_ref url, const Hash128& hash);
    // The asset-file hash in the text of a bundle manifest file, empty when there is none.
    static core::string ReadAssetBundleFileHash(core::string_ref text);

    bool IsCached(core::string_ref relativePath, core::string& outFolder, dynamic_array<core::string>& outFileNames);
    void GetCachedVersions(core::string_ref bundleName, std::set<Hash128>& versions);
    void UpdateTimestamp(core::string_ref folder, int64_t timeStamp);

    // Returns the bytes written, 0 on failure.
    size_t WriteInfoFileForCachedFile(core::string_ref folder, const dynamic_array<core::string>& fileNames,
                                      int64_t timeStamp);
    size_t WriteInfoFileForCachedFile(core::string_ref folder, const dynamic_array<core::string>& fileNames);
    // Names that would leave the entry folder are dropped from `fileNames`.
    bool ReadInfoFileForCachedFile(core::string_ref folder, int64_t* timeStamp, dynamic_array<core::string>* fileNames);
    void WriteInfoFileForCache(bool renewExpiration);
    static bool ReadInfoFileForCache(core::string_ref folder, int64_t& expirationTime, int64_t& oldestTimeStamp);

    // The caller holds the lock.
    void RemoveCacheFile(core::string_ref folder);
    void AddLoadedAssetBundle(core::string_ref folder);
    bool RemoveloadedAssetBundle(core::string_ref folder);

    bool ClearCache();
    bool ClearCache(int32_t ageInSeconds);
    bool ClearCachedVersion(core::string_ref bundleName, const Hash128& hash);
    bool ClearCachedVersions(core::string_ref bundleName, const Hash128& hash, bool keepInputVersion);
    bool FreeSpace(uint64_t bytesNeeded);

    // Indexes the bundles lying beside their ".manifest" files in a read-only cache folder.
    void AddCacheDirectoryToCachedFiles();

    Mutex& GetMutex() { return m_Mutex; }

private:
    static void* IndexThreadMain(void* cache);
    void BuildIndex();
    void StopIndexThread();
    bool IsLoaded(const core::string& folder) const;
    // With the lock held: deletes an indexed entry's folder unless it is missing, loaded or in use.
    bool TryDeleteEntry(const CachedFile& file);
    // Whether the folder is the cache's own: empty, missing, or holding a readable cache "__info".
    bool HoldsOwnMarker() const;

    int32_t m_Handle;
    bool m_ReadOnly;
    core::string m_Path;
    int64_t m_ExpirationTime;
    uint64_t m_BytesUsed;
    int64_t m_MaximumDiskSpaceAvailable;
    int32_t m_ExpirationDelay;
    Thread m_IndexThread;
    mutable Mutex m_Mutex;
    CachedFiles m_CachedFiles;
    std::set<core::string> m_LoadedAssetBundles;
    ReadWriteLock m_InfoFileLock;
    std::atomic<bool> m_Ready;
};
