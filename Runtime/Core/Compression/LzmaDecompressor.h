#pragma once
// LZMA decompression over the LZMA SDK decoder. A block is the SDK's 5 property bytes (the
// properties byte and the 32-bit little-endian dictionary size) followed by the raw LZMA stream,
// with no uncompressed-size field; the stream may end without an end marker once the expected
// output is complete. Decoder tables and stream states live under the label File.
#include "Runtime/Core/Compression/IDecompressor.h"

class LzmaDecompressor final : public IDecompressor
{
public:
    CompressionType GetType() const override { return kCompressionLzma; }
    // On success *srcSize is the input consumed (with the 5 header bytes) and *dstSize the output
    // produced; on failure both are left as given.
    bool DecompressMemory(const void* src, size_t* srcSize, void* dst, size_t* dstSize) const override;
    // Creates the state when *state is null, otherwise resets it for a new block.
    bool DecompressStreamInit(void** state) const override;
    void DecompressStreamDeinit(void* state) const override;
    // The first call needs the 5 header bytes at least. Decodes until the output space is full,
    // the input runs out or the stream's end marker is reached.
    bool DecompressStream(void* state, const void* src, size_t* srcSize, void* dst, size_t* dstSize,
                          bool finish) const override;
};
