#include "Runtime/Core/Compression/LzmaDecompressor.h"

#include <lzma/LzmaDec.h>

#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
// The decoder's probability tables and dictionary. A corrupt header may ask for a dictionary of up
// to 4 GB: the SDK expects null when that cannot be had, and reports it as a failure.
void* LzmaAlloc(void*, size_t size)
{
    return malloc_internal(size, 16, kMemFile, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
}

void LzmaFree(void*, void* address)
{
    free_alloc_internal(address, kMemFile, __FILE__, __LINE__);
}

ISzAlloc g_LzmaAllocator = {LzmaAlloc, LzmaFree};

struct LzmaStreamState
{
    CLzmaDec decoder;
    bool started;
};

const size_t kHeaderSize = LZMA_PROPS_SIZE;
static_assert(kHeaderSize == 5, "properties byte and 32-bit dictionary size");
} // namespace

bool LzmaDecompressor::DecompressMemory(const void* src, size_t* srcSize, void* dst, size_t* dstSize) const
{
    if (*srcSize < kHeaderSize)
        return false;
    const Byte* header = static_cast<const Byte*>(src);
    SizeT consumed = *srcSize - kHeaderSize;
    SizeT produced = *dstSize;
    ELzmaStatus status;
    const SRes result = LzmaDecode(static_cast<Byte*>(dst), &produced, header + kHeaderSize, &consumed, header,
                                   kHeaderSize, LZMA_FINISH_ANY, &status, &g_LzmaAllocator);
    if (result != SZ_OK)
        return false;
    *srcSize = consumed + kHeaderSize;
    *dstSize = produced;
    return true;
}

bool LzmaDecompressor::DecompressStreamInit(void** state) const
{
    LzmaStreamState* stream = static_cast<LzmaStreamState*>(*state);
    if (stream == nullptr)
    {
        stream = OXLEN_NEW(LzmaStreamState, kMemFile);
        LzmaDec_Construct(&stream->decoder);
        *state = stream;
    }
    else
    {
        LzmaDec_Free(&stream->decoder, &g_LzmaAllocator);
        LzmaDec_Construct(&stream->decoder);
    }
    stream->started = false;
    return true;
}

void LzmaDecompressor::DecompressStreamDeinit(void* state) const
{
    LzmaStreamState* stream = static_cast<LzmaStreamState*>(state);
    if (stream == nullptr)
        return;
    LzmaDec_Free(&stream->decoder, &g_LzmaAllocator);
    OXLEN_DELETE(stream, kMemFile);
}

bool LzmaDecompressor::DecompressStream(void* state, const void* src, size_t* srcSize, void* dst, size_t* dstSize,
                                        bool finish) const
{
    LzmaStreamState* stream = static_cast<LzmaStreamState*>(state);
    if (stream == nullptr)
        return false;

    // No input may come as a null pointer; the decoder still gets a valid address.
    static const Byte kNoInput = 0;
    const Byte* input = src != nullptr ? static_cast<const Byte*>(src) : &kNoInput;
    const size_t available = src != nullptr ? *srcSize : 0;
    size_t consumed = 0;
    if (!stream->started)
    {
        if (available < kHeaderSize)
            return false;
        if (LzmaDec_Allocate(&stream->decoder, input, kHeaderSize, &g_LzmaAllocator) != SZ_OK)
            return false;
        LzmaDec_Init(&stream->decoder);
        stream->started = true;
        consumed = kHeaderSize;
    }

    Byte* output = static_cast<Byte*>(dst);
    size_t produced = 0;
    const ELzmaFinishMode finishMode = finish ? LZMA_FINISH_END : LZMA_FINISH_ANY;
    while (produced < *dstSize)
    {
        SizeT outChunk = *dstSize - produced;
        SizeT inChunk = available - consumed;
        ELzmaStatus status;
        if (LzmaDec_DecodeToBuf(&stream->decoder, output + produced, &outChunk, input + consumed, &inChunk, finishMode,
                                &status) != SZ_OK)
            return false;
        consumed += inChunk;
        produced += outChunk;
        if (status == LZMA_STATUS_FINISHED_WITH_MARK || status == LZMA_STATUS_NEEDS_MORE_INPUT)
            break;
        if (inChunk == 0 && outChunk == 0)
            break;
    }
    *srcSize = consumed;
    *dstSize = produced;
    return true;
}
