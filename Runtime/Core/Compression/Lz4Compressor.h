#pragma once
// LZ4 block compression (no frame). The level is ignored: always the library's default block
// compressor. No stream compression.
#include "Runtime/Core/Compression/ICompressor.h"

class Lz4Compressor final : public ICompressor
{
public:
    CompressionType GetType() const override { return kCompressionLz4; }
    // 0 for inputs beyond what one LZ4 block can hold.
    size_t CalculateCompressedBufferSize(size_t srcSize) const override;
    bool CompressMemory(const void* src, size_t srcSize, void* dst, size_t* dstSize,
                        CompressionLevel level) const override;
    bool CompressStreamInit(void** state, CompressionLevel level) const override { return false; }
    void CompressStreamDeinit(void* state) const override {}
    bool CompressStream(void* state, const void* src, size_t* srcSize, void* dst, size_t* dstSize,
                        bool finish) const override
    {
        return false;
    }
};
