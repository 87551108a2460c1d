#include "Runtime/Utilities/BitSetUtility.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"

namespace BitSetUtility
{
namespace
{
void CopyBitByBit(const uint32_t* src, size_t srcStart, size_t count, uint32_t* dst, size_t dstStart)
{
    for (size_t i = 0; i < count; ++i)
        SetBit(dst, dstStart + i, IsBitSet(src, srcStart + i));
}
} // namespace

uint32_t* CreateBitSet(size_t bitCount, const MemLabelId& label)
{
    const size_t bytes = GetNumberOfBlocks(bitCount) * sizeof(uint32_t);
    uint32_t* bits = static_cast<uint32_t*>(OXLEN_MALLOC_ALIGNED(label, bytes, 16));
    memset(bits, 0, bytes);
    return bits;
}

void InitBitSet(uint32_t* bits, size_t bitCount)
{
    memset(bits, 0, GetNumberOfBlocks(bitCount) * sizeof(uint32_t));
}

void DestroyBitSet(uint32_t*& bits, const MemLabelId& label)
{
    OXLEN_FREE(label, bits);
    bits = nullptr;
}

void CopyBits(const uint32_t* src, size_t srcStart, size_t count, uint32_t* dst, size_t dstStart)
{
    // Whole words pay off only when both sides share the position within a word; a short run
    // is not worth the three phases.
    if (count < 64 || srcStart % kBitsPerBlock != dstStart % kBitsPerBlock)
    {
        CopyBitByBit(src, srcStart, count, dst, dstStart);
        return;
    }

    const size_t head = (kBitsPerBlock - srcStart % kBitsPerBlock) % kBitsPerBlock;
    CopyBitByBit(src, srcStart, head, dst, dstStart);
    srcStart += head;
    dstStart += head;
    count -= head;

    const size_t words = count / kBitsPerBlock;
    memcpy(dst + dstStart / kBitsPerBlock, src + srcStart / kBitsPerBlock, words * sizeof(uint32_t));
    const size_t copied = words * kBitsPerBlock;

    CopyBitByBit(src, srcStart + copied, count - copied, dst, dstStart + copied);
}
} // namespace BitSetUtility
