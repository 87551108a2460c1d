#include "Runtime/Core/Compression/Lz4Decompressor.h"

#include <lz4.h>

#include "Runtime/Core/Compression/Lz4Limits.h"

bool Lz4Decompressor::DecompressMemory(const void* src, size_t* srcSize, void* dst, size_t* dstSize) const
{
    if (*srcSize > kLz4MaxBufferSize || *dstSize > kLz4MaxBufferSize)
        return false;
    // The safe decoder checks every length and offset against both buffers: corrupt input fails
    // instead of reading or writing outside them.
    const int decoded =
        LZ4_decompress_safe(static_cast<const char*>(src), static_cast<char*>(dst), int(*srcSize), int(*dstSize));
    // A negative result is an error code, not a size.
    *dstSize = decoded > 0 ? size_t(decoded) : 0;
    return decoded > 0;
}
