#include "Runtime/Serialize/BlockMemoryCacheWriter.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
constexpr size_t kReservedBlockPointers = 256;
constexpr size_t kBlockAlignment = 16;
} // namespace

BlockMemoryCacheWriter::BlockMemoryCacheWriter(MemLabelId label)
    : m_Label(label), m_Blocks(SetCurrentMemoryOwner(label))
{
    m_Blocks.reserve(kReservedBlockPointers);
}

BlockMemoryCacheWriter::~BlockMemoryCacheWriter()
{
    ResizeBlocks(0);
}

void BlockMemoryCacheWriter::ResizeBlocks(size_t count)
{
    for (size_t i = count; i < m_Blocks.size(); ++i)
        OXLEN_FREE(m_Label, m_Blocks[i]);
    const size_t old = m_Blocks.size();
    m_Blocks.resize_uninitialized(count, kResizePolicyDouble);
    for (size_t i = old; i < count; ++i)
        m_Blocks[i] = static_cast<uint8_t*>(OXLEN_MALLOC_ALIGNED(m_Label, kBlockSize, kBlockAlignment));
}

void BlockMemoryCacheWriter::LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end)
{
    ResizeBlocks(std::max(block + 1, m_Blocks.size()));
    *begin = m_Blocks[block];
    *end = *begin + kBlockSize;
    ++m_LockCount;
}

bool BlockMemoryCacheWriter::CompleteWriting(size_t size)
{
    m_Length = size;
    ResizeBlocks(size / kBlockSize + 1);
    return true;
}
