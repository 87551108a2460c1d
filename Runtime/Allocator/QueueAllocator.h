#pragma once
// A first-in first-out ring of variable-size blocks inside one buffer, for data whose frees
// arrive roughly in allocation order. Freed blocks are reclaimed only from the oldest end, so
// one long-lived block holds back the space of every block after it. Not thread-safe.
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemLabel.h"

class QueueAllocator
{
public:
    QueueAllocator(uint32_t capacity, const MemLabelId& label);
    ~QueueAllocator();
    QueueAllocator(const QueueAllocator&) = delete;
    QueueAllocator& operator=(const QueueAllocator&) = delete;

    // Null when the ring has no contiguous room; callers retry after frees.
    [[nodiscard]] void* Alloc(size_t size);
    void Free(void* pointer);
    // Reclaims freed blocks at the front; true when the ring is now empty.
    bool ReleasePendingFreedBlocks();
    // Forgets every block, freed or not.
    void FreeAll();
    // Reclaims from the oldest block on: freed ones only, or every block when `all`.
    void ClearFreedAllocations(bool all);

private:
    struct BlockHeader
    {
        uint16_t marker;
        uint8_t freed;
        uint8_t wrap;       // the next block was placed at the start of the buffer
        uint32_t totalSize; // header + payload rounded up to 4
    };
    static_assert(sizeof(BlockHeader) == 8 && offsetof(BlockHeader, totalSize) == 4);

    static constexpr uint16_t kMarker = 0xABCD;

    BlockHeader* HeaderAt(uint32_t offset) const { return reinterpret_cast<BlockHeader*>(m_Buffer + offset); }
    uint32_t OffsetOf(const BlockHeader* header) const
    {
        return static_cast<uint32_t>(reinterpret_cast<const char*>(header) - m_Buffer);
    }
    bool FindPlace(uint32_t size, uint32_t& offset) const;

    BlockHeader* m_Newest = nullptr;
    BlockHeader* m_Oldest = nullptr;
    char* m_Buffer = nullptr;
    uint32_t m_Capacity = 0;
    MemLabelId m_Label;
};
