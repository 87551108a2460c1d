// The open-file cache: lookups by path, least-recently-used replacement and forced closes.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/File/OpenFileCache.h"
#include "Runtime/File/Tests/AsyncReadTestSupport.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"

namespace
{
class OpenFileCacheTest : public FileSystemTest
{
protected:
    // `count` files of the test's folder, named "f0", "f1", ...
    std::vector<core::string> MakeFiles(int count)
    {
        std::vector<core::string> paths;
        for (int i = 0; i < count; ++i)
        {
            const std::string path = temp.Path("f" + std::to_string(i));
            WriteRawFile(path, std::to_string(i));
            paths.push_back(EnginePath(path));
        }
        return paths;
    }
    static uint64_t Opens() { return FileAccessor::ms_Stats.successfulOpens; }
    static uint64_t Closes() { return FileAccessor::ms_Stats.successfulCloses; }

    LogCapture log;
    OpenFileCache cache;
};

TEST_F(OpenFileCacheTest, AnEmptyPathIsNotLookedUp)
{
    const uint64_t opens = FileAccessor::ms_Stats.openCalls;
    EXPECT_EQ(cache.OpenCached(core::string()), nullptr);
    EXPECT_EQ(FileAccessor::ms_Stats.openCalls, opens);
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(OpenFileCacheTest, ARepeatedPathIsServedByTheOpenFile)
{
    const std::vector<core::string> paths = MakeFiles(1);
    const uint64_t opens = Opens();
    File* file = cache.OpenCached(paths[0]);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->IsValid());
    EXPECT_EQ(cache.OpenCached(paths[0]), file);
    EXPECT_EQ(Opens() - opens, 1u);
}

TEST_F(OpenFileCacheTest, TheEleventhFileClosesTheLeastRecentlyUsed)
{
    const std::vector<core::string> paths = MakeFiles(OpenFileCache::kCacheSize + 1);
    for (int i = 0; i < OpenFileCache::kCacheSize; ++i)
        ASSERT_NE(cache.OpenCached(paths[i]), nullptr);
    // f1 is now the least recently used.
    cache.OpenCached(paths[0]);
    const uint64_t opens = Opens(), closes = Closes();
    ASSERT_NE(cache.OpenCached(paths[OpenFileCache::kCacheSize]), nullptr);
    EXPECT_EQ(Closes() - closes, 1u);
    cache.OpenCached(paths[0]);
    cache.OpenCached(paths[2]);
    EXPECT_EQ(Opens() - opens, 1u);
    cache.OpenCached(paths[1]);
    EXPECT_EQ(Opens() - opens, 2u);
}

TEST_F(OpenFileCacheTest, AFileThatDoesNotOpenIsLoggedAndLeavesItsEntryFree)
{
    const std::string missing = temp.Path("missing");
    log.Expect(LogType_Error, "Could not open file");
    EXPECT_EQ(cache.OpenCached(EnginePath(missing)), nullptr);
    EXPECT_EQ(log.Texts(LogType_Error), std::vector<std::string>{"Could not open file " + missing + " for read\n"});
    // Ten files still fit without a close.
    const std::vector<core::string> paths = MakeFiles(OpenFileCache::kCacheSize);
    const uint64_t closes = Closes();
    for (const core::string& path : paths)
        ASSERT_NE(cache.OpenCached(path), nullptr);
    EXPECT_EQ(Closes(), closes);
}

TEST_F(OpenFileCacheTest, ForcedClosesCloseOnePathOrAll)
{
    const std::vector<core::string> paths = MakeFiles(3);
    for (const core::string& path : paths)
        cache.OpenCached(path);
    const uint64_t closes = Closes();
    cache.ForceClose(paths[1]);
    cache.ForceClose(core::string());
    EXPECT_EQ(Closes() - closes, 1u);
    cache.ForceCloseAll();
    EXPECT_EQ(Closes() - closes, 3u);
    const uint64_t opens = Opens();
    cache.OpenCached(paths[0]);
    EXPECT_EQ(Opens() - opens, 1u);
}
} // namespace
