#pragma once
// Raw bit arrays for per-handle flags and masks: 32-bit words, bit i in word i / 32 at position
// i mod 32 (least significant bit first). The arrays carry no size; callers keep the bit count.
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemLabel.h"

namespace BitSetUtility
{
constexpr size_t kBitsPerBlock = 32;

constexpr size_t GetNumberOfBlocks(size_t bitCount)
{
    return (bitCount + kBitsPerBlock - 1) / kBitsPerBlock;
}

inline bool IsBitSet(const uint32_t* bits, size_t index)
{
    return (bits[index / kBitsPerBlock] >> (index % kBitsPerBlock)) & 1u;
}

inline void SetBit(uint32_t* bits, size_t index, bool value)
{
    const uint32_t mask = 1u << (index % kBitsPerBlock);
    uint32_t& word = bits[index / kBitsPerBlock];
    word = value ? word | mask : word & ~mask;
}

// A zeroed array for bitCount bits, 16-byte aligned.
[[nodiscard]] uint32_t* CreateBitSet(size_t bitCount, const MemLabelId& label);
void InitBitSet(uint32_t* bits, size_t bitCount);
// Frees the array and nulls the pointer.
void DestroyBitSet(uint32_t*& bits, const MemLabelId& label);
// Copies count bits from bit srcStart of src to bit dstStart of dst; other destination bits keep
// their values. The ranges must not overlap.
void CopyBits(const uint32_t* src, size_t srcStart, size_t count, uint32_t* dst, size_t dstStart);
} // namespace BitSetUtility
