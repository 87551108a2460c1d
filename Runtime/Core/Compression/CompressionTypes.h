#pragma once
// Compression types and levels. The type numbers are stored in archives and never change.
#include <cstdint>

enum CompressionType : uint32_t
{
    kCompressionNone = 0,
    kCompressionLzma = 1,
    kCompressionLz4 = 2,
    // LZ4 at high compression: the same block format, read by the LZ4 decoder.
    kCompressionLz4HC = 3,
};

enum CompressionLevel : int32_t
{
    kCompressionLevelFastest = 1,
    kCompressionLevelFast = 2,
    kCompressionLevelNormal = 3,
    kCompressionLevelHigh = 4,
    kCompressionLevelMaximum = 5,
};
