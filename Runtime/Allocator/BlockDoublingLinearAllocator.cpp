#include "Runtime/Allocator/BlockDoublingLinearAllocator.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/ScriptTempMallocLabel.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/ThreadSpecificValue.h"

namespace
{
// Created on a thread's first use, destroyed by ThreadCleanup when the thread ends.
ThreadSpecificValue<BlockDoublingLinearAllocator*> gCurrentBlockDoublingLinearAllocator;

// Rounds up to a power-of-two alignment; a size that cannot be rounded becomes SIZE_MAX, which the
// memory manager refuses as an overflow.
size_t RoundUpOrMax(size_t value, size_t alignment)
{
    return value > SIZE_MAX - (alignment - 1) ? SIZE_MAX : (value + alignment - 1) & ~(alignment - 1);
}
} // namespace

BlockDoublingLinearAllocator& BlockDoublingLinearAllocator::GetOrCreate()
{
    // Script temporary memory is counted under Utility and charged to the script temporary pool.
    BlockDoublingLinearAllocator* allocator = gCurrentBlockDoublingLinearAllocator;
    if (allocator == nullptr)
        gCurrentBlockDoublingLinearAllocator = allocator =
            OXLEN_NEW(BlockDoublingLinearAllocator, kMemUtility)(GetScriptTempMallocLabel());
    return *allocator;
}

void BlockDoublingLinearAllocator::ThreadCleanup()
{
    BlockDoublingLinearAllocator* allocator = gCurrentBlockDoublingLinearAllocator;
    OXLEN_DELETE(allocator, kMemUtility);
    gCurrentBlockDoublingLinearAllocator = nullptr;
}

BlockDoublingLinearAllocator::BlockDoublingLinearAllocator(const MemLabelId& label) : m_Label(label)
{
    m_Blocks[0] = static_cast<char*>(
        malloc_internal(kFirstBlockSize, kBlockAlignment, m_Label, kAllocateOptionNone, __FILE__, __LINE__));
    if (m_Blocks[0] != nullptr)
    {
        m_BlockSizes[0] = kFirstBlockSize;
        m_BlockCount = 1;
    }
}

BlockDoublingLinearAllocator::~BlockDoublingLinearAllocator()
{
    while (m_BlockCount > 0)
        FreeLastBlock();
}

void* BlockDoublingLinearAllocator::AllocateFromBlock(size_t index, size_t size, size_t alignment)
{
    const uintptr_t start = reinterpret_cast<uintptr_t>(m_Blocks[index]);
    const uintptr_t end = start + m_BlockSizes[index];
    const uintptr_t aligned = (start + m_BlockUsed[index] + alignment - 1) & ~uintptr_t(alignment - 1);
    if (aligned > end || size > end - aligned)
        return nullptr;

    const uint64_t used = aligned + size - start;
    m_BytesUsed += used - m_BlockUsed[index];
    m_BlockUsed[index] = used;
    if (index >= m_CurrentBlock)
    {
        m_CurrentBlock = index;
        m_CurrentUsed = used;
    }
    return reinterpret_cast<void*>(aligned);
}

void* BlockDoublingLinearAllocator::Allocate(size_t size, size_t alignment)
{
    alignment = std::max(alignment, kMinAlignment);
    for (size_t i = 0; i < m_BlockCount; ++i)
    {
        if (void* result = AllocateFromBlock(i, size, alignment))
            return result;
    }
    if (m_BlockCount == kMaxBlocks)
    {
        ErrorString("Number of blocks exceeds max number of blocks.");
        return nullptr;
    }

    const size_t lastSize = m_BlockCount > 0 ? m_BlockSizes[m_BlockCount - 1] : kFirstBlockSize / 2;
    size_t next = m_LinearGrowth ? lastSize + kLinearGrowthSize : 2 * lastSize;
    next = std::max(next, size);
    m_LinearGrowth = next >= kLinearGrowthSize;
    const size_t blockAlignment = std::max(alignment, kBlockAlignment);
    next = RoundUpOrMax(next, blockAlignment);

    char* block =
        static_cast<char*>(malloc_internal(next, blockAlignment, m_Label, kAllocateOptionNone, __FILE__, __LINE__));
    if (block == nullptr)
        return nullptr;
    m_Blocks[m_BlockCount] = block;
    m_BlockSizes[m_BlockCount] = next;
    m_BlockUsed[m_BlockCount] = 0;
    ++m_BlockCount;
    return AllocateFromBlock(m_BlockCount - 1, size, alignment);
}

void BlockDoublingLinearAllocator::GetRewindPoint(RewindPoint& point) const
{
    point.block = m_CurrentBlock;
    point.used = m_CurrentUsed;
}

void BlockDoublingLinearAllocator::Rewind(const RewindPoint& point)
{
    const uint64_t current = m_CurrentBlock;
    // A point from before an earlier, deeper rewind names memory that is gone: rewinding to it would
    // count freed blocks as live again.
    if (point.block > current || point.used > m_BlockUsed[point.block])
    {
        ErrorString("BlockDoublingLinearAllocator: rewind point lies beyond the current position.");
        return;
    }

    while (m_BlockCount > current + 1)
        FreeLastBlock();

    m_CurrentBlock = point.block;
    m_CurrentUsed = point.used;
    for (uint64_t i = point.block + 1; i <= current; ++i)
    {
        m_BytesUsed -= m_BlockUsed[i];
        m_BlockUsed[i] = 0;
    }
    m_BytesUsed -= m_BlockUsed[point.block] - point.used;
    m_BlockUsed[point.block] = point.used;
}

size_t BlockDoublingLinearAllocator::GetBytesAllocated() const
{
    size_t total = 0;
    for (size_t i = 0; i < m_BlockCount; ++i)
        total += m_BlockSizes[i];
    return total;
}

void BlockDoublingLinearAllocator::FreeLastBlock()
{
    const size_t index = m_BlockCount - 1;
    m_BytesUsed -= m_BlockUsed[index];
    free_alloc_internal(m_Blocks[index], m_Label, __FILE__, __LINE__);
    m_Blocks[index] = nullptr;
    m_BlockSizes[index] = 0;
    m_BlockUsed[index] = 0;
    m_BlockCount = index;
}
