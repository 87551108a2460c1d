#pragma once
// The block list of the linear allocators: blocks of memory under one label, kept in a doubly
// linked list whose nodes live under kMemPoolAlloc. The whole allocator is released at once with
// purge; the owner purges before destruction, as this base frees only the list nodes. No locking.
#include <cstddef>

#include "Runtime/Allocator/MemLabel.h"

class LinearAllocatorBase
{
public:
    struct Block
    {
        char* start;
        char* current; // next free byte
        size_t size;
        MemLabelId label;
        Block* previous;
        Block* next;

        size_t GetUsedBytes() const { return static_cast<size_t>(current - start); }
    };

    LinearAllocatorBase(size_t blockSize, const MemLabelId& label);
    ~LinearAllocatorBase();
    LinearAllocatorBase(const LinearAllocatorBase&) = delete;
    LinearAllocatorBase& operator=(const LinearAllocatorBase&) = delete;

    // Frees the memory of every block, or of all but the first, which is then reused from its start.
    void purge(bool all = false);

    size_t GetBlockCount() const { return m_BlockCount; }
    // Bytes handed out or skipped for alignment, over all blocks.
    size_t GetUsedBytes() const;

protected:
    // Appends a block of at least blockSize bytes, its memory aligned as asked.
    Block* AddBlock(size_t blockSize, size_t alignment);
    Block* GetLastBlock() const { return m_Last; }

private:
    void RemoveBlockNode(Block* block);

    Block* m_First = nullptr;
    Block* m_Last = nullptr;
    size_t m_BlockCount = 0;
    AllocationRootWithSalt m_ListRoot;
    size_t m_BlockSize;
    MemLabelId m_Label;
};
