// The shared block pool of bundle reads: which block each acquisition reuses, the invariants of its
// lists and map over many random acquisitions, resizing, and the readers over it: reads that match
// the file, blocks that cannot be read and direct reads past the end.
#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Modules/AssetBundle/AssetBundleLoadingCache.h"
#include "Modules/AssetBundle/AssetBundleLoadingCachePool.h"
#include "Modules/AssetBundle/AssetBundleLoadingCacheRead.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

namespace
{
// Every record in the pool list once; every used block in its own file's list alone and in the
// block map; no empty file list; no file over a positive cap.
void ExpectPoolInvariants(const PooledFileCacherManager& pool, uint64_t fileCount)
{
    dynamic_array<PooledFileCacherBlock*> all(kMemTempAlloc);
    pool.GetPoolList().FlattenList(all);
    ASSERT_EQ(all.size(), size_t(pool.GetBlockCount()));
    ASSERT_EQ(pool.GetPoolList().count, all.size());
    std::set<const PooledFileCacherBlock*> distinct(all.begin(), all.end());
    ASSERT_EQ(distinct.size(), all.size());
    size_t used = 0;
    size_t listed = 0;
    for (uint64_t file = 0; file < fileCount; ++file)
    {
        const PooledFileCacherBlockList* list = pool.FindFileList(file);
        if (list == nullptr)
            continue;
        dynamic_array<PooledFileCacherBlock*> blocks(kMemTempAlloc);
        list->FlattenList(blocks);
        ASSERT_EQ(list->count, blocks.size());
        ASSERT_GT(blocks.size(), 0u) << "file " << file;
        if (pool.GetMaxBlocksPerFile() > 0)
            ASSERT_LE(blocks.size(), size_t(pool.GetMaxBlocksPerFile()));
        for (const PooledFileCacherBlock* block : blocks)
        {
            ASSERT_EQ(block->fileID, file);
            ASSERT_NE(block->blockIndex, -1);
            ASSERT_EQ(pool.FindBlock(file, block->blockIndex), block);
        }
        listed += blocks.size();
    }
    for (const PooledFileCacherBlock* block : all)
        used += block->blockIndex != -1 ? 1 : 0;
    ASSERT_EQ(listed, used);
    ASSERT_LE(pool.GetFileListCount(), fileCount);
}

size_t BlockSlot(const PooledFileCacherManager& pool, const uint8_t* data)
{
    return size_t(data - pool.GetBlockMemory()) / size_t(pool.GetBlockSize());
}

std::string LoadingCacheBytes(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = char(i * 31 + i / 253);
    return bytes;
}

class AssetBundleLoadingCacheTest : public FileSystemTest
{
protected:
    void SetUp() override { InitializeAsyncReadManager(); }
    void TearDown() override { CleanupAsyncReadManager(); }

    core::string MakeFile(const std::string& name, const std::string& bytes)
    {
        WriteRawFile(temp.Path(name), bytes);
        return core::string(temp.Path(name).c_str());
    }
};
} // namespace

TEST(PooledFileCacherManager, ASecondAcquisitionIsCachedWithTheSameBytes)
{
    PooledFileCacherManager pool(kMemTempAlloc, 36, 8, 16);
    uint8_t* first = nullptr;
    uint8_t* again = nullptr;
    EXPECT_TRUE(pool.AcquireBlock(3, 5, &first));
    first[0] = 0x5A;
    EXPECT_FALSE(pool.AcquireBlock(3, 5, &again));
    EXPECT_EQ(again, first);
    EXPECT_EQ(again[0], 0x5A);
    EXPECT_EQ(pool.CreateFileIdentifier(), 0u);
    EXPECT_EQ(pool.CreateFileIdentifier(), 1u);
}

TEST(PooledFileCacherManager, AFileAtItsCapReusesItsOwnOldestBlock)
{
    PooledFileCacherManager pool(kMemTempAlloc, 2, 4, 4);
    uint8_t* data[3] = {};
    for (int32_t index = 0; index < 3; ++index)
        EXPECT_TRUE(pool.AcquireBlock(0, index, &data[index]));
    EXPECT_EQ(data[2], data[0]);
    EXPECT_EQ(pool.FindBlock(0, 0), nullptr);
    EXPECT_EQ(pool.FindFileList(0)->count, 2u);
    ExpectPoolInvariants(pool, 1);
}

TEST(PooledFileCacherManager, ReuseTakesTheBlockAcquiredLongestAgo)
{
    PooledFileCacherManager pool(kMemTempAlloc, 36, 4, 4);
    uint8_t* data = nullptr;
    // Files 0 and 1 alternately fill the pool; block (0, 0) is then touched again.
    std::vector<size_t> slots;
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_TRUE(pool.AcquireBlock(uint64_t(i % 2), i / 2, &data));
        slots.push_back(BlockSlot(pool, data));
    }
    EXPECT_FALSE(pool.AcquireBlock(0, 0, &data));
    // The oldest now is (1, 0), then (0, 1).
    EXPECT_TRUE(pool.AcquireBlock(2, 0, &data));
    EXPECT_EQ(BlockSlot(pool, data), slots[1]);
    EXPECT_TRUE(pool.AcquireBlock(2, 1, &data));
    EXPECT_EQ(BlockSlot(pool, data), slots[2]);
    EXPECT_EQ(pool.FindBlock(1, 0), nullptr);
    ExpectPoolInvariants(pool, 3);
    // A file keeps its list until its last block goes to another file.
    EXPECT_NE(pool.FindFileList(1), nullptr);
    EXPECT_TRUE(pool.AcquireBlock(2, 2, &data));
    EXPECT_TRUE(pool.AcquireBlock(2, 3, &data));
    EXPECT_EQ(pool.FindFileList(1), nullptr);
    EXPECT_EQ(pool.FindFileList(0), nullptr);
    ExpectPoolInvariants(pool, 3);
}

TEST(PooledFileCacherManager, RandomAcquisitionsKeepTheInvariants)
{
    std::mt19937 random(17);
    // A cap, no cap (a negative one) and a cap of 0, which still lets a file hold one block.
    for (int32_t cap : {36, -1, 0})
    {
        SCOPED_TRACE("cap " + std::to_string(cap));
        PooledFileCacherManager pool(kMemTempAlloc, cap, 146, 8);
        for (int i = 0; i < 10000; ++i)
        {
            const uint64_t file = random() % 100;
            const int32_t index = int32_t(random() % 60);
            uint8_t* data = nullptr;
            const bool filled = pool.AcquireBlock(file, index, &data);
            // A filled block keeps what was written into it until it is reused.
            if (filled)
                data[0] = uint8_t(file * 7 + uint64_t(index));
            ASSERT_EQ(data[0], uint8_t(file * 7 + uint64_t(index)));
            if (random() % 50 == 0)
                pool.DropBlock(file, index);
            if (i % 1000 == 999)
                ExpectPoolInvariants(pool, 100);
        }
        if (cap == 0)
        {
            for (uint64_t file = 0; file < 100; ++file)
                ASSERT_LE(pool.FindFileList(file) == nullptr ? 0u : pool.FindFileList(file)->count, 1u);
        }
    }
}

TEST(PooledFileCacherManager, ResizingDropsEveryBlockAndRefusesAnEmptyPool)
{
    PooledFileCacherManager pool(kMemTempAlloc, 36, 4, 16);
    uint8_t* data = nullptr;
    EXPECT_TRUE(pool.AcquireBlock(0, 0, &data));
    pool.SetBlockCount(6);
    EXPECT_EQ(pool.GetBlockCount(), 6);
    EXPECT_TRUE(pool.AcquireBlock(0, 0, &data));
    ExpectPoolInvariants(pool, 1);
    for (int32_t refused : {0, -3, INT32_MAX})
    {
        LogCapture log;
        log.Expect(LogType_Error, "The asset bundle loading cache cannot hold");
        pool.SetBlockCount(refused);
        EXPECT_EQ(pool.GetBlockCount(), 6);
    }
    EXPECT_FALSE(pool.AcquireBlock(0, 0, &data));
}

TEST(AssetBundleLoadingCache, ReportsTheDefaultsWithoutAPoolAndAfterShutdown)
{
    for (int round = 0; round < 2; ++round)
    {
        EXPECT_EQ(AssetBundleLoadingCache::GetBlockSize(), 7168);
        EXPECT_EQ(AssetBundleLoadingCache::GetBlockCount(), 146);
        EXPECT_EQ(AssetBundleLoadingCache::GetMaxBlocksPerFile(), 36);
        AssetBundleLoadingCache::SetMaxBlocksPerFile(5);
        AssetBundleLoadingCache::SetBlockCount(20);
        EXPECT_EQ(AssetBundleLoadingCache::GetMaxBlocksPerFile(), 5);
        EXPECT_EQ(AssetBundleLoadingCache::GetBlockCount(), 20);
        AssetBundleLoadingCache::Shutdown();
    }
}

TEST_F(AssetBundleLoadingCacheTest, ReadsThroughThePoolMatchTheFile)
{
    // Two files over a pool too small for either, so that they take blocks from each other.
    const std::string bytes[2] = {LoadingCacheBytes(7168 * 5 + 100), LoadingCacheBytes(7168 * 3 + 1)};
    PooledFileCacherManager pool(kMemTempAlloc, 3, 4, 7168);
    PooledFileCacherRead sources[2] = {{kMemTempAlloc, MakeFile("a.bin", bytes[0]), pool},
                                       {kMemTempAlloc, MakeFile("b.bin", bytes[1]), pool}};
    EXPECT_EQ(sources[0].GetFileLength(), bytes[0].size());
    EXPECT_EQ(sources[1].GetCacheSize(), 7168u);
    // The last block holds only what is left of the file.
    uint8_t* begin = nullptr;
    uint8_t* end = nullptr;
    sources[1].LockCacheBlock(3, &begin, &end);
    EXPECT_EQ(end - begin, 1);
    sources[1].UnlockCacheBlock(3);
    std::mt19937 random(9);
    for (int round = 0; round < 200; ++round)
    {
        const int which = int(random() % 2);
        const std::string& expected = bytes[which];
        const size_t start = random() % expected.size();
        const size_t size = std::min<size_t>(random() % 20000, expected.size() - start);
        CachedReader reader;
        reader.InitRead(sources[which], start, size);
        std::string read(size, '\xEE');
        if (size != 0)
            reader.Read(read.data(), size);
        reader.End();
        ASSERT_EQ(read, expected.substr(start, size)) << "file " << which << " at " << start;
    }
    ExpectPoolInvariants(pool, 2);
}

TEST_F(AssetBundleLoadingCacheTest, ABlockThatCannotBeReadIsDroppedAndReadAgainLater)
{
    const std::string bytes = LoadingCacheBytes(100);
    PooledFileCacherManager pool(kMemTempAlloc, 36, 4, 64);
    PooledFileCacherRead source(kMemTempAlloc, MakeFile("gone.bin", bytes), pool);
    std::remove(temp.Path("gone.bin").c_str());
    uint8_t* begin = nullptr;
    uint8_t* end = nullptr;
    {
        LogCapture log;
        log.Expect(LogType_Error, "Could not open file " + temp.Path("gone.bin") + " for read");
        log.Expect(LogType_Error, "Could not read 64 bytes at offset 0 of the file '" + temp.Path("gone.bin") + "'");
        source.LockCacheBlock(0, &begin, &end);
    }
    EXPECT_EQ(begin, end);
    EXPECT_EQ(pool.FindBlock(0, 0), nullptr);
    ExpectPoolInvariants(pool, 1);
    // Once the file is back, the block is read rather than served from the failed attempt.
    WriteRawFile(temp.Path("gone.bin"), bytes);
    source.LockCacheBlock(0, &begin, &end);
    ASSERT_EQ(end - begin, 64);
    EXPECT_EQ(std::string(begin, end), bytes.substr(0, 64));
}

TEST_F(AssetBundleLoadingCacheTest, ADirectReadPastTheEndIsRefusedAndZeroed)
{
    const std::string bytes = LoadingCacheBytes(50);
    PooledFileCacherManager pool(kMemTempAlloc, 36, 4, 64);
    PooledFileCacherRead source(kMemTempAlloc, MakeFile("short.bin", bytes), pool);
    struct Case
    {
        size_t position;
        size_t size;
        bool refused;
    };
    const Case cases[] = {{0, 50, false}, {20, 30, false}, {20, 31, true}, {51, 0, true}, {49, 2, true}};
    for (const Case& c : cases)
    {
        std::string read(c.size, '\xEE');
        LogCapture log;
        // Only the refusal: no read is issued, so no failed read is reported.
        if (c.refused)
            log.Expect(LogType_Error, "m_FileSize - position < size");
        source.DirectRead(read.data(), c.position, c.size);
        EXPECT_EQ(read, c.refused ? std::string(c.size, '\0') : bytes.substr(c.position, c.size))
            << c.position << "+" << c.size;
    }
}
