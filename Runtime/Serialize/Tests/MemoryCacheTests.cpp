// The block sources and sinks over memory, and the helpers over block sources.
#include <cstdint>
#include <numeric>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Serialize/CacheWriterBase.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/ReadFileCache.h"
#include "Runtime/Serialize/Tests/StreamTestSupport.h"

namespace
{
dynamic_array<uint8_t> CountingBytes(size_t size)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    for (size_t i = 0; i < size; ++i)
        bytes.push_back(uint8_t(i * 7 + 3));
    return bytes;
}

TEST(MemoryCacheReader, SplitsTheArrayIntoBlocksOf256BytesWithAShortLastOne)
{
    dynamic_array<uint8_t> bytes = CountingBytes(257);
    MemoryCacheReader source(bytes);
    const struct
    {
        size_t block;
        ptrdiff_t offset;
        ptrdiff_t size;
    } cases[] = {{0, 0, 256}, {1, 256, 1}};
    for (const auto& c : cases)
    {
        uint8_t* begin = nullptr;
        uint8_t* end = nullptr;
        source.LockCacheBlock(c.block, &begin, &end);
        EXPECT_EQ(begin - bytes.data(), c.offset) << c.block;
        EXPECT_EQ(end - begin, c.size) << c.block;
        source.UnlockCacheBlock(c.block);
    }
    uint8_t* begin = bytes.data();
    uint8_t* end = bytes.data();
    source.LockCacheBlock(2, &begin, &end);
    EXPECT_EQ(begin, end);
    EXPECT_EQ(source.GetFileLength(), 257u);
}

TEST(ReadFileCache, BlockRangesAndReadInfo)
{
    const struct
    {
        size_t position, size, blockSize;
        BlockRange range;
    } cases[] = {{10, 1, 8, {1, 2, 2}}, {0, 16, 8, {0, 2, 0}}, {7, 2, 8, {0, 2, 7}}, {16, 8, 8, {2, 3, 0}}};
    for (const auto& c : cases)
    {
        const BlockRange range = CalculateBlockRange(c.position, c.size, c.blockSize);
        EXPECT_EQ(range.block, c.range.block) << c.position << "+" << c.size;
        EXPECT_EQ(range.blockEnd, c.range.blockEnd) << c.position << "+" << c.size;
        EXPECT_EQ(range.offset, c.range.offset) << c.position << "+" << c.size;
    }
    const uint8_t block[8] = {};
    EXPECT_EQ(CalculateBlockReadInfo(block, block + 8, 3, 100).count, 5u);
    EXPECT_EQ(CalculateBlockReadInfo(block, block + 8, 3, 2).count, 2u);
    EXPECT_EQ(CalculateBlockReadInfo(block, block + 8, 3, 2).pointer, block + 3);
    EXPECT_EQ(CalculateBlockReadInfo(block, block + 4, 6, 2).count, 0u);
}

TEST(ReadFileCache, CopiesAnyRangeThroughTheBlocksAndZerosWhatLiesPastTheEnd)
{
    dynamic_array<uint8_t> bytes = CountingBytes(1000);
    MemoryCacheReader source(bytes);
    const struct
    {
        size_t position, size;
    } cases[] = {{0, 0}, {0, 1000}, {255, 2}, {3, 700}, {512, 256}, {990, 10}};
    for (const auto& c : cases)
    {
        std::vector<uint8_t> copy(c.size, 0xEE);
        ReadFileCache(source, copy.data(), c.position, c.size);
        EXPECT_EQ(copy, std::vector<uint8_t>(bytes.begin() + c.position, bytes.begin() + c.position + c.size))
            << c.position << "+" << c.size;
    }
    std::vector<uint8_t> tail(20, 0xEE);
    ReadFileCache(source, tail.data(), 990, tail.size());
    EXPECT_EQ(std::vector<uint8_t>(tail.begin() + 10, tail.end()), std::vector<uint8_t>(10, 0));
}

TEST(MemoryCacheWriter, GrowsInStepsOf4096AndEndsAtTheWrittenLength)
{
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    MemoryCacheWriter sink(buffer);
    uint8_t* begin = nullptr;
    uint8_t* end = nullptr;
    sink.LockCacheBlock(0, &begin, &end);
    EXPECT_EQ(end - begin, 256);
    sink.PreallocateForWrite(0, &begin, &end, 300);
    EXPECT_EQ(end - begin, 4096);
    sink.PreallocateForWrite(0, &begin, &end, 4096);
    EXPECT_EQ(end - begin, 8192);
    sink.UnlockCacheBlock(0);
    EXPECT_TRUE(sink.CompleteWriting(100));
    EXPECT_EQ(buffer.size(), 100u);
    // More than an eighth spare is given back.
    EXPECT_EQ(buffer.capacity(), 100u);
}

TEST(MemoryCacheWriter, WritingOverExternalMemoryLeavesItUntouched)
{
    uint8_t external[4] = {1, 2, 3, 4};
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    buffer.assign_external(external, external + 4);
    const Bytes stream = WriteStream(
        [](StreamedBinaryWrite& transfer)
        {
            int32_t value = -1;
            transfer.Transfer(value, "value");
        });
    MemoryCacheWriter sink(buffer);
    CachedWriter writer;
    writer.InitWrite(sink);
    writer.Write(stream.data(), stream.size());
    EXPECT_TRUE(writer.CompleteWriting());
    EXPECT_EQ(ToBytes(buffer), Bytes(4, 0xFF));
    EXPECT_TRUE(buffer.owns_data());
    EXPECT_EQ(Bytes(external, external + 4), (Bytes{1, 2, 3, 4}));
}

TEST(BlockMemoryCacheWriter, KeepsOneBlockMoreThanTheFullOnes)
{
    const struct
    {
        size_t length;
        size_t blocks;
    } cases[] = {{0, 1}, {255, 1}, {256, 2}, {512, 3}, {600, 3}};
    for (const auto& c : cases)
    {
        BlockMemoryCacheWriter sink(kMemTempAlloc);
        uint8_t* begin = nullptr;
        uint8_t* end = nullptr;
        sink.LockCacheBlock(3, &begin, &end);
        EXPECT_EQ(end - begin, 256);
        sink.UnlockCacheBlock(3);
        EXPECT_TRUE(sink.CompleteWriting(c.length));
        EXPECT_EQ(sink.GetBlockCount(), c.blocks) << c.length;
        EXPECT_EQ(sink.GetFileLength(), c.length);
    }
}

TEST(MemoryCacherReadBlocks, ReadsBackWhatTheBlockWriterWrote)
{
    const dynamic_array<uint8_t> bytes = CountingBytes(700);
    BlockMemoryCacheWriter sink(kMemTempAlloc);
    CachedWriter writer;
    writer.InitWrite(sink);
    writer.Write(bytes.data(), bytes.size());
    EXPECT_TRUE(writer.CompleteWriting());

    MemoryCacherReadBlocks source(sink.GetBlocks(), int(sink.GetFileLength()), BlockMemoryCacheWriter::kBlockSize);
    EXPECT_EQ(source.GetFileLength(), 700u);
    EXPECT_EQ(source.GetAddressOfMemory(), sink.GetBlocks()[0]);
    std::vector<uint8_t> copy(700);
    source.DirectRead(copy.data(), 0, copy.size());
    EXPECT_EQ(copy, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

class NamelessSource : public CacheReaderBase
{
public:
    void DirectRead(void*, size_t, size_t) override {}
    void LockCacheBlock(size_t, uint8_t**, uint8_t**) override {}
    void UnlockCacheBlock(size_t) override {}
    size_t GetCacheSize() const override { return 1; }
    core::string_ref GetPathName() const override { return "nameless"; }
    size_t GetFileLength() const override { return 0; }
};

class NamelessSink : public CacheWriterBase
{
public:
    bool CompleteWriting(size_t) override { return true; }
    void LockCacheBlock(size_t, uint8_t**, uint8_t**) override {}
    void UnlockCacheBlock(size_t) override {}
    size_t GetCacheSize() override { return 1; }
    core::string_ref GetPathName() const override { return "nameless"; }
};

TEST(CacheReaderBase, SourcesThatAreNoMemoryAreaHaveNoAddress)
{
    NamelessSource source;
    NamelessSink sink;
    LogCapture log;
    log.Expect(LogType_Error, "GetAddressOfMemory called on CacheReaderBase which does not support it");
    log.Expect(LogType_Error, "GetAddressOfMemory called on CacheWriterBase which does not support it");
    EXPECT_EQ(source.GetAddressOfMemory(), nullptr);
    EXPECT_EQ(sink.GetAddressOfMemory(), nullptr);
}
} // namespace
