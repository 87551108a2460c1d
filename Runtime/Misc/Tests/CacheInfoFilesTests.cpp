// The entry and cache "__info" files and the hash line of a bundle manifest text.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Misc/Cache.h"
#include "Runtime/Misc/Tests/CacheTestSupport.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
std::vector<std::string> CacheInfoNames(const dynamic_array<core::string>& names)
{
    std::vector<std::string> texts;
    for (const core::string& name : names)
        texts.push_back(CacheTestText(name));
    return texts;
}

using CacheInfoFilesTest = CacheTest;
} // namespace

TEST_F(CacheInfoFilesTest, EntryInfoFilesReadAsTheirLinesSay)
{
    Cache& cache = MakeCache(temp.Path("cache"));
    const struct
    {
        const char* name;
        const char* text;
        bool read;
        int64_t timeStamp;
        std::vector<std::string> names;
    } cases[] = {
        {"two names", "-1\n1700000000\n2\n__data\nextra\n", true, 1700000000, {"__data", "extra"}},
        {"empty lines dropped", "\n-5\n\n42\n1\n\n__data\nmore\n", true, 42, {"__data"}},
        {"first line zero", "0\n42\n1\n__data\n", false, -7, {}},
        {"first line positive", "3\n42\n1\n__data\n", false, -7, {}},
        {"no count line", "-1\n42\n", false, 42, {}},
        {"count without names", "-1\n42\n0\n", false, 42, {}},
        {"zero names then a line", "-1\n42\n0\nignored\n", true, 42, {}},
        {"count above the names", "-1\n42\n3\na\nb\n", false, 42, {}},
        {"negative count", "-1\n42\n-1\na\n", false, 42, {}},
        {"names leaving the folder", "-1\n42\n4\n../up\n/abs\na/../b\nok/file\n", true, 42, {"ok/file"}},
        {"empty file", "", false, -7, {}},
    };
    const std::string folder = temp.Path("entry");
    std::filesystem::create_directories(folder);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteRawFile(folder + "/__info", c.text);
        int64_t timeStamp = -7;
        dynamic_array<core::string> names(kMemTempAlloc);
        EXPECT_EQ(cache.ReadInfoFileForCachedFile(TestPath(folder), &timeStamp, &names), c.read);
        EXPECT_EQ(timeStamp, c.timeStamp);
        if (c.read)
            EXPECT_EQ(CacheInfoNames(names), c.names);
    }
    std::filesystem::remove(folder + "/__info");
    EXPECT_FALSE(cache.ReadInfoFileForCachedFile(TestPath(folder), nullptr, nullptr));
}

TEST_F(CacheInfoFilesTest, EntryInfoFilesRoundTrip)
{
    Cache& cache = MakeCache(temp.Path("cache"));
    const std::string folder = temp.Path("entry");
    std::filesystem::create_directories(folder);
    dynamic_array<core::string> names(kMemTempAlloc);
    names.emplace_back("__data");
    names.emplace_back("sub/file");
    const std::string expected = "-1\n1234567\n2\n__data\nsub/file\n";
    EXPECT_EQ(cache.WriteInfoFileForCachedFile(TestPath(folder), names, 1234567), expected.size());
    EXPECT_EQ(ReadRawFile(folder + "/__info"), expected);

    int64_t timeStamp = 0;
    dynamic_array<core::string> read(kMemTempAlloc);
    EXPECT_TRUE(cache.ReadInfoFileForCachedFile(TestPath(folder), &timeStamp, &read));
    EXPECT_EQ(timeStamp, 1234567);
    EXPECT_EQ(CacheInfoNames(read), (std::vector<std::string>{"__data", "sub/file"}));

    EXPECT_EQ(cache.WriteInfoFileForCachedFile(TestPath(temp.Path("missing/entry")), names, 1), 0u);
}

TEST_F(CacheInfoFilesTest, CacheInfoFilesReadAsTheirLinesSay)
{
    const struct
    {
        const char* text;
        bool read;
        int64_t expiration;
        int64_t oldest;
    } cases[] = {
        {"100\n1\n7\n", true, 100, 7}, {"100\n", true, 100, -1}, {"100\n0\n7\n", false, 100, -1},
        {"100\n1\n", false, 100, -1},  {"\n\n", false, -1, -1},
    };
    const std::string folder = temp.Path("cache");
    std::filesystem::create_directories(folder);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        WriteRawFile(folder + "/__info", c.text);
        int64_t expiration = -1;
        int64_t oldest = -1;
        EXPECT_EQ(Cache::ReadInfoFileForCache(TestPath(folder), expiration, oldest), c.read);
        EXPECT_EQ(expiration, c.expiration);
        EXPECT_EQ(oldest, c.oldest);
    }
}

TEST_F(CacheInfoFilesTest, TheCacheInfoFileOfAnEmptyIndexEndsInOneAndZero)
{
    Cache& cache = MakeCache(temp.Path("cache"));
    EXPECT_FALSE(RawExists(temp.Path("cache/__info"))) << "no folder, no file";

    std::filesystem::create_directories(temp.Path("cache"));
    cache.WriteInfoFileForCache(true);
    const int64_t expiration = CacheTestNow() + kMaxCacheExpirationDelay;
    const std::string text = ReadRawFile(temp.Path("cache/__info"));
    EXPECT_TRUE(text == std::to_string(expiration) + "\n1\n0\n" || text == std::to_string(expiration - 1) + "\n1\n0\n")
        << text;

    std::filesystem::create_directories(temp.Path("readonly"));
    Cache& readOnly = MakeCache(temp.Path("readonly"), true);
    readOnly.WriteInfoFileForCache(true);
    EXPECT_FALSE(RawExists(temp.Path("readonly/__info")));
}

TEST(CacheManifestHash, TheAssetFileHashIsTakenFromItsSection)
{
    const std::string manifest = "ManifestFileVersion: 0\nCRC: 2701205695\nHashes:\n  AssetFileHash:\n"
                                 "    serializedVersion: 2\n    Hash : a999a944671045c5ba26d96ea1a9a527\n";
    const struct
    {
        std::string text;
        std::string hash;
    } cases[] = {
        {manifest, "a999a944671045c5ba26d96ea1a9a527"},
        {"ManifestFileVersion: 0\nHashes:\n  AssetFileHash:\n    Hash: 0123", "0123"},
        {"", ""},
        {manifest.substr(manifest.find("CRC")), ""},
        {"ManifestFileVersion: 0\nHashes:\n  TypeTreeHash:\n    Hash: 0123\n", ""},
        {"ManifestFileVersion: 0\nHashes:\n  AssetFileHash:\n    Hash\n", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CacheTestText(Cache::ReadAssetBundleFileHash(TestPath(c.text))), c.hash);
    }
}
