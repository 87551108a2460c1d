// The cached writer over a sink of fixed blocks that records what is locked and unlocked, with and
// without direct writes.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Serialize/CacheWriterBase.h"
#include "Runtime/Serialize/CachedWriter.h"
#include "Runtime/Serialize/Tests/StreamTestSupport.h"

namespace
{
// Blocks of 8 bytes, as many as asked for; records "lock n", "unlock n", "direct n" and the final
// length.
class RecordingSink : public CacheWriterBase
{
public:
    static constexpr size_t kBlock = 8;

    explicit RecordingSink(bool direct = false) : m_Direct(direct) {}

    bool CompleteWriting(size_t size) override
    {
        events.push_back("complete " + std::to_string(size));
        bytes.resize(size);
        return true;
    }
    void LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end) override
    {
        events.push_back("lock " + std::to_string(block));
        if (bytes.size() < (block + 1) * kBlock)
            bytes.resize((block + 1) * kBlock);
        *begin = bytes.data() + block * kBlock;
        *end = *begin + kBlock;
    }
    void UnlockCacheBlock(size_t block) override { events.push_back("unlock " + std::to_string(block)); }
    size_t GetCacheSize() override { return kBlock; }
    core::string_ref GetPathName() const override { return "recording"; }
    int DirectWrite(const void* data, size_t size) override
    {
        const size_t blocks = size / kBlock;
        const size_t at = bytes.size();
        bytes.resize(at + blocks * kBlock);
        memcpy(bytes.data() + at, data, blocks * kBlock);
        events.push_back("direct " + std::to_string(blocks));
        return int(blocks);
    }
    bool SupportDirectWrite() const override { return m_Direct; }

    std::vector<std::string> events;
    std::vector<uint8_t> bytes;

private:
    bool m_Direct;
};

std::vector<uint8_t> Sequence(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(i + 1);
    return bytes;
}

TEST(CachedWriter, LocksBlocksInTurnAndCompletesWithTheBytesWritten)
{
    RecordingSink sink;
    CachedWriter writer;
    writer.InitWrite(sink);
    EXPECT_EQ(writer.GetPosition(), 0u);
    const std::vector<uint8_t> first = Sequence(8);
    writer.Write(first.data(), first.size());
    // A write that ends at the block's end does not lock the next block.
    EXPECT_EQ(sink.events, (std::vector<std::string>{"lock 0"}));
    const std::vector<uint8_t> second = Sequence(11);
    writer.Write(second.data(), second.size());
    EXPECT_EQ(writer.GetPosition(), 19u);
    EXPECT_TRUE(writer.CompleteWriting());
    EXPECT_EQ(sink.events, (std::vector<std::string>{"lock 0", "unlock 0", "lock 1", "unlock 1", "lock 2", "unlock 2",
                                                     "complete 19"}));
    std::vector<uint8_t> expected = first;
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(sink.bytes, expected);
}

TEST(CachedWriter, LongWritesGoStraightToASinkThatTakesThem)
{
    RecordingSink sink(true);
    CachedWriter writer;
    writer.InitWrite(sink);
    const std::vector<uint8_t> head = Sequence(3);
    writer.Write(head.data(), head.size());
    const std::vector<uint8_t> body = Sequence(30);
    writer.Write(body.data(), body.size());
    EXPECT_EQ(writer.GetPosition(), 33u);
    EXPECT_TRUE(writer.CompleteWriting());
    // 5 bytes fill block 0, 24 go straight into blocks 1 to 3, 1 lands in block 4.
    EXPECT_EQ(sink.events,
              (std::vector<std::string>{"lock 0", "unlock 0", "direct 3", "lock 4", "unlock 4", "complete 33"}));
    std::vector<uint8_t> expected = head;
    expected.insert(expected.end(), body.begin(), body.end());
    EXPECT_EQ(sink.bytes, expected);
}

TEST(CachedWriter, AlignmentPadsWithZerosUpToTheBoundary)
{
    const struct
    {
        size_t written;
        bool sixteen;
        size_t padded;
    } cases[] = {{0, false, 0}, {1, false, 4}, {4, false, 4}, {6, false, 8}, {0, true, 0}, {5, true, 16}, {16, true, 16}};
    for (const auto& c : cases)
    {
        dynamic_array<uint8_t> buffer(kMemTempAlloc);
        MemoryCacheWriter sink(buffer);
        CachedWriter writer;
        writer.InitWrite(sink);
        const std::vector<uint8_t> bytes(c.written, 0xAB);
        writer.Write(bytes.data(), bytes.size());
        if (c.sixteen)
            writer.Align16Write();
        else
            writer.Align4Write();
        EXPECT_TRUE(writer.CompleteWriting());
        Bytes expected(c.written, 0xAB);
        expected.resize(c.padded, 0);
        EXPECT_EQ(ToBytes(buffer), expected) << c.written << (c.sixteen ? " to 16" : " to 4");
    }
}
} // namespace
