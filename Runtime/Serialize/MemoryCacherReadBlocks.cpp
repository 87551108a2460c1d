#include "Runtime/Serialize/MemoryCacherReadBlocks.h"

#include <algorithm>

#include "Runtime/Serialize/ReadFileCache.h"

MemoryCacherReadBlocks::MemoryCacherReadBlocks(uint8_t** blocks, int length, size_t blockSize)
    : m_Blocks(blocks), m_Length(length > 0 ? size_t(length) : 0), m_BlockSize(blockSize)
{
}

void MemoryCacherReadBlocks::DirectRead(void* data, size_t position, size_t size)
{
    ReadFileCache(*this, data, position, size);
}

void MemoryCacherReadBlocks::LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end)
{
    const size_t start = block * m_BlockSize;
    if (m_Blocks == nullptr || start >= m_Length)
    {
        *begin = nullptr;
        *end = nullptr;
        return;
    }
    *begin = m_Blocks[block];
    *end = *begin + std::min(m_BlockSize, m_Length - start);
}
