#pragma once
// Bump allocation from up to 64 large blocks shared by all threads. One 64-bit word holds the
// current block and the offset of its next free byte, so an allocation is one atomic add. Each
// block counts its live bytes; a retired block whose count drops to 0 is free again and its memory
// is kept for reuse. The lock is taken only to switch the current block or to free a retired one.
//
// Allocation word: bits 57-63 current block (64 = none), 55-56 its size class k (the block holds
// blockSize << k bytes), 0-54 the offset.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/LocalLowLevelAllocator.h"
#include "Runtime/Allocator/LocalLowLevelAllocatorProxy.h"
#include "Runtime/Threads/SimpleLock.h"

namespace OxlenClassic
{
namespace detail
{
class chunked_allocator
{
public:
    static constexpr uint32_t kMaxBlocks = 64;
    static constexpr uint32_t kNoBlock = 64;
    // Requests up to this many block sizes are served, by blocks of class 1 to 3.
    static constexpr uint32_t kMaxRequestBlocks = 8;

    // One block in use, for statistics and walks.
    struct block_stat
    {
        char* base;
        int64_t liveBytes;
        size_t size;
        uint32_t index;
        uint8_t generation;
    };

    // blockSize is rounded up to a power of two; maxBlocks is clamped to 2..64.
    chunked_allocator(LowLevelVirtualAllocator& virtualAllocator, uint16_t allocatorIdentifier, size_t blockSize,
                      uint32_t maxBlocks);
    ~chunked_allocator();
    chunked_allocator(const chunked_allocator&) = delete;
    chunked_allocator& operator=(const chunked_allocator&) = delete;

    // Null when n exceeds the largest request or no block can take it.
    [[nodiscard]] void* allocate(size_t n, uint32_t& blockIndex);
    // Gives back n bytes that allocate handed out from the block.
    void deallocate(void* block, size_t n, uint32_t blockIndex);
    // Decommits every block and returns to the initial state.
    void deallocate_all();

    // Fills one record per block in use (it has memory and is current or still holds live bytes);
    // returns their number. The current block's live bytes include its bump offset.
    uint32_t block_stats(block_stat (&out)[kMaxBlocks]) const;

    void set_current_generation(uint8_t generation);
    // Stamps the current block, if there is one, with a generation.
    void stamp_current_block(uint8_t generation);

    size_t block_size() const { return m_BlockSize; }
    size_t max_request() const { return m_MaxRequest; }
    uint64_t total_committed() const { return m_TotalCommitted.load(std::memory_order_relaxed); }
    char* block_base(uint32_t index) const { return m_Blocks[index].base.load(std::memory_order_acquire); }

private:
    struct Block
    {
        std::atomic<char*> base{nullptr};
        std::atomic<size_t> size{0};
    };

    static uint64_t Encode(uint64_t index, uint64_t sizeClass, uint64_t offset)
    {
        return (index << 57) | (sizeClass << 55) | offset;
    }
    static uint32_t IndexOf(uint64_t word) { return static_cast<uint32_t>(word >> 57); }
    static uint32_t ClassOf(uint64_t word) { return static_cast<uint32_t>((word >> 55) & 3); }
    static uint64_t OffsetOf(uint64_t word) { return word & ((uint64_t(1) << 55) - 1); }

    uint64_t InitialFreeMask() const
    {
        return m_MaxBlockCount == 64 ? ~uint64_t(0) : (uint64_t(1) << m_MaxBlockCount) - 1;
    }
    // Under the lock: makes a free block ready for a request of n bytes.
    bool AllocateBlock(size_t n, uint32_t& index, uint32_t& sizeClass);
    bool resize_block(uint32_t index, size_t oldSize, size_t newSize);
    void deallocate_block(uint32_t index, size_t size);
    // Takes back the bytes of a failed attempt; a retired block they leave empty becomes free.
    void ReleaseBytes(uint32_t index, size_t n);
    void MarkFree(uint32_t index);

    LocalLowLevelAllocator m_LowLevel;
    Block m_Blocks[kMaxBlocks];
    size_t m_MaxRequest;
    uint32_t m_MaxBlockCount;
    size_t m_BlockSize;
    uint32_t m_Log2BlockSize;
    std::atomic<uint64_t> m_Word;
    std::atomic<int64_t> m_LiveBytes[kMaxBlocks] = {};
    uint8_t m_SizeClass[kMaxBlocks] = {};
    std::atomic<uint8_t> m_Generation[kMaxBlocks] = {};
    std::atomic<uint64_t> m_TotalCommitted{0};
    std::atomic<uint64_t> m_FreeMask;
    std::atomic<uint8_t> m_CurrentGeneration{0};
    uint32_t m_BlocksWithMemory = 0;
    uint64_t m_OffsetLimit;
    SimpleLock m_Lock;
};
} // namespace detail
} // namespace OxlenClassic
