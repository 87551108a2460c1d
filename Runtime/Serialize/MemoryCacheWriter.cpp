#include "Runtime/Serialize/MemoryCacheWriter.h"

namespace
{
constexpr size_t kMinimumSize = 256;
constexpr size_t kGrowthStep = 4096;
} // namespace

void MemoryCacheWriter::LockCacheBlock(size_t, uint8_t** begin, uint8_t** end)
{
    if (m_Memory.size() < kMinimumSize)
        m_Memory.resize_uninitialized(kMinimumSize, kResizePolicyExact);
    *begin = m_Memory.data();
    *end = m_Memory.data() + m_Memory.size();
    ++m_LockCount;
}

void MemoryCacheWriter::PreallocateForWrite(size_t, uint8_t** begin, uint8_t** end, size_t size)
{
    const size_t newSize = (size + m_Memory.size() + kGrowthStep - 1) / kGrowthStep * kGrowthStep;
    if (newSize <= m_Memory.size())
        return;
    m_Memory.resize_uninitialized(newSize, kResizePolicyDouble);
    *begin = m_Memory.data();
    *end = m_Memory.data() + m_Memory.size();
}

bool MemoryCacheWriter::CompleteWriting(size_t size)
{
    m_Memory.resize_uninitialized(size, kResizePolicyExact);
    if (m_Memory.owns_data() && m_Memory.capacity() - size > size / 8)
        m_Memory.shrink_to_fit();
    return true;
}
