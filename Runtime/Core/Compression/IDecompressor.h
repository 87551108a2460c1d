#pragma once
// The decompression side of a codec, obtained from CreateDecompressor. Codec objects hold no data
// and may be shared across threads; a stream state (the void* the caller keeps) belongs to one
// caller at a time. Sizes are in bytes; a size pointer carries the input available or the output
// space in, and the amount consumed or produced out. A failed call reports false; what it wrote
// into the destination is then undefined, but it never writes outside the destination buffer.
#include <cstddef>

#include "Runtime/Core/Compression/CompressionTypes.h"

class IDecompressor
{
public:
    virtual ~IDecompressor() = default;

    virtual CompressionType GetType() const = 0;
    virtual bool DecompressMemory(const void* src, size_t* srcSize, void* dst, size_t* dstSize) const = 0;
    // False when the codec offers no stream decompression.
    virtual bool DecompressStreamInit(void** state) const = 0;
    virtual void DecompressStreamDeinit(void* state) const = 0;
    // `finish`: no more input follows this call's.
    virtual bool DecompressStream(void* state, const void* src, size_t* srcSize, void* dst, size_t* dstSize,
                                  bool finish) const = 0;
};
