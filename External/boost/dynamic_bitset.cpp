#include "External/boost/dynamic_bitset.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
constexpr size_t kBlockAlignment = 4;

uint64_t BlocksFor(uint64_t bitCount)
{
    return (bitCount + dynamic_bitset::bits_per_block - 1) / dynamic_bitset::bits_per_block;
}

dynamic_bitset::block_type* AllocateBlocks(uint64_t count, const MemLabelId& label)
{
    return static_cast<dynamic_bitset::block_type*>(
        OXLEN_MALLOC_ALIGNED(label, count * sizeof(dynamic_bitset::block_type), kBlockAlignment));
}
} // namespace

dynamic_bitset::dynamic_bitset(uint64_t bitCount, const MemLabelId& label)
    : m_Label(label), m_Blocks(nullptr), m_BitCount(bitCount), m_BlockCount(BlocksFor(bitCount))
{
    if (m_BlockCount == 0)
        return;
    m_Blocks = AllocateBlocks(m_BlockCount, m_Label);
    memset(m_Blocks, 0, m_BlockCount * sizeof(block_type));
}

dynamic_bitset::~dynamic_bitset()
{
    OXLEN_FREE(m_Label, m_Blocks);
}

void dynamic_bitset::resize(uint64_t bitCount, bool value)
{
    if (bitCount == m_BitCount)
        return;
    if (bitCount == 0)
    {
        OXLEN_FREE(m_Label, m_Blocks);
        m_Blocks = nullptr;
        m_BitCount = 0;
        m_BlockCount = 0;
        return;
    }

    const uint64_t blockCount = BlocksFor(bitCount);
    block_type* blocks = AllocateBlocks(blockCount, m_Label);
    if (bitCount < m_BitCount)
    {
        memcpy(blocks, m_Blocks, blockCount * sizeof(block_type));
    }
    else
    {
        if (m_BlockCount != 0)
            memcpy(blocks, m_Blocks, m_BlockCount * sizeof(block_type));
        memset(blocks + m_BlockCount, value ? 0xFF : 0x00, (blockCount - m_BlockCount) * sizeof(block_type));
        // The old last word's bits above the old count are 0 and now belong to the set.
        const uint64_t usedInLast = m_BitCount % bits_per_block;
        if (value && usedInLast != 0)
            blocks[m_BlockCount - 1] |= ~block_type(0) << usedInLast;
    }
    OXLEN_FREE(m_Label, m_Blocks);
    m_Blocks = blocks;
    m_BitCount = bitCount;
    m_BlockCount = blockCount;

    const uint64_t usedInLast = m_BitCount % bits_per_block;
    if (usedInLast != 0)
        m_Blocks[m_BlockCount - 1] &= ~(~block_type(0) << usedInLast);
}
