#include "Runtime/Serialize/MemoryCacheReader.h"

#include <algorithm>
#include <cstring>

void MemoryCacheReader::DirectRead(void* data, size_t position, size_t size)
{
    if (size != 0)
        memcpy(data, m_Memory.data() + position, size);
}

void MemoryCacheReader::LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end)
{
    const size_t start = block * kBlockSize;
    if (start < m_Memory.size())
    {
        *begin = m_Memory.data() + start;
        *end = *begin + std::min(kBlockSize, m_Memory.size() - start);
    }
    else
    {
        *begin = nullptr;
        *end = nullptr;
    }
    ++m_LockCount;
}
