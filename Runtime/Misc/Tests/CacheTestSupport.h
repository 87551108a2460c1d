#pragma once
// Shared by the bundle cache tests: a temporary cache root with the host's library folder (and
// HOME) pointed into it, entries written straight to disk, caches made and released, and waiting for
// an index read to finish.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PlatformDependent/iPhonePlayer/HostCalloutSetters.h"
#include "PlatformDependent/iPhonePlayer/HostFolders.h"
#include "Runtime/Misc/Cache.h"
#include "Runtime/Misc/CachePaths.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

inline Hash128 CacheTestHash(uint8_t seed)
{
    Hash128 hash;
    for (int i = 0; i < 16; ++i)
        hash.bytes[i] = uint8_t(seed + i);
    return hash;
}

inline std::string CacheTestHex(const Hash128& hash)
{
    char text[kHash128StringSize];
    Hash128ToString(hash, text);
    return text;
}

inline std::string CacheTestText(const core::string& text)
{
    return std::string(text.c_str(), text.size());
}

inline int64_t CacheTestNow()
{
    return GenerateCacheTimeStamp();
}

// The host's backup call-out as the cache tests install it: it records what the host was told.
inline std::mutex g_CacheTestNoBackupMutex;
inline std::map<std::string, int> g_CacheTestNoBackupFlags;

inline int RecordNoBackupFlag(const char* path, int set)
{
    std::lock_guard<std::mutex> lock(g_CacheTestNoBackupMutex);
    g_CacheTestNoBackupFlags[path] = set != 0 ? 1 : 0;
    return 1;
}

// What the host was last told for the path: 1 excluded, 0 readmitted, -1 never told.
inline int RecordedNoBackupFlag(const char* path)
{
    std::lock_guard<std::mutex> lock(g_CacheTestNoBackupMutex);
    const auto found = g_CacheTestNoBackupFlags.find(path);
    return found == g_CacheTestNoBackupFlags.end() ? -1 : found->second;
}

inline void ClearRecordedNoBackupFlags()
{
    std::lock_guard<std::mutex> lock(g_CacheTestNoBackupMutex);
    g_CacheTestNoBackupFlags.clear();
}

class CacheTest : public FileSystemTest
{
protected:
    CacheTest()
    {
        std::filesystem::create_directories(temp.Path("Library"));
        SetHostFolders(nullptr, temp.Path("Library").c_str(), nullptr, nullptr);
        SetOxlenUpdateNoBackupFlagBody(&RecordNoBackupFlag);
        const char* home = std::getenv("HOME");
        m_Home = home != nullptr ? home : "";
        setenv("HOME", temp.Path().c_str(), 1);
    }
    ~CacheTest() override
    {
        for (Cache* cache : m_Caches)
            cache->Release();
        SetHostFolders(nullptr, nullptr, nullptr, nullptr);
        SetOxlenUpdateNoBackupFlagBody(nullptr);
        setenv("HOME", m_Home.c_str(), 1);
    }

    // A cache of the folder with its index read finished.
    Cache& MakeCache(const std::string& folder, bool readOnly = false)
    {
        Cache* cache = OXLEN_NEW(Cache, kMemDefault)(kMemDefault);
        m_Caches.push_back(cache);
        cache->SetPath(TestPath(folder));
        cache->SetReadOnly(readOnly);
        cache->ReadCacheIndex(true);
        WaitUntilReady(*cache);
        return *cache;
    }

    static void WaitUntilReady(const Cache& cache)
    {
        while (!cache.IsReady())
            Thread::Sleep(0.001);
    }

    // An entry folder with a "__data" file of `size` bytes and, unless `info` is false, an entry
    // info file stamped `timeStamp`; the cache folder gets its "__info" marker as the engine's own
    // caches have it.
    static std::string WriteEntry(const std::string& cacheFolder, const std::string& name, const Hash128& hash,
                                  int64_t timeStamp, size_t size = 10, bool info = true)
    {
        const std::string folder = cacheFolder + "/" + name + "/" + CacheTestHex(hash);
        std::filesystem::create_directories(folder);
        if (!RawExists(cacheFolder + "/__info"))
            WriteRawFile(cacheFolder + "/__info", "2147483647\n1\n0\n");
        WriteRawFile(folder + "/__data", std::string(size, 'd'));
        if (info)
            WriteRawFile(folder + "/__info", "-1\n" + std::to_string(timeStamp) + "\n1\n__data\n");
        return folder;
    }

    // A folder of files that no cache operation may touch.
    void WriteCanaries(const std::string& folder)
    {
        std::filesystem::create_directories(folder + "/sub");
        WriteRawFile(folder + "/canary", "keep");
        WriteRawFile(folder + "/sub/canary", "keep");
    }
    static void ExpectCanaries(const std::string& folder)
    {
        EXPECT_EQ(ReadRawFile(folder + "/canary"), "keep") << folder;
        EXPECT_EQ(ReadRawFile(folder + "/sub/canary"), "keep") << folder;
    }

    // A time stamp of the recent past that no index read finds expired; later for a larger n.
    int64_t Stamp(int64_t n) const { return m_StampBase + n; }

    std::string LibraryRoot() { return temp.Path("Library/OxlenCache"); }

private:
    std::vector<Cache*> m_Caches;
    std::string m_Home;
    int64_t m_StampBase = CacheTestNow() - 100000;
};
