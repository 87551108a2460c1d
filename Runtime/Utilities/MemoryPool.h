#pragma once
// MemoryPool: many equal-sized small objects served from large chunks ("bubbles") through an
// intrusive free list, so that allocating and releasing are a pointer pop and push. Memory goes back
// to the system only all at once (DeallocateAll or destruction).
//
// Each bubble carries a bitmap of its live blocks behind the blocks: Deallocate finds the bubble by
// binary search and refuses, with an error, a pointer that is not one of the pool's blocks or a block
// that is already free, so that neither can enter the free list and be handed out twice.
//
// Not thread-safe: a pool belongs to one owner.
#include <cstdint>

#include "Runtime/Allocator/MemLabel.h"
#include "Runtime/Utilities/DynamicArray.h"

class MemoryPool
{
public:
    // The flag and the name are the owners' bookkeeping; the pool does not use them. The block size is
    // raised to at least 8 (a free block holds the free-list link) and the bubble size is rounded up
    // to a multiple of 4096; a bubble must hold at least one block.
    MemoryPool(const MemLabelId& label, bool, const char* name, int blockSize, int bubbleSize, int alignment = 16);
    ~MemoryPool();
    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    // One block, or null when no bubble can be made ("out of memory!" is logged).
    [[nodiscard]] void* Allocate();
    // Null, with an error, when `size` exceeds the block size; otherwise one block.
    [[nodiscard]] void* Allocate(int size);
    // Null is ignored.
    void Deallocate(void* block);
    // Frees every bubble: every block handed out becomes invalid.
    void DeallocateAll();

    int GetBlockSize() const { return m_BlockSize; }
    int GetBubbleSize() const { return m_BubbleSize; }
    int GetBlocksPerBubble() const { return m_BlocksPerBubble; }
    size_t GetBubbleCount() const { return m_Bubbles.size(); }

    // The pools made for fixed element sizes at start-up. The list exists between the static
    // initialisation run (order 0) and its clean-up; pools register into it at order 1.
    static dynamic_array<MemoryPool*>* s_MemoryPools;
    static void StaticInitialize();
    static void StaticDestroy();
    static void RegisterStaticMemoryPool(MemoryPool* pool);

private:
    bool AllocNewBubble();
    // The bubble whose blocks include `block`, or null; `index` receives the block's position.
    char* FindBubble(const void* block, int& index) const;
    uint64_t* LiveBits(char* bubble) const { return reinterpret_cast<uint64_t*>(bubble + m_BubbleSize); }

    int m_BlockSize;
    int m_BubbleSize;
    int m_BlocksPerBubble;
    dynamic_array<char*> m_Bubbles; // ordered by address, for the lookup of Deallocate
    void* m_HeadOfFreeList;
    bool m_MayGrow; // clear when the block size leaves no room for a bubble
    int m_Alignment;
    MemLabelId m_AllocLabel;
};
