#pragma once
// LZ4 block decompression (no frame), for LZ4 and LZ4HC blocks alike. No stream decompression.
#include "Runtime/Core/Compression/IDecompressor.h"

class Lz4Decompressor final : public IDecompressor
{
public:
    CompressionType GetType() const override { return kCompressionLz4; }
    // Decodes exactly *srcSize bytes into at most *dstSize; *srcSize is left as given.
    bool DecompressMemory(const void* src, size_t* srcSize, void* dst, size_t* dstSize) const override;
    bool DecompressStreamInit(void** state) const override { return false; }
    void DecompressStreamDeinit(void* state) const override {}
    bool DecompressStream(void* state, const void* src, size_t* srcSize, void* dst, size_t* dstSize,
                          bool finish) const override
    {
        return false;
    }
};
