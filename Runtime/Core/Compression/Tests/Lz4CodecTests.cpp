#include <algorithm>
#include <climits>
#include <random>
#include <vector>

#include <gtest/gtest.h>
#include <lz4.h>
#include <lz4hc.h>

#include "Runtime/Core/Compression/Lz4Compressor.h"
#include "Runtime/Core/Compression/Lz4Decompressor.h"
#include "Runtime/Core/Compression/Tests/CompressionTestSupport.h"

namespace
{
std::vector<uint8_t> Compress(const std::vector<uint8_t>& data)
{
    Lz4Compressor compressor;
    std::vector<uint8_t> block(compressor.CalculateCompressedBufferSize(data.size()));
    size_t size = block.size();
    EXPECT_TRUE(compressor.CompressMemory(data.data(), data.size(), block.data(), &size, kCompressionLevelMaximum));
    block.resize(size);
    block.shrink_to_fit();
    return block;
}

// Decodes into a guarded buffer of `capacity` bytes; the guards must survive whatever the input.
bool Decode(const std::vector<uint8_t>& block, size_t capacity, std::vector<uint8_t>* out = nullptr)
{
    Lz4Decompressor decompressor;
    GuardedBuffer buffer(capacity);
    size_t srcSize = block.size();
    size_t dstSize = capacity;
    const bool ok = decompressor.DecompressMemory(block.data(), &srcSize, buffer.data(), &dstSize);
    EXPECT_TRUE(buffer.GuardsIntact());
    EXPECT_EQ(srcSize, block.size());
    EXPECT_LE(dstSize, capacity);
    if (!ok)
    {
        EXPECT_EQ(dstSize, 0u);
    }
    if (out != nullptr)
        *out = buffer.Contents(dstSize);
    return ok;
}

TEST(Lz4Codec, RoundTrips)
{
    for (bool compressible : {true, false})
    {
        for (size_t size : {1u, 15u, 17u, 4096u, 65537u, 300001u})
        {
            SCOPED_TRACE(testing::Message() << size << (compressible ? " text" : " noise"));
            const std::vector<uint8_t> data = MakeTestData(size, uint32_t(size), compressible);
            const std::vector<uint8_t> block = Compress(data);
            if (compressible && size > 4096)
            {
                EXPECT_LT(block.size(), data.size() / 2);
            }
            std::vector<uint8_t> decoded;
            ASSERT_TRUE(Decode(block, size, &decoded));
            EXPECT_EQ(decoded, data);
        }
    }
}

// The high-compression encoder writes the same block format.
TEST(Lz4Codec, ReadsHighCompressionBlocks)
{
    const std::vector<uint8_t> data = MakeTestData(50000, 5);
    std::vector<uint8_t> block(LZ4_compressBound(int(data.size())));
    const int size = LZ4_compress_HC(reinterpret_cast<const char*>(data.data()), reinterpret_cast<char*>(block.data()),
                                     int(data.size()), int(block.size()), LZ4HC_CLEVEL_MAX);
    ASSERT_GT(size, 0);
    block.resize(size_t(size));
    std::vector<uint8_t> decoded;
    ASSERT_TRUE(Decode(block, data.size(), &decoded));
    EXPECT_EQ(decoded, data);
}

TEST(Lz4Codec, SizesBeyondTheLibraryAreRefused)
{
    Lz4Compressor compressor;
    EXPECT_GE(compressor.CalculateCompressedBufferSize(1000), 1000u);
    EXPECT_EQ(compressor.CalculateCompressedBufferSize(LZ4_MAX_INPUT_SIZE),
              size_t(LZ4_compressBound(LZ4_MAX_INPUT_SIZE)));
    // Narrowed to int these would look like small sizes with small bounds.
    EXPECT_EQ(compressor.CalculateCompressedBufferSize(size_t(LZ4_MAX_INPUT_SIZE) + 1), 0u);
    EXPECT_EQ(compressor.CalculateCompressedBufferSize((size_t(1) << 32) + 10), 0u);

    uint8_t src[16] = {};
    uint8_t dst[64];
    size_t dstSize = sizeof(dst);
    EXPECT_FALSE(compressor.CompressMemory(src, 0x7FFFFFFF, dst, &dstSize, kCompressionLevelNormal));
    dstSize = 0x7FFFFFFF;
    EXPECT_FALSE(compressor.CompressMemory(src, sizeof(src), dst, &dstSize, kCompressionLevelNormal));

    Lz4Decompressor decompressor;
    size_t srcSize = 0x7FFFFFFF;
    dstSize = sizeof(dst);
    EXPECT_FALSE(decompressor.DecompressMemory(src, &srcSize, dst, &dstSize));
    srcSize = sizeof(src);
    dstSize = 0x7FFFFFFF;
    EXPECT_FALSE(decompressor.DecompressMemory(src, &srcSize, dst, &dstSize));
}

TEST(Lz4Codec, TooSmallBuffersFail)
{
    const std::vector<uint8_t> data = MakeTestData(10000, 3, false);
    Lz4Compressor compressor;
    std::vector<uint8_t> small(data.size() / 2);
    size_t size = small.size();
    EXPECT_FALSE(compressor.CompressMemory(data.data(), data.size(), small.data(), &size, kCompressionLevelFast));
    EXPECT_EQ(size, 0u);

    const std::vector<uint8_t> block = Compress(data);
    EXPECT_FALSE(Decode(block, data.size() - 1));
}

// A cut block never decodes whole. Most cuts fail; a cut that happens to end a sequence leaves a
// valid shorter block, whose output is short (callers compare the size with the expected one).
// Either way nothing is written outside the destination.
TEST(Lz4Codec, TruncatedBlocksNeverDecodeWhole)
{
    const std::vector<uint8_t> data = MakeTestData(3000, 11);
    const std::vector<uint8_t> block = Compress(data);
    size_t failures = 0;
    for (size_t length = 0; length < block.size(); ++length)
    {
        const std::vector<uint8_t> cut(block.begin(), block.begin() + length);
        std::vector<uint8_t> decoded;
        if (!Decode(cut, data.size(), &decoded))
        {
            ++failures;
            continue;
        }
        EXPECT_LT(decoded.size(), data.size()) << length;
        EXPECT_TRUE(std::equal(decoded.begin(), decoded.end(), data.begin())) << length;
    }
    EXPECT_GT(failures, block.size() * 9 / 10);
}

TEST(Lz4Codec, CorruptBlocksStayInsideTheirBuffers)
{
    // A match that reaches back before the start of the output.
    const uint8_t badOffset[] = {0x1F, 'x', 0x40, 0x00, 0x50, 'a', 'b', 'c', 'd', 'e'};
    EXPECT_FALSE(Decode(std::vector<uint8_t>(badOffset, badOffset + sizeof(badOffset)), 100));

    // Random damage may go unnoticed by the block format (it has no checksum) but must never
    // reach outside the buffers.
    const std::vector<uint8_t> data = MakeTestData(5000, 21);
    const std::vector<uint8_t> block = Compress(data);
    std::mt19937 random(2024);
    int failures = 0;
    for (int trial = 0; trial < 400; ++trial)
    {
        std::vector<uint8_t> damaged = block;
        for (int flips = 1 + int(random() % 4); flips > 0; --flips)
            damaged[random() % damaged.size()] ^= uint8_t(1u << (random() % 8));
        failures += Decode(damaged, data.size()) ? 0 : 1;
    }
    EXPECT_GT(failures, 0);
}

TEST(Lz4Codec, OffersNoStreaming)
{
    Lz4Compressor compressor;
    Lz4Decompressor decompressor;
    void* state = nullptr;
    EXPECT_FALSE(compressor.CompressStreamInit(&state, kCompressionLevelNormal));
    EXPECT_FALSE(decompressor.DecompressStreamInit(&state));
    EXPECT_EQ(state, nullptr);
    uint8_t byte = 0;
    size_t srcSize = 1;
    size_t dstSize = 1;
    EXPECT_FALSE(compressor.CompressStream(state, &byte, &srcSize, &byte, &dstSize, true));
    EXPECT_FALSE(decompressor.DecompressStream(state, &byte, &srcSize, &byte, &dstSize, true));
    compressor.CompressStreamDeinit(state);
    decompressor.DecompressStreamDeinit(state);
}
} // namespace
