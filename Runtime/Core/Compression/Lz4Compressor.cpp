#include "Runtime/Core/Compression/Lz4Compressor.h"

#include <lz4.h>

#include "Runtime/Core/Compression/Lz4Limits.h"

size_t Lz4Compressor::CalculateCompressedBufferSize(size_t srcSize) const
{
    // Narrowing a larger size to the library's int would give the bound of a wrapped, smaller size.
    if (srcSize > size_t(LZ4_MAX_INPUT_SIZE))
        return 0;
    return size_t(LZ4_compressBound(int(srcSize)));
}

bool Lz4Compressor::CompressMemory(const void* src, size_t srcSize, void* dst, size_t* dstSize,
                                   CompressionLevel level) const
{
    if (srcSize > kLz4MaxBufferSize || *dstSize > kLz4MaxBufferSize)
        return false;
    const int written =
        LZ4_compress_default(static_cast<const char*>(src), static_cast<char*>(dst), int(srcSize), int(*dstSize));
    *dstSize = size_t(written);
    return written > 0;
}
