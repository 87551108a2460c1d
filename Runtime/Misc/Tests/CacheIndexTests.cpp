// The index read of a cache with its expiry, the use order, clearing whole and by age, making room
// and the expiration delay.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Misc/Cache.h"
#include "Runtime/Misc/Tests/CacheTestSupport.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
using CacheIndexTest = CacheTest;

std::vector<std::string> IndexedFolders(const Cache& cache)
{
    std::vector<std::string> folders;
    for (const Cache::CachedFile& file : cache.GetCachedFiles())
        folders.push_back(CacheTestText(file.path));
    return folders;
}
} // namespace

TEST_F(CacheIndexTest, TheIndexReadDeletesExactlyTheExpiredEntries)
{
    const std::string root = temp.Path("cache");
    // The boundary is one second wide: when the clock turns while the index is read, read again.
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        std::filesystem::remove_all(root);
        const int64_t now = CacheTestNow();
        const int64_t limit = now - kMaxCacheExpirationDelay;
        const std::string never = WriteEntry(root, "never", CacheTestHash(1), 0);
        const std::string noInfo = WriteEntry(root, "noinfo", CacheTestHash(2), 0, 10, false);
        const std::string exact = WriteEntry(root, "exact", CacheTestHash(3), limit);
        const std::string older = WriteEntry(root, "older", CacheTestHash(4), limit - 1);
        const std::string recent = WriteEntry(root, "recent", CacheTestHash(5), now);
        Cache& cache = MakeCache(root);
        if (CacheTestNow() != now)
            continue;
        EXPECT_TRUE(RawExists(never));
        EXPECT_TRUE(RawExists(noInfo));
        EXPECT_TRUE(RawExists(exact));
        EXPECT_FALSE(RawExists(older));
        EXPECT_EQ(IndexedFolders(cache), (std::vector<std::string>{never, noInfo, exact, recent}));
        return;
    }
    FAIL() << "the clock kept turning";
}

TEST_F(CacheIndexTest, EveryFolderHoldingFilesIsOneEntryInUseOrder)
{
    const std::string root = temp.Path("cache");
    const std::string b = WriteEntry(root, "b", CacheTestHash(1), Stamp(300), 5);
    const std::string a = WriteEntry(root, "a", CacheTestHash(1), Stamp(300), 7);
    const std::string c = WriteEntry(root, "c", CacheTestHash(1), Stamp(200), 11);
    std::filesystem::create_directories(root + "/nested/deeper/folder");
    WriteRawFile(root + "/nested/deeper/folder/file", "123");
    WriteRawFile(root + "/loose", "top-level files are no entries");
    Cache& cache = MakeCache(root);

    EXPECT_EQ(IndexedFolders(cache), (std::vector<std::string>{root + "/nested/deeper/folder", c, a, b}));
    const uint64_t infos = ReadRawFile(a + "/__info").size() * 3;
    EXPECT_EQ(cache.GetCachingDiskSpaceUsed(), 5 + 7 + 11 + 3 + infos);
    const std::string info = ReadRawFile(root + "/__info");
    EXPECT_NE(info.find("\n1\n0\n"), std::string::npos) << info;

    cache.UpdateTimestamp(TestPath(c), Stamp(400));
    cache.UpdateTimestamp(TestPath(root + "/missing"), 1);
    EXPECT_EQ(IndexedFolders(cache), (std::vector<std::string>{root + "/nested/deeper/folder", a, b, c}));
}

TEST_F(CacheIndexTest, ClearingTheWholeCacheWaitsForNoLoadedBundle)
{
    const std::string root = temp.Path("cache");
    const std::string entry = WriteEntry(root, "b", CacheTestHash(1), Stamp(100));
    Cache& cache = MakeCache(root);
    cache.AddLoadedAssetBundle(TestPath(entry));
    EXPECT_FALSE(cache.ClearCache());
    EXPECT_TRUE(RawExists(entry + "/__data"));
    EXPECT_EQ(cache.GetCachedFiles().size(), 1u);

    EXPECT_TRUE(cache.RemoveloadedAssetBundle(TestPath(entry)));
    EXPECT_FALSE(cache.RemoveloadedAssetBundle(TestPath(entry)));
    EXPECT_TRUE(cache.ClearCache());
    EXPECT_TRUE(std::filesystem::is_directory(root));
    EXPECT_TRUE(std::filesystem::is_empty(root));
    EXPECT_EQ(cache.GetCachingDiskSpaceUsed(), 0u);
    EXPECT_TRUE(cache.GetCachedFiles().empty());
}

TEST_F(CacheIndexTest, ClearingByAgeDeletesTheOldEntriesThatCanGo)
{
    const std::string root = temp.Path("cache");
    const int64_t now = CacheTestNow();
    const std::string zero = WriteEntry(root, "zero", CacheTestHash(1), 0);
    const std::string loaded = WriteEntry(root, "loaded", CacheTestHash(1), now - 100);
    const std::string old = WriteEntry(root, "old", CacheTestHash(1), now - 50);
    const std::string future = WriteEntry(root, "future", CacheTestHash(1), now + 1000);
    Cache& cache = MakeCache(root);
    cache.AddLoadedAssetBundle(TestPath(loaded));

    EXPECT_TRUE(cache.ClearCache(60));
    EXPECT_EQ(IndexedFolders(cache), (std::vector<std::string>{loaded, old, future}));
    EXPECT_TRUE(cache.ClearCache(0));
    EXPECT_EQ(IndexedFolders(cache), (std::vector<std::string>{loaded, future}));
    EXPECT_FALSE(RawExists(zero));
    EXPECT_FALSE(RawExists(old));
    EXPECT_TRUE(RawExists(loaded));
    EXPECT_EQ(cache.GetCachingDiskSpaceUsed(), 2 * (10 + ReadRawFile(loaded + "/__info").size()));
}

TEST_F(CacheIndexTest, MakingRoomDeletesTheLeastRecentlyUsedFirst)
{
    const std::string root = temp.Path("cache");
    const std::string oldest = WriteEntry(root, "a", CacheTestHash(1), Stamp(100), 100);
    const std::string loaded = WriteEntry(root, "b", CacheTestHash(1), Stamp(200), 100);
    const std::string middle = WriteEntry(root, "c", CacheTestHash(1), Stamp(300), 100);
    const std::string newest = WriteEntry(root, "d", CacheTestHash(1), Stamp(400), 100);
    Cache& cache = MakeCache(root);
    const int64_t used = int64_t(cache.GetCachingDiskSpaceUsed());
    const int64_t entry = used / 4;
    cache.AddLoadedAssetBundle(TestPath(loaded));

    cache.SetMaximumDiskSpaceAvailable(used - 1);
    EXPECT_EQ(cache.GetCachingDiskSpaceFreeAndUsable(), 0) << "used above the maximum";
    EXPECT_TRUE(cache.FreeSpace(0));
    EXPECT_EQ(cache.GetCachedFiles().size(), 4u);

    cache.SetMaximumDiskSpaceAvailable(used + 10);
    EXPECT_TRUE(cache.FreeSpace(uint64_t(entry + 10)));
    EXPECT_EQ(IndexedFolders(cache), (std::vector<std::string>{loaded, middle, newest}));
    EXPECT_TRUE(cache.FreeSpace(uint64_t(2 * entry + 10)));
    EXPECT_EQ(IndexedFolders(cache), (std::vector<std::string>{loaded, newest}));
    EXPECT_FALSE(cache.FreeSpace(uint64_t(10 * entry)));
    EXPECT_EQ(IndexedFolders(cache), (std::vector<std::string>{loaded}));
    EXPECT_FALSE(RawExists(oldest));
    EXPECT_TRUE(RawExists(loaded));
}

TEST_F(CacheIndexTest, TheExpirationDelayIsClampedWithAnError)
{
    const std::string root = temp.Path("cache");
    std::filesystem::create_directories(root);
    Cache& cache = MakeCache(root);
    cache.SetExpirationDelay(5);
    EXPECT_EQ(cache.GetExpirationDelay(), 5);
    EXPECT_LE(cache.GetExpirationTime(), CacheTestNow() + 5);
    {
        LogCapture log;
        log.Expect(LogType_Error, "Cache expiration may not be higher then 12960000");
        cache.SetExpirationDelay(kMaxCacheExpirationDelay + 1);
    }
    EXPECT_EQ(cache.GetExpirationDelay(), kMaxCacheExpirationDelay);
    EXPECT_EQ(std::to_string(cache.GetExpirationTime()) + "\n", ReadRawFile(root + "/__info").substr(0, 11));
}
