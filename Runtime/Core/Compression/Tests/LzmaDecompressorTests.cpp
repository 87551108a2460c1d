#include <algorithm>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Core/Compression/LzmaDecompressor.h"
#include "Runtime/Core/Compression/Tests/CompressionTestSupport.h"
#include "Runtime/Core/Tests/LabelCounting.h"

namespace
{
struct MemoryResult
{
    bool ok;
    size_t consumed;
    std::vector<uint8_t> output;
};

// Decodes into a guarded buffer of `capacity` bytes; the guards must survive whatever the input.
MemoryResult DecodeInMemory(const std::vector<uint8_t>& block, size_t capacity)
{
    LzmaDecompressor decompressor;
    GuardedBuffer buffer(capacity);
    size_t srcSize = block.size();
    size_t dstSize = capacity;
    const bool ok = decompressor.DecompressMemory(block.data(), &srcSize, buffer.data(), &dstSize);
    EXPECT_TRUE(buffer.GuardsIntact());
    if (!ok)
    {
        EXPECT_EQ(srcSize, block.size());
        EXPECT_EQ(dstSize, capacity);
    }
    EXPECT_LE(srcSize, block.size());
    EXPECT_LE(dstSize, capacity);
    return MemoryResult{ok, srcSize, buffer.Contents(ok ? dstSize : 0)};
}

// Feeds the block in pieces of `inPiece` bytes (the first at least the 5 header bytes) into output
// pieces of `outPiece` bytes, the way a reader fills a window: unconsumed input is offered again.
bool DecodeStreamed(const std::vector<uint8_t>& block, size_t total, size_t inPiece, size_t outPiece,
                    std::vector<uint8_t>& output)
{
    LzmaDecompressor decompressor;
    void* state = nullptr;
    EXPECT_TRUE(decompressor.DecompressStreamInit(&state));
    GuardedBuffer buffer(total);
    size_t inPos = 0;
    size_t outPos = 0;
    bool ok = true;
    while (ok && outPos < total)
    {
        const size_t inAvailable =
            std::min(std::max(inPiece, inPos == 0 ? size_t(5) : size_t(0)), block.size() - inPos);
        const size_t outAvailable = std::min(outPiece, total - outPos);
        const bool finish = inPos + inAvailable == block.size() && outPos + outAvailable == total;
        size_t srcSize = inAvailable;
        size_t dstSize = outAvailable;
        ok = decompressor.DecompressStream(state, block.data() + inPos, &srcSize, buffer.data() + outPos, &dstSize,
                                           finish);
        if (ok && srcSize == 0 && dstSize == 0)
            ok = false; // stuck: neither input taken nor output made
        EXPECT_LE(srcSize, inAvailable);
        EXPECT_LE(dstSize, outAvailable);
        inPos += srcSize;
        outPos += dstSize;
    }
    decompressor.DecompressStreamDeinit(state);
    EXPECT_TRUE(buffer.GuardsIntact());
    output = buffer.Contents(outPos);
    return ok;
}

TEST(LzmaDecompressor, DecodesBlocksInMemory)
{
    for (bool endMarker : {false, true})
    {
        for (size_t size : {1u, 1000u, 65543u, 300001u})
        {
            SCOPED_TRACE(testing::Message() << size << (endMarker ? " with end marker" : ""));
            const std::vector<uint8_t> data = MakeTestData(size, uint32_t(size) + 1, size != 65543u);
            const std::vector<uint8_t> block = EncodeLzmaBlock(data, endMarker);
            const MemoryResult result = DecodeInMemory(block, size);
            ASSERT_TRUE(result.ok);
            EXPECT_EQ(result.output, data);
            // The count includes the 5 header bytes. Once the destination is full the decoder
            // stops, before an end marker and the last bytes of the range coder's flush.
            EXPECT_LE(result.consumed, block.size());
            EXPECT_GE(result.consumed + 6, block.size());
            // Bytes after the block are not taken.
            std::vector<uint8_t> padded = block;
            padded.resize(block.size() + 100, 0x5A);
            const MemoryResult again = DecodeInMemory(padded, size);
            EXPECT_TRUE(again.ok);
            EXPECT_EQ(again.consumed, result.consumed);
        }
    }
}

// A larger destination is filled only as far as a stream with an end marker goes.
TEST(LzmaDecompressor, StopsAtTheEndMarker)
{
    const std::vector<uint8_t> data = MakeTestData(777, 8);
    const std::vector<uint8_t> block = EncodeLzmaBlock(data, true);
    const MemoryResult result = DecodeInMemory(block, 5000);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.output, data);
    EXPECT_EQ(result.consumed, block.size());
}

TEST(LzmaDecompressor, BadHeadersFail)
{
    std::vector<uint8_t> block = EncodeLzmaBlock(MakeTestData(500, 9), false);
    // Properties byte 225 and above name no lc/lp/pb combination.
    block[0] = 225;
    EXPECT_FALSE(DecodeInMemory(block, 500).ok);
    for (size_t length = 0; length < 5; ++length)
        EXPECT_FALSE(DecodeInMemory(std::vector<uint8_t>(block.begin(), block.begin() + length), 500).ok) << length;
}

// Truncated input runs out before the destination is full: failure, whatever the cut.
TEST(LzmaDecompressor, TruncatedBlocksFail)
{
    const std::vector<uint8_t> data = MakeTestData(20000, 10);
    for (bool endMarker : {false, true})
    {
        const std::vector<uint8_t> block = EncodeLzmaBlock(data, endMarker);
        for (size_t length : {size_t(5), size_t(6), size_t(10), block.size() / 3, block.size() / 2, block.size() - 12})
        {
            const std::vector<uint8_t> cut(block.begin(), block.begin() + length);
            EXPECT_FALSE(DecodeInMemory(cut, data.size()).ok) << length;
            std::vector<uint8_t> streamed;
            EXPECT_FALSE(DecodeStreamed(cut, data.size(), 300, 1000, streamed) && streamed.size() == data.size())
                << length;
        }
    }
}

TEST(LzmaDecompressor, CorruptBlocksStayInsideTheirBuffers)
{
    // A first symbol that is a match: there is nothing before it to copy from.
    const std::vector<uint8_t> data = MakeTestData(4000, 12);
    const std::vector<uint8_t> block = EncodeLzmaBlock(data, false);
    std::mt19937 random(77);
    int failures = 0;
    for (int trial = 0; trial < 300; ++trial)
    {
        std::vector<uint8_t> damaged = block;
        for (int flips = 1 + int(random() % 4); flips > 0; --flips)
        {
            // Keep the header sane so that the damage reaches the decoder proper.
            const size_t at = 5 + random() % (damaged.size() - 5);
            damaged[at] ^= uint8_t(1u << (random() % 8));
        }
        failures += DecodeInMemory(damaged, data.size()).ok ? 0 : 1;
        std::vector<uint8_t> streamed;
        DecodeStreamed(damaged, data.size(), 97, 333, streamed);
    }
    EXPECT_GT(failures, 0);
}

// Any split of input and output gives what one in-memory decode gives.
TEST(LzmaDecompressor, StreamedDecodeEqualsMemoryDecode)
{
    struct Case
    {
        size_t inPiece, outPiece;
    };
    const Case cases[] = {{5, 100000}, {1, 1}, {7, 13}, {4096, 4096}, {100000, 1}, {1000, 65536}, {100000, 100000}};
    for (bool endMarker : {false, true})
    {
        const std::vector<uint8_t> data = MakeTestData(70001, 13);
        const std::vector<uint8_t> block = EncodeLzmaBlock(data, endMarker, 1u << 12);
        const MemoryResult memory = DecodeInMemory(block, data.size());
        ASSERT_TRUE(memory.ok);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.inPiece << " / " << c.outPiece << (endMarker ? " end marker" : ""));
            std::vector<uint8_t> streamed;
            ASSERT_TRUE(DecodeStreamed(block, data.size(), c.inPiece, c.outPiece, streamed));
            EXPECT_EQ(streamed, memory.output);
        }
    }
}

TEST(LzmaDecompressor, StreamNeedsTheWholeHeaderFirst)
{
    const std::vector<uint8_t> data = MakeTestData(3000, 14);
    const std::vector<uint8_t> block = EncodeLzmaBlock(data, false);
    LzmaDecompressor decompressor;
    void* state = nullptr;
    ASSERT_TRUE(decompressor.DecompressStreamInit(&state));
    std::vector<uint8_t> output(data.size());

    size_t srcSize = 4;
    size_t dstSize = output.size();
    EXPECT_FALSE(decompressor.DecompressStream(state, block.data(), &srcSize, output.data(), &dstSize, false));
    EXPECT_EQ(srcSize, 4u);
    EXPECT_EQ(dstSize, output.size());

    // Nothing was consumed: the same block decodes from its start.
    srcSize = block.size();
    ASSERT_TRUE(decompressor.DecompressStream(state, block.data(), &srcSize, output.data(), &dstSize, true));
    EXPECT_EQ(dstSize, data.size());
    EXPECT_EQ(output, data);

    // Past the output's end there is nothing more to do; no input may come as null.
    srcSize = 0;
    dstSize = 0;
    EXPECT_TRUE(decompressor.DecompressStream(state, nullptr, &srcSize, output.data(), &dstSize, true));
    EXPECT_EQ(srcSize, 0u);
    decompressor.DecompressStreamDeinit(state);
}

TEST(LzmaDecompressor, StreamRefusesBadStates)
{
    LzmaDecompressor decompressor;
    const std::vector<uint8_t> block = EncodeLzmaBlock(MakeTestData(100, 15), false);
    uint8_t output[100];
    size_t srcSize = block.size();
    size_t dstSize = sizeof(output);
    EXPECT_FALSE(decompressor.DecompressStream(nullptr, block.data(), &srcSize, output, &dstSize, true));
    decompressor.DecompressStreamDeinit(nullptr);

    void* state = nullptr;
    ASSERT_TRUE(decompressor.DecompressStreamInit(&state));
    std::vector<uint8_t> bad = block;
    bad[0] = 0xFF;
    EXPECT_FALSE(decompressor.DecompressStream(state, bad.data(), &srcSize, output, &dstSize, true));
    decompressor.DecompressStreamDeinit(state);
}

// One state serves block after block: re-initialising drops the previous decoder.
using LzmaStreamState = LabelCountingTest;

TEST_F(LzmaStreamState, InitResetsAndDeinitFreesUnderFile)
{
    const std::vector<uint8_t> first = MakeTestData(5000, 16);
    const std::vector<uint8_t> second = MakeTestData(6000, 17);
    const std::vector<uint8_t> firstBlock = EncodeLzmaBlock(first, false);
    const std::vector<uint8_t> secondBlock = EncodeLzmaBlock(second, true, 1u << 20);
    LzmaDecompressor decompressor;

    const size_t before = Count(kMemFile);
    void* state = nullptr;
    ASSERT_TRUE(decompressor.DecompressStreamInit(&state));
    EXPECT_EQ(Count(kMemFile), before + 1);

    std::vector<uint8_t> output(second.size());
    size_t srcSize = firstBlock.size() / 2;
    size_t dstSize = first.size();
    ASSERT_TRUE(decompressor.DecompressStream(state, firstBlock.data(), &srcSize, output.data(), &dstSize, false));
    // The state, the probability tables and the dictionary.
    EXPECT_EQ(Count(kMemFile), before + 3);

    void* again = state;
    ASSERT_TRUE(decompressor.DecompressStreamInit(&again));
    EXPECT_EQ(again, state);
    EXPECT_EQ(Count(kMemFile), before + 1);

    srcSize = secondBlock.size();
    dstSize = output.size();
    ASSERT_TRUE(decompressor.DecompressStream(state, secondBlock.data(), &srcSize, output.data(), &dstSize, true));
    EXPECT_EQ(srcSize, secondBlock.size());
    EXPECT_EQ(output, second);

    decompressor.DecompressStreamDeinit(state);
    EXPECT_EQ(Count(kMemFile), before);
}
} // namespace
