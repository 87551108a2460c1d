// Cache folder names, look-ups, versions and the per-version clearing of a cache.
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Misc/Cache.h"
#include "Runtime/Misc/CachePaths.h"
#include "Runtime/Misc/Tests/CacheTestSupport.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

namespace
{
using CacheFoldersTest = CacheTest;
}

TEST_F(CacheFoldersTest, EntryFoldersAreTheNameAndTheHash)
{
    const Hash128 hash = CacheTestHash(0xa0);
    const std::string hex = CacheTestHex(hash);
    const struct
    {
        const char* url;
        const char* name;
        std::string expected;
    } cases[] = {
        {"dir\\sub\\Bundle.pack?v=3", "", "Bundle/" + hex},
        {"https://host/a/b.c.d?x=1.2/y", "", "b.c/" + hex},
        {"https://host/a/b", "props", "props/" + hex},
        {"", "Dir/Name.ext", "Dir/Name.ext/" + hex},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(CacheTestText(Cache::URLToCachePath(c.url, c.name, hash)), c.expected);
    }
    EXPECT_EQ(hex, "a0a1a2a3a4a5a6a7a8a9aaabacadaeaf");
}

TEST_F(CacheFoldersTest, NamesThatWouldLeaveTheCacheAreRefused)
{
    const struct
    {
        const char* url;
        const char* name;
    } cases[] = {
        {"", ""},
        {"", "../../x"},
        {"", "/"},
        {"", "/etc"},
        {"", "a/./b"},
        {"", "a//b"},
        {"https://host/..?x", ""},
        {"https://host/", ""},
        {"..\\..\\x", "..\\x"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.url) + " " + c.name);
        LogCapture log;
        log.Expect(LogType_Error, "for the cache: it is empty or would leave the cache folder");
        EXPECT_TRUE(Cache::URLToCachePath(c.url, c.name, CacheTestHash(1)).empty());
    }
}

TEST_F(CacheFoldersTest, OlderFolderNamesAreDigestsOfTheFileNameAndHash)
{
    // SHA-1 of "abc".
    EXPECT_EQ(CacheTestText(Cache::URLToPath("https://host/dir/abc?v=1", Hash128())),
              "a9993e364706816aba3e25717850c26c9cd0d89d");
    const std::string withHash = CacheTestText(Cache::URLToPath("https://host/dir/abc", CacheTestHash(3)));
    EXPECT_EQ(withHash.size(), 40u);
    EXPECT_NE(withHash, "a9993e364706816aba3e25717850c26c9cd0d89d");
}

TEST_F(CacheFoldersTest, WritableCachesLookUpTheEntryInfoFile)
{
    const std::string root = temp.Path("cache");
    const Hash128 hash = CacheTestHash(1);
    const std::string entry = WriteEntry(root, "b", hash, Stamp(100));
    const std::string notCached = WriteEntry(root, "z", hash, Stamp(100));
    WriteRawFile(notCached + "/__info", "0\n100\n1\n__data\n");
    Cache& cache = MakeCache(root);
    const struct
    {
        std::string relative;
        bool cached;
        std::string folder;
    } cases[] = {
        {"b/" + CacheTestHex(hash), true, entry},
        {"https://host/dir/b/" + CacheTestHex(hash), true, entry},
        {"z/" + CacheTestHex(hash), false, notCached},
        {"c/" + CacheTestHex(hash), false, root + "/c/" + CacheTestHex(hash)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.relative);
        core::string folder;
        dynamic_array<core::string> names(kMemTempAlloc);
        names.emplace_back("stale");
        EXPECT_EQ(cache.IsCached(TestPath(c.relative), folder, names), c.cached);
        EXPECT_EQ(CacheTestText(folder), c.folder);
        EXPECT_EQ(names.size(), c.cached ? 1u : 0u);
    }
}

TEST_F(CacheFoldersTest, VersionsAreTheFoldersUnderTheName)
{
    const std::string root = temp.Path("cache");
    WriteEntry(root, "b", CacheTestHash(1), Stamp(100));
    WriteEntry(root, "b", CacheTestHash(2), Stamp(100), 10, false);
    WriteEntry(root, "other", CacheTestHash(3), Stamp(100));
    WriteRawFile(root + "/b/file", "not a version");
    Cache& cache = MakeCache(root);
    std::set<Hash128> versions;
    cache.GetCachedVersions("b", versions);
    EXPECT_EQ(versions, (std::set<Hash128>{CacheTestHash(1), CacheTestHash(2)}));
}

TEST_F(CacheFoldersTest, ClearingOneVersionTakesTheNameFolderWithTheLast)
{
    const std::string root = temp.Path("cache");
    const std::string first = WriteEntry(root, "b", CacheTestHash(1), Stamp(100));
    const std::string second = WriteEntry(root, "b", CacheTestHash(2), Stamp(100));
    Cache& cache = MakeCache(root);
    EXPECT_EQ(cache.GetCachingDiskSpaceUsed(), 2 * (10 + ReadRawFile(first + "/__info").size()));

    EXPECT_TRUE(cache.ClearCachedVersion("b", CacheTestHash(9))) << "not cached";
    EXPECT_TRUE(cache.ClearCachedVersion("b", CacheTestHash(1)));
    EXPECT_FALSE(RawExists(first));
    EXPECT_TRUE(RawExists(root + "/b"));
    EXPECT_EQ(cache.GetCachedFiles().size(), 1u);
    EXPECT_TRUE(cache.ClearCachedVersion("b", CacheTestHash(2)));
    EXPECT_FALSE(RawExists(root + "/b"));
    EXPECT_EQ(cache.GetCachingDiskSpaceUsed(), 0u);
}

TEST_F(CacheFoldersTest, AVersionInUseIsNotCleared)
{
    const std::string root = temp.Path("cache");
    const std::string entry = WriteEntry(root, "b", CacheTestHash(1), Stamp(100));
    Cache& cache = MakeCache(root);
    FileSystemEntry data(TestPath(entry + "/__data"));
    ASSERT_TRUE(data.Lock(kExclusive));
    {
        LogCapture log;
        log.Expect(LogType_Warning,
                   "AssetBundle 'b' with hash '" + CacheTestHex(CacheTestHash(1)) + "' is still in use. ");
        EXPECT_FALSE(cache.ClearCachedVersion("b", CacheTestHash(1)));
        EXPECT_FALSE(cache.ClearCachedVersions("b", Hash128(), false));
        const std::vector<std::string> warnings = log.Texts(LogType_Warning);
        ASSERT_FALSE(warnings.empty());
        EXPECT_NE(warnings[0].find("is still in use. "), std::string::npos);
    }
    EXPECT_TRUE(data.Lock(kNoLock));
    EXPECT_TRUE(RawExists(entry + "/__data"));
}

TEST_F(CacheFoldersTest, ClearingTheVersionsOfANameMayKeepTheInputVersion)
{
    const std::string root = temp.Path("cache");
    for (bool keep : {true, false})
    {
        SCOPED_TRACE(keep);
        const std::string kept = WriteEntry(root, "b", CacheTestHash(1), Stamp(100));
        const std::string other = WriteEntry(root, "b", CacheTestHash(2), Stamp(100));
        Cache& cache = MakeCache(root);
        EXPECT_TRUE(cache.ClearCachedVersions("b.bundle", CacheTestHash(1), keep));
        EXPECT_FALSE(RawExists(other));
        EXPECT_EQ(RawExists(kept), keep);
        EXPECT_EQ(RawExists(root + "/b"), keep);
        EXPECT_EQ(cache.GetCachedFiles().size(), keep ? 1u : 0u);
    }
}

TEST_F(CacheFoldersTest, ReadOnlyCachesAnswerClearsWithoutTouchingTheDisk)
{
    const std::string root = temp.Path("readonly");
    const std::string entry = WriteEntry(root, "b", CacheTestHash(1), Stamp(100));
    Cache& cache = MakeCache(root, true);
    EXPECT_EQ(cache.GetCachedFiles().size(), 1u);
    EXPECT_TRUE(cache.ClearCachedVersion("b", CacheTestHash(1)));
    EXPECT_TRUE(cache.ClearCachedVersions("b", CacheTestHash(1), false));
    EXPECT_TRUE(cache.ClearCache());
    EXPECT_TRUE(RawExists(entry + "/__data"));
    EXPECT_TRUE(cache.GetCachedFiles().empty());
    EXPECT_EQ(cache.GetCachingDiskSpaceUsed(), 0u);
}

TEST_F(CacheFoldersTest, ReadOnlyFoldersIndexTheBundlesBesideTheirManifests)
{
    const std::string root = temp.Path("readonly");
    std::filesystem::create_directories(root);
    const std::string hash = "a999a944671045c5ba26d96ea1a9a527";
    const std::string manifest = "ManifestFileVersion: 0\nHashes:\n  AssetFileHash:\n    Hash: " + hash + "\n";
    WriteRawFile(root + "/props.bundle", std::string(40, 'b'));
    WriteRawFile(root + "/props.bundle.manifest", manifest);
    WriteRawFile(root + "/orphan.manifest", manifest);
    WriteRawFile(root + "/empty.bundle.manifest", "");
    WriteRawFile(root + "/empty.bundle", "x");
    Cache& cache = MakeCache(root, true);
    cache.AddCacheDirectoryToCachedFiles();

    const Cache::CachedFiles files = cache.GetCachedFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(CacheTestText(files.begin()->path), root + "/props/" + hash);
    EXPECT_EQ(files.begin()->size, 40u);
    core::string folder("stale");
    dynamic_array<core::string> names(kMemTempAlloc);
    EXPECT_TRUE(cache.IsCached(TestPath("props/" + hash), folder, names));
    EXPECT_TRUE(folder.empty());
    std::set<Hash128> versions;
    cache.GetCachedVersions("props", versions);
    EXPECT_EQ(versions, (std::set<Hash128>{StringToHash128(TestPath(hash))}));
}

TEST_F(CacheFoldersTest, FoldersMoveIntoACacheOnlyOntoFreeDestinations)
{
    const std::string root = temp.Path("cache");
    std::filesystem::create_directories(root + "/old");
    WriteRawFile(root + "/old/__data", "data");
    std::filesystem::create_directories(root + "/taken");
    {
        LogCapture log;
        log.Expect(LogType_Error,
                   "Unable to move cache file '" + root + "/old' to '" + root + "/taken': destination exists");
        EXPECT_FALSE(MoveFolderToCacheFolder(TestPath(root + "/old"), TestPath(root + "/taken")));
    }
    EXPECT_TRUE(MigrateCacheFiles(TestPath(root + "/old"), TestPath(root + "/taken"), TestPath(root)))
        << "an existing new folder is replaced";
    EXPECT_EQ(ReadRawFile(root + "/taken/__data"), "data");
    std::filesystem::create_directories(root + "/old2");
    EXPECT_TRUE(MigrateCacheFiles(TestPath(root + "/old2"), TestPath(root + "/name/hash"), TestPath(root)));
    EXPECT_TRUE(std::filesystem::is_directory(root + "/name/hash"));
    EXPECT_FALSE(RawExists(root + "/old2"));
}
