// The cached reader over block sources of several block sizes: reads of any size at any position,
// skips and alignment, positioned reads, and the range checks.
#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/Tests/StreamTestSupport.h"

namespace
{
// Blocks of any size over bytes of its own; it counts the blocks locked at once and the bytes that
// went through DirectRead.
class SizedBlockSource : public CacheReaderBase
{
public:
    SizedBlockSource(size_t length, size_t blockSize) : m_BlockSize(blockSize)
    {
        for (size_t i = 0; i < length; ++i)
            bytes.push_back(uint8_t(i * 13 + i / 256));
    }

    void DirectRead(void* data, size_t position, size_t size) override
    {
        std::copy_n(bytes.begin() + position, size, static_cast<uint8_t*>(data));
        directBytes += size;
    }
    void LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end) override
    {
        const size_t start = std::min(block * m_BlockSize, bytes.size());
        *begin = bytes.data() + start;
        *end = bytes.data() + std::min(start + m_BlockSize, bytes.size());
        maxLocked = std::max(maxLocked, ++locked);
    }
    void UnlockCacheBlock(size_t) override { --locked; }
    size_t GetCacheSize() const override { return m_BlockSize; }
    core::string_ref GetPathName() const override { return "blocks.bin"; }
    size_t GetFileLength() const override { return bytes.size(); }

    std::vector<uint8_t> Slice(size_t position, size_t size) const
    {
        return std::vector<uint8_t>(bytes.begin() + position, bytes.begin() + position + size);
    }

    std::vector<uint8_t> bytes;
    size_t directBytes = 0;
    int locked = 0;
    int maxLocked = 0;

private:
    size_t m_BlockSize;
};

const char kBlocksCorrupted[] =
    "The file 'blocks.bin' is corrupted! Remove it and launch oxlen again!\n[Position out of bounds!]\n";

TEST(CachedReader, ReadsTheSameBytesWhateverTheBlockSizeAndStart)
{
    std::mt19937 random(17);
    for (size_t blockSize : {size_t(1), size_t(3), size_t(8), size_t(256)})
    {
        for (size_t length : {size_t(1), size_t(37), size_t(1000)})
        {
            SCOPED_TRACE("block size " + std::to_string(blockSize) + ", length " + std::to_string(length));
            SizedBlockSource source(length, blockSize);
            const size_t start = random() % length;
            CachedReader reader;
            reader.InitRead(source, start, length - start);
            size_t position = start;
            while (position < length)
            {
                const size_t size = std::min<size_t>(random() % (3 * blockSize + 5), length - position);
                std::vector<uint8_t> read(size, 0xEE);
                if (size != 0)
                    reader.Read(read.data(), size);
                ASSERT_EQ(read, source.Slice(position, size)) << "at " << position;
                position += size;
                ASSERT_EQ(reader.GetPosition(), position);
            }
            EXPECT_EQ(reader.End(), length);
            EXPECT_FALSE(reader.IsOutOfBounds());
            EXPECT_EQ(source.maxLocked, 1);
            EXPECT_EQ(source.locked, 0);
        }
    }
}

TEST(CachedReader, ReadsWholeBlocksStraightFromTheSource)
{
    SizedBlockSource source(100, 8);
    CachedReader reader;
    reader.InitRead(source, 3, 97);
    std::vector<uint8_t> read(50);
    reader.Read(read.data(), read.size());
    EXPECT_EQ(read, source.Slice(3, 50));
    // 5 bytes finish the first block, 40 go straight, 5 come through the cache.
    EXPECT_EQ(source.directBytes, 40u);
    EXPECT_EQ(reader.GetPosition(), 53u);
}

TEST(CachedReader, SkipsAlignsAndReadsAtPositions)
{
    SizedBlockSource source(64, 8);
    CachedReader reader;
    reader.InitRead(source, 0, 64);
    reader.Skip(5);
    reader.Align4Read();
    EXPECT_EQ(reader.GetPosition(), 8u);
    reader.Align4Read();
    EXPECT_EQ(reader.GetPosition(), 8u);
    reader.Skip(21);
    EXPECT_EQ(reader.GetPosition(), 29u);

    uint32_t value = 0;
    for (size_t position : {size_t(30), size_t(6), size_t(60)})
    {
        reader.Read(value, position);
        std::vector<uint8_t> bytes(4);
        memcpy(bytes.data(), &value, 4);
        EXPECT_EQ(bytes, source.Slice(position, 4)) << position;
        EXPECT_EQ(reader.GetPosition(), position + 4);
    }
    EXPECT_EQ(reader.End(), 64u);
}

TEST(CachedReader, AValueAtAPositionMaySpanSeveralBlocks)
{
    for (size_t blockSize : {size_t(1), size_t(3)})
    {
        SizedBlockSource source(40, blockSize);
        CachedReader reader;
        reader.InitRead(source, 0, 40);
        uint64_t value = 0;
        reader.Read(value, 13);
        std::vector<uint8_t> bytes(8);
        memcpy(bytes.data(), &value, 8);
        EXPECT_EQ(bytes, source.Slice(13, 8)) << blockSize;
        EXPECT_EQ(reader.GetPosition(), 21u);
        EXPECT_EQ(reader.End(), 21u);
        EXPECT_FALSE(reader.IsOutOfBounds());
    }
}

struct OutOfRangeCase
{
    const char* name;
    size_t rangeBegin;
    size_t rangeSize;
    size_t readAt;
    size_t messages;
};

TEST(CachedReader, AReadOutsideTheRangeIsReportedOnceForEachLimitAndYieldsZeros)
{
    const OutOfRangeCase cases[] = {
        {"range ends before the source", 0, 40, 40, 1},
        {"range ends with the source", 0, 64, 64, 2},
        {"range ends in a later block", 0, 27, 27, 1},
        {"range ends in the first block", 16, 4, 20, 1},
    };
    for (const OutOfRangeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SizedBlockSource source(64, 8);
        CachedReader reader;
        reader.InitRead(source, c.rangeBegin, c.rangeSize);
        LogCapture log;
        log.Expect(LogType_Error, "[Position out of bounds!]");
        reader.SetPosition(c.readAt);
        uint8_t byte = 0xEE;
        reader.Read(&byte, 1);
        EXPECT_EQ(byte, 0);
        EXPECT_TRUE(reader.IsOutOfBounds());
        EXPECT_EQ(log.Texts(LogType_Error), std::vector<std::string>(c.messages, kBlocksCorrupted));
        // Out of bounds, reads that leave the block yield zeros in silence and the position stays.
        std::vector<uint8_t> more(20, 0xEE);
        reader.Read(more.data(), more.size());
        EXPECT_EQ(more, std::vector<uint8_t>(20, 0));
        EXPECT_EQ(reader.GetPosition(), c.readAt);
        EXPECT_EQ(log.Texts(LogType_Error).size(), c.messages);
        EXPECT_EQ(reader.End(), c.readAt);
    }
}

TEST(CachedReader, AReadAtTheEndOfASourceWithoutABlockThereIsOutOfBounds)
{
    // Whole blocks end with the source: the block the cursor stands in afterwards has no bytes.
    uint8_t bytes[4] = {1, 2, 3, 4};
    uint8_t* blocks[2] = {bytes, bytes + 2};
    MemoryCacherReadBlocks source(blocks, 4, 2);
    CachedReader reader;
    reader.InitRead(source, 0, 4);
    uint32_t value = 0;
    reader.Read(&value, 4);
    EXPECT_EQ(memcmp(&value, bytes, 4), 0);
    LogCapture log;
    log.Expect(LogType_Error, "The file 'none' is corrupted!");
    reader.Read(&value, 4);
    EXPECT_EQ(value, 0u);
    EXPECT_TRUE(reader.IsOutOfBounds());
    EXPECT_EQ(reader.End(), 4u);
}

TEST(CachedReader, APositionBeforeTheRangeIsOutOfBounds)
{
    SizedBlockSource source(64, 8);
    CachedReader reader;
    reader.InitRead(source, 16, 16);
    LogCapture log;
    log.Expect(LogType_Error, "[Position out of bounds!]");
    uint32_t value = 1;
    reader.Read(value, 8);
    EXPECT_EQ(value, 0u);
    EXPECT_TRUE(reader.IsOutOfBounds());
    EXPECT_EQ(log.Texts(LogType_Error), std::vector<std::string>{kBlocksCorrupted});
}

TEST(CachedReader, RemainingBytesEndAtTheRangeOrTheSource)
{
    SizedBlockSource source(64, 8);
    CachedReader reader;
    reader.InitRead(source, 10, 30);
    EXPECT_EQ(reader.GetRemainingBytes(), 30u);
    reader.Skip(25);
    EXPECT_EQ(reader.GetRemainingBytes(), 5u);
    reader.End();
    reader.InitRead(source, 50, 100);
    EXPECT_EQ(reader.GetRemainingBytes(), 14u);
    reader.End();
}
} // namespace
