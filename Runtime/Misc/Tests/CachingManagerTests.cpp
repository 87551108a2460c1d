// The caching manager's list of caches, look-ups over it, the move from the older layout and the
// temporary folders.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PlatformDependent/iPhonePlayer/HostFolders.h"
#include "Runtime/Misc/Cache.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Misc/Tests/CacheTestSupport.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
class CachingManagerTest : public CacheTest
{
protected:
    CachingManagerTest() { manager.Reset(); }
    ~CachingManagerTest() override { WaitForCaches(); }

    void WaitForCaches()
    {
        for (int i = 0; i < manager.GetCacheCount(); ++i)
            WaitUntilReady(*manager.GetCacheAt(i));
    }
    Cache& Add(const std::string& folder, bool readOnly = false)
    {
        Cache& cache = *manager.GetCacheByHandle(manager.AddCachePath(TestPath(folder), readOnly));
        WaitUntilReady(cache);
        return cache;
    }
    std::vector<int32_t> Handles() const
    {
        std::vector<int32_t> handles;
        for (int i = 0; i < manager.GetCacheCount(); ++i)
            handles.push_back(manager.GetCacheAt(i)->GetHandle());
        return handles;
    }

    CachingManager manager;
};
} // namespace

TEST_F(CachingManagerTest, ResetLeavesTheSharedDefaultCacheCurrent)
{
    WaitForCaches();
    ASSERT_EQ(manager.GetCacheCount(), 1);
    Cache* defaultCache = manager.GetDefaultCache();
    EXPECT_EQ(manager.GetCurrentCache(), defaultCache);
    EXPECT_EQ(CacheTestText(defaultCache->GetPath()), LibraryRoot() + "/Shared");
    EXPECT_TRUE(manager.GetIsReady());
    EXPECT_TRUE(manager.GetCompressionEnabled());

    const int32_t first = defaultCache->GetHandle();
    manager.SetCompressionEnabled(false);
    Add(temp.Path("extra"));
    manager.Reset();
    EXPECT_EQ(manager.GetCacheCount(), 1);
    EXPECT_GT(manager.GetDefaultCache()->GetHandle(), first + 1) << "handles are never reused";
    EXPECT_TRUE(manager.GetCompressionEnabled());
}

TEST_F(CachingManagerTest, TheDefaultCacheStaysAndRemovingTheCurrentFallsBackToIt)
{
    Cache& extra = Add(temp.Path("extra"));
    manager.SetCurrentCache(&extra);
    {
        LogCapture log;
        log.Expect(LogType_Warning, "Cannot remove the default cache.");
        EXPECT_FALSE(manager.RemoveCacheAt(0));
    }
    EXPECT_EQ(manager.GetCacheCount(), 2);
    EXPECT_FALSE(manager.RemoveCacheAt(2));
    EXPECT_TRUE(manager.RemoveCacheAt(1));
    EXPECT_EQ(manager.GetCurrentCache(), manager.GetDefaultCache());
    EXPECT_EQ(manager.GetCacheCount(), 1);
}

TEST_F(CachingManagerTest, CachesMoveBeforeAndAfterOthersInTheList)
{
    const int32_t d = manager.GetDefaultCache()->GetHandle();
    Cache& a = Add(temp.Path("a"));
    Cache& b = Add(temp.Path("b"));
    Cache outsider(kMemDefault);
    const int32_t ha = a.GetHandle();
    const int32_t hb = b.GetHandle();
    const struct
    {
        const char* name;
        bool before;
        Cache* cache;
        Cache* reference;
        std::vector<int32_t> order;
    } cases[] = {
        {"b before the default", true, &b, manager.GetDefaultCache(), {hb, d, ha}},
        {"b before itself", true, &b, &b, {hb, d, ha}},
        {"an outsider", true, &outsider, &a, {hb, d, ha}},
        {"before an outsider", true, &a, &outsider, {hb, d, ha}},
        {"b after a", false, &b, &a, {d, ha, hb}},
        {"the default after b", false, manager.GetDefaultCache(), &b, {ha, hb, d}},
        {"a after itself", false, &a, &a, {ha, hb, d}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.before)
            manager.MoveCacheBefore(c.cache, c.reference);
        else
            manager.MoveCacheAfter(c.cache, c.reference);
        EXPECT_EQ(Handles(), c.order);
    }
    EXPECT_EQ(manager.GetCacheIndexByHandle(d), 2);
    EXPECT_EQ(manager.GetCacheIndexByHandle(outsider.GetHandle()), -1);
    EXPECT_EQ(manager.GetCacheByHandle(outsider.GetHandle()), nullptr);
}

TEST_F(CachingManagerTest, CachesAreFoundByFolderIgnoringCaseAndBackslashes)
{
    Cache& cache = Add(temp.Path("Some/Folder"));
    std::string path = temp.Path("SOME\\folder");
    EXPECT_EQ(manager.GetCacheByPath(TestPath(path)), &cache);
    EXPECT_EQ(manager.GetCacheByPath(TestPath(temp.Path("Some/Other"))), nullptr);
    EXPECT_EQ(manager.GetCacheByPath(TestPath(LibraryRoot() + "/shared")), manager.GetDefaultCache());
}

TEST_F(CachingManagerTest, OperationsOverAllCachesStopAtTheFirstFailure)
{
    const std::string first = WriteEntry(temp.Path("first"), "b", CacheTestHash(1), Stamp(100));
    const std::string second = WriteEntry(temp.Path("second"), "b", CacheTestHash(1), Stamp(100));
    const std::string third = WriteEntry(temp.Path("third"), "b", CacheTestHash(1), Stamp(100));
    Add(temp.Path("first"));
    Cache& loaded = Add(temp.Path("second"));
    Add(temp.Path("third"));
    loaded.AddLoadedAssetBundle(TestPath(second));

    EXPECT_FALSE(manager.ClearCache());
    EXPECT_FALSE(RawExists(first));
    EXPECT_TRUE(RawExists(second));
    EXPECT_TRUE(RawExists(third));

    manager.RemoveloadedAssetBundle(TestPath(second));
    EXPECT_TRUE(manager.ClearCache());
    EXPECT_FALSE(RawExists(third));
}

TEST_F(CachingManagerTest, LookUpsAskTheCachesInListOrder)
{
    WaitForCaches();
    const Hash128 hash = CacheTestHash(1);
    WriteEntry(temp.Path("first"), "b", hash, Stamp(100));
    WriteEntry(temp.Path("second"), "b", hash, Stamp(100));
    WriteEntry(temp.Path("second"), "b", CacheTestHash(2), Stamp(100));
    Cache& first = Add(temp.Path("first"));
    Cache& second = Add(temp.Path("second"));
    const struct
    {
        const char* url;
        const char* name;
        Hash128 hash;
        Cache* cache;
    } cases[] = {
        {"", "b", hash, &first},
        {"https://host/dir/b.bundle?v=1", "", hash, &first},
        {"", "b", CacheTestHash(2), &second},
        {"", "b", CacheTestHash(3), nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.url);
        Cache* cache = nullptr;
        core::string folder;
        dynamic_array<core::string> names(kMemTempAlloc);
        EXPECT_EQ(manager.IsCached(c.url, c.name, c.hash, &cache, folder, names), c.cache != nullptr);
        EXPECT_EQ(cache, c.cache);
    }
    EXPECT_EQ(manager.GetCachedVersions("b"), (std::set<Hash128>{hash, CacheTestHash(2)}));
    EXPECT_TRUE(manager.ClearCachedVersions("b", hash, true));
    EXPECT_EQ(manager.GetCachedVersions("b"), (std::set<Hash128>{hash}));
    EXPECT_TRUE(manager.ClearCachedVersion("b", hash));
    EXPECT_TRUE(manager.GetCachedVersions("b").empty());
}

TEST_F(CachingManagerTest, EntriesOfTheOlderLayoutMoveOnAURLLookUp)
{
    WaitForCaches();
    const Hash128 hash = CacheTestHash(7);
    const std::string url = "https://host/dir/props.bundle?v=2";
    const std::string defaultRoot = CacheTestText(manager.GetDefaultCache()->GetPath());
    const std::string old = defaultRoot + "/" + CacheTestText(Cache::URLToPath(TestPath(url), hash));
    std::filesystem::create_directories(old);
    WriteRawFile(old + "/__data", "data");
    WriteRawFile(old + "/__info", "-1\n100\n1\n__data\n");
    Cache& current = Add(temp.Path("current"));
    manager.SetCurrentCache(&current);

    EXPECT_FALSE(manager.IsCached("", "props", hash)) << "no URL, no older layout";
    EXPECT_TRUE(RawExists(old));
    Cache* cache = nullptr;
    core::string folder;
    dynamic_array<core::string> names(kMemTempAlloc);
    EXPECT_TRUE(manager.IsCached(TestPath(url), "", hash, &cache, folder, names));
    EXPECT_EQ(cache, &current);
    const std::string moved = temp.Path("current/props/" + CacheTestHex(hash));
    EXPECT_EQ(CacheTestText(folder), moved);
    EXPECT_EQ(ReadRawFile(moved + "/__data"), "data");
    EXPECT_FALSE(RawExists(old));
    EXPECT_TRUE(manager.IsCached("", "props", hash));
}

TEST_F(CachingManagerTest, MarkingUsedRewritesTheEntryAndItsPlaceInTheUseOrder)
{
    WaitForCaches();
    const std::string root = temp.Path("cache");
    const std::string a = WriteEntry(root, "a", CacheTestHash(1), Stamp(100));
    const std::string b = WriteEntry(root, "b", CacheTestHash(1), Stamp(200));
    Cache& cache = Add(root);
    EXPECT_FALSE(manager.MarkAsUsed("", "c", CacheTestHash(1)));
    EXPECT_FALSE(RawExists(root + "/c"));

    const int64_t before = CacheTestNow();
    EXPECT_TRUE(manager.MarkAsUsed("", "a", CacheTestHash(1)));
    const Cache::CachedFiles files = cache.GetCachedFiles();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(CacheTestText(files.rbegin()->path), a);
    EXPECT_GE(files.rbegin()->timeStamp, before);
    int64_t stamp = 0;
    dynamic_array<core::string> names(kMemTempAlloc);
    EXPECT_TRUE(cache.ReadInfoFileForCachedFile(TestPath(a), &stamp, &names));
    EXPECT_EQ(stamp, files.rbegin()->timeStamp);
    EXPECT_EQ(names.size(), 1u);
}

TEST_F(CachingManagerTest, TheNoBackupFlagGoesToEveryFileOfTheEntry)
{
    WaitForCaches();
    ClearRecordedNoBackupFlags();
    const std::string root = CacheTestText(manager.GetDefaultCache()->GetPath());
    const std::string entry = WriteEntry(root, "b", CacheTestHash(1), Stamp(100));
    WriteRawFile(entry + "/__info", "-1\n100\n2\n__data\nmore\n");
    manager.SetNoBackupFlag("", "b", CacheTestHash(1), true);
    EXPECT_EQ(RecordedNoBackupFlag((entry + "/__data").c_str()), 1);
    EXPECT_EQ(RecordedNoBackupFlag((entry + "/more").c_str()), 1);
    manager.SetNoBackupFlag("", "b", CacheTestHash(1), false);
    EXPECT_EQ(RecordedNoBackupFlag((entry + "/__data").c_str()), 0);
    manager.SetNoBackupFlag("", "missing", CacheTestHash(1), true);
    EXPECT_EQ(RecordedNoBackupFlag((root + "/missing/" + CacheTestHex(CacheTestHash(1)) + "/__data").c_str()), -1);
}

TEST_F(CachingManagerTest, TemporaryFoldersNeedTheHostsLibraryFolder)
{
    const std::string first = CacheTestText(manager.GetTempFolder());
    const std::string second = CacheTestText(manager.GetTempFolder());
    EXPECT_EQ(first.rfind(LibraryRoot() + "/Temp/", 0), 0u) << first;
    EXPECT_NE(first, second);
    EXPECT_TRUE(std::filesystem::is_directory(first));

    SetHostFolders(nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(GetCachingManagerPath("", false).empty());
    LogCapture log;
    log.Expect(LogType_Error, "Failed to get Caching Temp directory!");
    EXPECT_TRUE(manager.GetTempFolder().empty());
}
