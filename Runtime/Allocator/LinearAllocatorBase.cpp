#include "Runtime/Allocator/LinearAllocatorBase.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
constexpr size_t kBlockNodeAlignment = 16;
} // namespace

LinearAllocatorBase::LinearAllocatorBase(size_t blockSize, const MemLabelId& label)
    : m_ListRoot(SetCurrentMemoryOwner(label).rootReference), m_BlockSize(blockSize), m_Label(label)
{
}

LinearAllocatorBase::~LinearAllocatorBase()
{
    while (m_Last != nullptr)
        RemoveBlockNode(m_Last);
}

LinearAllocatorBase::Block* LinearAllocatorBase::AddBlock(size_t blockSize, size_t alignment)
{
    const size_t size = std::max(m_BlockSize, blockSize);
    char* memory =
        static_cast<char*>(malloc_internal(size, alignment, m_Label, kAllocateOptionNone, __FILE__, __LINE__));
    if (memory == nullptr)
        return nullptr;
    const MemLabelId nodeLabel(kMemPoolAllocId, m_ListRoot);
    Block* block = static_cast<Block*>(
        malloc_internal(sizeof(Block), kBlockNodeAlignment, nodeLabel, kAllocateOptionNone, __FILE__, __LINE__));
    if (block == nullptr)
    {
        free_alloc_internal(memory, m_Label, __FILE__, __LINE__);
        return nullptr;
    }
    *block = Block{memory, memory, size, m_Label, m_Last, nullptr};
    if (m_Last != nullptr)
        m_Last->next = block;
    else
        m_First = block;
    m_Last = block;
    ++m_BlockCount;
    return block;
}

void LinearAllocatorBase::purge(bool all)
{
    if (m_First == nullptr)
        return;
    Block* const keep = all ? nullptr : m_First;
    while (m_Last != keep)
    {
        Block* block = m_Last;
        free_alloc_internal(block->start, block->label, __FILE__, __LINE__);
        RemoveBlockNode(block);
    }
    if (keep != nullptr)
        keep->current = keep->start;
}

size_t LinearAllocatorBase::GetUsedBytes() const
{
    size_t used = 0;
    for (const Block* block = m_First; block != nullptr; block = block->next)
        used += block->GetUsedBytes();
    return used;
}

void LinearAllocatorBase::RemoveBlockNode(Block* block)
{
    if (block->previous != nullptr)
        block->previous->next = block->next;
    else
        m_First = block->next;
    if (block->next != nullptr)
        block->next->previous = block->previous;
    else
        m_Last = block->previous;
    --m_BlockCount;
    free_alloc_internal(block, MemLabelId(kMemPoolAllocId, m_ListRoot), __FILE__, __LINE__);
}
