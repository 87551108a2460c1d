// Deletions by the caches never reach outside their folders: symbolic links, names that climb out
// and folders of foreign files leave every canary file where it was.
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Misc/Cache.h"
#include "Runtime/Misc/CachePaths.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Misc/Tests/CacheTestSupport.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
using CacheSandboxTest = CacheTest;
}

TEST_F(CacheSandboxTest, DeletionsStayStrictlyInsideTheirFolder)
{
    const std::string root = temp.Path("cache");
    WriteCanaries(temp.Path("outside"));
    std::filesystem::create_directories(root + "/inside/x");
    const struct
    {
        std::string target;
        bool deleted;
    } cases[] = {
        {root + "/inside/x", true},
        {root + "/missing", true},
        {root, false},
        {root + "/", false},
        {root + "/inside/../..", false},
        {root + "/../outside", false},
        {temp.Path("outside"), false},
        {"/", false},
        {"", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.target);
        LogCapture log;
        if (!c.deleted)
            log.Expect(LogType_Error, "Refusing to delete");
        EXPECT_EQ(DeleteCacheEntry(TestPath(c.target), TestPath(root)), c.deleted);
    }
    EXPECT_FALSE(RawExists(root + "/inside/x"));
    EXPECT_TRUE(RawExists(root));
    ExpectCanaries(temp.Path("outside"));
}

TEST_F(CacheSandboxTest, SymbolicLinksAreRemovedAsLinksAndNeverFollowed)
{
    const std::string root = temp.Path("cache");
    const std::string canaries = temp.Path("canaries");
    WriteCanaries(canaries);
    const std::string entry = WriteEntry(root, "b", CacheTestHash(1), 0);
    // A link in place of a name folder, of a version folder and of an entry's file.
    std::filesystem::create_directory_symlink(canaries, root + "/linked");
    std::filesystem::create_directories(root + "/v");
    std::filesystem::create_directory_symlink(canaries, root + "/v/" + CacheTestHex(CacheTestHash(2)));
    std::filesystem::create_symlink(canaries + "/canary", entry + "/linkedfile");

    Cache& cache = MakeCache(root);
    EXPECT_EQ(cache.GetCachedFiles().size(), 1u) << "links are no entries";
    EXPECT_EQ(cache.GetCachingDiskSpaceUsed(), 10 + ReadRawFile(entry + "/__info").size());
    {
        LogCapture log;
        log.Expect(LogType_Error, "Refusing to delete");
        EXPECT_TRUE(cache.ClearCachedVersions("linked", Hash128(), false));
    }
    EXPECT_FALSE(RawExists(root + "/linked"));
    EXPECT_TRUE(cache.ClearCachedVersion("v", CacheTestHash(2)));
    EXPECT_FALSE(RawExists(root + "/v"));
    // An indexed entry replaced by a link after the index read.
    const std::string swapped = WriteEntry(root, "swapped", CacheTestHash(3), Stamp(1));
    cache.AddToCache(TestPath(swapped), 10);
    std::filesystem::remove_all(swapped);
    std::filesystem::create_directory_symlink(canaries, swapped);
    cache.SetMaximumDiskSpaceAvailable(int64_t(cache.GetCachingDiskSpaceUsed()));
    EXPECT_TRUE(cache.FreeSpace(cache.GetCachingDiskSpaceUsed()));
    EXPECT_FALSE(RawExists(swapped));
    EXPECT_TRUE(cache.GetCachedFiles().empty());
    std::filesystem::create_directory_symlink(canaries, root + "/again");
    EXPECT_TRUE(cache.ClearCache(0));
    EXPECT_TRUE(cache.ClearCache());
    EXPECT_TRUE(std::filesystem::is_empty(root));
    ExpectCanaries(canaries);
}

TEST_F(CacheSandboxTest, NamesThatClimbOutOfTheCacheAreRefused)
{
    const std::string root = temp.Path("a/cache");
    WriteCanaries(temp.Path("x"));
    WriteEntry(root, "b", CacheTestHash(1), Stamp(100));
    Cache& cache = MakeCache(root);
    for (const char* name : {"../../x", "/", "..", "b/../../../x", "mem:/x"})
    {
        SCOPED_TRACE(name);
        LogCapture log;
        log.Expect(LogType_Error, "would leave the cache");
        EXPECT_FALSE(cache.ClearCachedVersion(name, Hash128()));
        EXPECT_FALSE(cache.ClearCachedVersions(name, Hash128(), false));
        std::set<Hash128> versions;
        cache.GetCachedVersions(name, versions);
        EXPECT_TRUE(versions.empty());
        core::string folder;
        dynamic_array<core::string> names(kMemTempAlloc);
        EXPECT_FALSE(cache.IsCached(name, folder, names));
        EXPECT_TRUE(cache.GetFullCacheFolder(name, true).empty());
    }
    {
        // A name that is all extension would make the cache folder itself the name's folder.
        LogCapture log;
        log.Expect(LogType_Error, "would leave the cache");
        EXPECT_FALSE(cache.ClearCachedVersions(".bundle", Hash128(), false));
    }
    ExpectCanaries(temp.Path("x"));
    EXPECT_TRUE(RawExists(root + "/b"));

    WriteCanaries(temp.Path("a/outside"));
    std::filesystem::create_directories(root + "/old");
    {
        LogCapture log;
        log.Expect(LogType_Error, "Refusing to delete");
        EXPECT_FALSE(MigrateCacheFiles(TestPath(root + "/old"), TestPath(root + "/../outside"), TestPath(root)));
    }
    {
        LogCapture log;
        log.Expect(LogType_Error, "it is not inside the cache folder");
        EXPECT_FALSE(MigrateCacheFiles(TestPath(root + "/old"), TestPath(root + "/../elsewhere"), TestPath(root)));
    }
    ExpectCanaries(temp.Path("a/outside"));
    EXPECT_TRUE(RawExists(root + "/old"));
}

TEST_F(CacheSandboxTest, OnlyTheCachesOwnFoldersAreCleared)
{
    const std::string foreign = temp.Path("foreign");
    WriteCanaries(foreign);
    const std::string fakeInfo = temp.Path("fake");
    WriteCanaries(fakeInfo);
    WriteRawFile(fakeInfo + "/__info", "not a cache\n");
    const std::string empty = temp.Path("empty");
    std::filesystem::create_directories(empty);
    CachingManager manager;
    manager.Reset();
    manager.AddCachePath(TestPath(empty), false);
    for (const std::string& folder : {foreign, fakeInfo})
    {
        SCOPED_TRACE(folder);
        manager.AddCachePath(TestPath(folder), false);
        LogCapture log;
        log.Expect(LogType_Error, "Refusing to clear '" + folder + "': it is not a cache folder");
        for (int i = 0; i < manager.GetCacheCount(); ++i)
            CacheTest::WaitUntilReady(*manager.GetCacheAt(i));
        EXPECT_FALSE(manager.ClearCache());
        EXPECT_TRUE(manager.RemoveCacheAt(manager.GetCacheCount() - 1));
    }
    ExpectCanaries(foreign);
    ExpectCanaries(fakeInfo);
    EXPECT_TRUE(manager.ClearCache()) << "an empty folder and the default cache";

    // A folder the cache writes into gets the cache's marker.
    const int32_t fresh = manager.AddCachePath(TestPath(temp.Path("fresh")), false);
    Cache& cache = *manager.GetCacheByHandle(fresh);
    CacheTest::WaitUntilReady(cache);
    EXPECT_FALSE(cache.GetFullCacheFolder("b/0123", true).empty());
    WriteRawFile(temp.Path("fresh/b/0123/__data"), "data");
    EXPECT_TRUE(cache.ClearCache());
    EXPECT_FALSE(RawExists(temp.Path("fresh/b")));
}

TEST_F(CacheSandboxTest, FileNamesThatLeaveTheirEntryAreIgnored)
{
    ClearRecordedNoBackupFlags();
    WriteCanaries(temp.Path("canaries"));
    CachingManager manager;
    manager.Reset();
    CacheTest::WaitUntilReady(*manager.GetDefaultCache());
    const std::string root = CacheTestText(manager.GetDefaultCache()->GetPath());
    const std::string entry = WriteEntry(root, "b", CacheTestHash(1), Stamp(100));
    WriteRawFile(entry + "/__info", "-1\n100\n3\n../../../canaries/canary\n/etc/passwd\n__data\n");
    manager.SetNoBackupFlag("", "b", CacheTestHash(1), true);
    EXPECT_EQ(RecordedNoBackupFlag((entry + "/__data").c_str()), 1);
    EXPECT_EQ(RecordedNoBackupFlag((entry + "/../../../canaries/canary").c_str()), -1);
    EXPECT_EQ(RecordedNoBackupFlag("/etc/passwd"), -1);
    EXPECT_TRUE(manager.MarkAsUsed("", "b", CacheTestHash(1)));
    EXPECT_EQ(ReadRawFile(entry + "/__info").find("canaries"), std::string::npos);
    ExpectCanaries(temp.Path("canaries"));
}

TEST_F(CacheSandboxTest, TheTemporaryFolderKeepsDownloadsInProgressAndItsLinksTargets)
{
    const std::string tempRoot = LibraryRoot() + "/Temp";
    WriteCanaries(temp.Path("canaries"));
    std::filesystem::create_directories(tempRoot + "/busy");
    std::filesystem::create_directories(tempRoot + "/idle");
    WriteRawFile(tempRoot + "/busy/__lock", "");
    WriteRawFile(tempRoot + "/idle/__lock", "");
    WriteRawFile(tempRoot + "/file", "x");
    std::filesystem::create_directory_symlink(temp.Path("canaries"), tempRoot + "/link");
    FileSystemEntry lock(TestPath(tempRoot + "/busy/__lock"));
    ASSERT_TRUE(lock.Lock(kExclusive));

    CachingManager manager;
    manager.Reset();
    EXPECT_TRUE(lock.Lock(kNoLock));
    EXPECT_TRUE(RawExists(tempRoot + "/busy/__lock"));
    EXPECT_FALSE(RawExists(tempRoot + "/idle"));
    EXPECT_FALSE(RawExists(tempRoot + "/file"));
    EXPECT_FALSE(RawExists(tempRoot + "/link"));
    ExpectCanaries(temp.Path("canaries"));
}
