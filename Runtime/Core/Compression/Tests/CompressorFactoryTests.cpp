#include <string>

#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/Compression/CompressorFactory.h"
#include "Runtime/Core/Compression/ICompressor.h"
#include "Runtime/Core/Compression/IDecompressor.h"
#include "Runtime/Core/Tests/LabelCounting.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
using CompressorFactory = LabelCountingTest;

std::string Unsupported(const char* verb, int type)
{
    return std::string(verb) + " this format (" + std::to_string(type) + ") is not supported on this platform.";
}

TEST_F(CompressorFactory, CompressesOnlyLz4)
{
    LogCapture log;
    EXPECT_EQ(CreateCompressor(kCompressionNone, kMemFile), nullptr);
    EXPECT_EQ(log.Count(LogType_Error), 0u);

    const size_t before = Count(kMemFile);
    ICompressor* lz4 = CreateCompressor(kCompressionLz4, kMemFile);
    ASSERT_NE(lz4, nullptr);
    EXPECT_EQ(lz4->GetType(), kCompressionLz4);
    EXPECT_EQ(Count(kMemFile), before + 1);
    OXLEN_DELETE(lz4, kMemFile);
    EXPECT_EQ(Count(kMemFile), before);

    for (int type : {1, 3, 4, 255})
    {
        log.Clear();
        log.Expect(LogType_Error, Unsupported("Compressing", type));
        EXPECT_EQ(CreateCompressor(CompressionType(type), kMemFile), nullptr) << type;
        EXPECT_EQ(log.Count(LogType_Error), 1u) << type;
    }
}

TEST_F(CompressorFactory, DecompressesLz4Lz4HCAndLzma)
{
    LogCapture log;
    EXPECT_EQ(CreateDecompressor(kCompressionNone, kMemFile), nullptr);
    EXPECT_EQ(log.Count(LogType_Error), 0u);

    struct Case
    {
        CompressionType type;
        CompressionType reported;
    };
    const Case cases[] = {
        {kCompressionLzma, kCompressionLzma},
        {kCompressionLz4, kCompressionLz4},
        {kCompressionLz4HC, kCompressionLz4},
    };
    const size_t before = Count(kMemFile);
    for (const Case& c : cases)
    {
        IDecompressor* decompressor = CreateDecompressor(c.type, kMemFile);
        ASSERT_NE(decompressor, nullptr) << c.type;
        EXPECT_EQ(decompressor->GetType(), c.reported) << c.type;
        EXPECT_EQ(Count(kMemFile), before + 1);
        OXLEN_DELETE(decompressor, kMemFile);
    }
    EXPECT_EQ(Count(kMemFile), before);

    for (int type : {4, 99})
    {
        log.Clear();
        log.Expect(LogType_Error, Unsupported("Decompressing", type));
        EXPECT_EQ(CreateDecompressor(CompressionType(type), kMemFile), nullptr) << type;
        EXPECT_EQ(log.Count(LogType_Error), 1u) << type;
    }
}
} // namespace
