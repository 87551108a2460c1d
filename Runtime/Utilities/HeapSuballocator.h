#pragma once
// HeapSuballocator: the bookkeeping of a range of offsets [0, heap size) that stands for memory owned
// elsewhere (one large GPU or file buffer). It hands out aligned sub-ranges, coalesces freed
// neighbours and can grow or shrink the range; it never touches the memory itself.
//
// Free blocks are indexed twice: by size class (size, then alignment of the begin), each class a
// min-heap that yields its lowest block first, and by their two endpoints, which finds the neighbours
// of a released range in constant expected time. Handed-out blocks are recorded too, so that
// releasing or resizing a range that is not exactly a handed-out block is refused with an error
// instead of corrupting the free lists.
//
// Not thread-safe: a sub-allocator is a plain value owned by its user.
#include <cstdint>

#include "Runtime/Core/Containers/FlatMap.h"
#include "Runtime/Core/Containers/HashMap.h"
#include "Runtime/Utilities/DynamicArray.h"

struct HeapBlock
{
    uint64_t begin;
    uint64_t end;

    constexpr uint64_t size() const { return end - begin; }
    constexpr bool operator==(const HeapBlock&) const = default;
};

// The result of a failed allocation or reallocation.
inline constexpr HeapBlock kInvalidHeapBlock = {~uint64_t(0), ~uint64_t(0)};

// (block size << 8) | k, where k is the number of trailing zero bits of the block's begin, capped at
// 31: keys order by size first, then by start alignment.
struct HeapSizeKey
{
    uint64_t value;

    static constexpr HeapSizeKey Make(uint64_t size, uint32_t alignmentBits) { return {(size << 8) | alignmentBits}; }
    static uint32_t AlignmentBitsOf(uint64_t offset);
    constexpr uint64_t size() const { return value >> 8; }
    constexpr uint32_t alignmentBits() const { return static_cast<uint32_t>(value & 0xFF); }
    constexpr auto operator<=>(const HeapSizeKey&) const = default;
};

// Orders a binary heap so that its top is the block with the lowest begin.
struct SmallestAddressFirst
{
    bool operator()(const HeapBlock& a, const HeapBlock& b) const { return a.begin > b.begin; }
};

// The free blocks of one size key, as a binary min-heap by begin: the lowest block comes first.
class HeapSizeClass
{
public:
    explicit HeapSizeClass(const MemLabelId& label) : m_Blocks(label) {}
    HeapSizeClass(const HeapSizeClass& other, const MemLabelId& label) : m_Blocks(other.m_Blocks, label) {}

    void Push(const HeapBlock& block);
    const HeapBlock& Lowest() const { return m_Blocks[0]; }
    void PopLowest();
    // Takes out a block the class holds; linear in the class's size, as a heap offers no lookup.
    void Remove(const HeapBlock& block);
    bool empty() const { return m_Blocks.empty(); }
    const dynamic_array<HeapBlock>& GetBlocks() const { return m_Blocks; }

private:
    dynamic_array<HeapBlock> m_Blocks;
};

class HeapSuballocator
{
public:
    // Block sizes must leave room for the alignment bits of their size key.
    static constexpr uint64_t kMaxHeapSize = (uint64_t(1) << 56) - 1;
    static constexpr uint64_t kMaxAlignment = uint64_t(1) << 31;

    // The whole range becomes one free block. A minimum alignment of 0 means 1.
    HeapSuballocator(uint64_t size, uint32_t minimumAlignment);

    // The lowest block of the first size class that fits even with the worst padding, aligned to
    // max(alignment, minimum alignment), its size rounded up to a multiple of that alignment;
    // kInvalidHeapBlock when nothing fits (and, with an error, for a zero size or a bad alignment).
    HeapBlock Allocate(uint64_t size, uint64_t alignment);
    // Returns a handed-out block; anything else is refused with an error.
    void Release(const HeapBlock& block);
    // Resizes a handed-out block in place: growing needs a free block starting at its end. The block
    // with its new end, or kInvalidHeapBlock with nothing changed.
    HeapBlock TryReallocate(const HeapBlock& block, uint64_t newSize);
    // Growing frees [old size, new size); shrinking needs the range's end to be free.
    bool TryResizeHeap(uint64_t newSize);
    // Whether one free block contains the range (linear in the number of free blocks).
    bool IsFree(const HeapBlock& block) const;
    // Hands out exactly this range when one free block contains it (linear in the free blocks).
    bool TryMarkBlockAsAllocated(const HeapBlock& block);
    // Checks that the indexes agree with each other and with the free byte count; logs and returns
    // false at the first disagreement. Changes nothing.
    bool ValidateInternalState() const;

    uint64_t GetHeapSize() const { return m_HeapSize; }
    uint64_t GetFreeBytes() const { return m_FreeBytes; }

private:
    // Frees a range that no index holds, merging it with its free neighbours.
    void ReleaseRange(uint64_t begin, uint64_t end);
    // These two keep m_FreeBytes equal to the sum of the free blocks.
    void InsertFreeBlock(const HeapBlock& block);
    void RemoveFreeBlock(const HeapBlock& block);
    // The free block that begins at `offset`, or kInvalidHeapBlock.
    HeapBlock FreeBlockBeginningAt(uint64_t offset) const;
    // The free block that holds all of `block`, or kInvalidHeapBlock.
    HeapBlock FreeBlockContaining(const HeapBlock& block) const;
    // Whether the range is exactly a handed-out block; logs what `operation` refuses otherwise.
    bool IsAllocatedBlock(const HeapBlock& block, const char* operation) const;

    uint64_t m_HeapSize;
    uint64_t m_FreeBytes;
    uint32_t m_MinimumAlignment;
    core::flat_map<HeapSizeKey, HeapSizeClass> m_SizeClasses;
    core::hash_map<uint64_t, uint64_t> m_Endpoints; // free block begin -> end and end -> begin
    core::hash_map<uint64_t, uint64_t> m_Allocated; // handed-out block begin -> end
};
