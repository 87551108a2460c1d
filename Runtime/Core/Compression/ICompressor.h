#pragma once
// The compression side of a codec, obtained from CreateCompressor. Codec objects hold no data and
// may be shared across threads; a stream state (the void* the caller keeps) belongs to one caller
// at a time. Sizes are in bytes; a size pointer carries the capacity in and the amount out.
#include <cstddef>

#include "Runtime/Core/Compression/CompressionTypes.h"

class ICompressor
{
public:
    virtual ~ICompressor() = default;

    virtual CompressionType GetType() const = 0;
    // The worst-case compressed size of srcSize bytes.
    virtual size_t CalculateCompressedBufferSize(size_t srcSize) const = 0;
    virtual bool CompressMemory(const void* src, size_t srcSize, void* dst, size_t* dstSize,
                                CompressionLevel level) const = 0;
    // False when the codec offers no stream compression.
    virtual bool CompressStreamInit(void** state, CompressionLevel level) const = 0;
    virtual void CompressStreamDeinit(void* state) const = 0;
    virtual bool CompressStream(void* state, const void* src, size_t* srcSize, void* dst, size_t* dstSize,
                                bool finish) const = 0;
};
