#pragma once
// allocutil::BuddyAllocator hands out power-of-two sized ranges of an address space it does not own
// (device memory such as a GPU heap): it returns offsets and never touches the memory. The space is
// a number of root blocks of the maximum block size; a block splits into two halves ("buddies") down
// to the minimum block size, and freed buddies merge again.
//
// Alloc and Free are lock-free, so several threads may use one allocator at once: the free lists are
// bitmaps per level changed by single-word compare-and-swap, the counts are atomic. A second bitmap
// per level marks the blocks handed out, so that freeing a chunk that is not allocated (a foreign or
// forged chunk, or one freed twice) is refused with an error instead of corrupting the free lists.
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemLabel.h"

namespace allocutil
{
// Level 0 is the invalid chunk; otherwise level - 1 is the block's level (0 = minimum size).
struct Chunk
{
    uint32_t offset;
    uint8_t level;

    constexpr bool operator==(const Chunk&) const = default;
};

inline constexpr Chunk kInvalidChunk = {0, 0};

class BuddyAllocator
{
public:
    // The minimum becomes the next power of two of minimumSize (1 for 0) and the maximum the next
    // power of two of max(maximumSize, minimum), both at most 2^31; a root count of 0 becomes 1, and
    // the space is cut to what 32-bit offsets address. Every root block starts free.
    BuddyAllocator(const MemLabelId& label, uint32_t minimumSize, uint32_t maximumSize, uint32_t rootCount);
    ~BuddyAllocator();
    BuddyAllocator(const BuddyAllocator&) = delete;
    BuddyAllocator& operator=(const BuddyAllocator&) = delete;

    // A block of the smallest level that holds `size`; kInvalidChunk when none is free (and, with an
    // error, when the size exceeds the maximum block size).
    [[nodiscard]] Chunk Alloc(size_t size);
    // Returns the block; the invalid chunk is ignored.
    void Free(Chunk chunk);
    uint32_t SizeOf(Chunk chunk) const;
    // Whether every root block is free.
    bool Empty() const;

    // Which root block the chunk lies in, and where inside it.
    uint32_t GetBlockIndex(Chunk chunk) const { return static_cast<uint32_t>(chunk.offset >> m_Log2Max); }
    uint32_t GetBlockOffset(Chunk chunk) const { return chunk.offset & (m_MaxBlockSize - 1); }

    uint32_t GetMinBlockSize() const { return m_MinBlockSize; }
    uint32_t GetMaxBlockSize() const { return m_MaxBlockSize; }
    uint32_t GetRootBlockCount() const { return m_RootBlockCount; }

    class FreeBlockRegistry;

private:
    // The index of a block taken at the level, splitting larger blocks as needed; -1 when none.
    int64_t InternalAllocate(uint8_t level);
    void InternalFree(uint64_t index, uint8_t level);

    MemLabelId m_Label;
    FreeBlockRegistry* m_Registry;
    uint32_t m_MinBlockSize;
    uint32_t m_MaxBlockSize;
    uint32_t m_RootBlockCount;
    uint8_t m_Log2Min;
    uint8_t m_Log2Max;
    uint8_t m_TopLevel;
};
} // namespace allocutil
