#pragma once
// A per-thread bump allocator whose blocks double in size (then grow by 64 MB once a block of
// 64 MB was needed), freed only by rewinding to an earlier point. It backs the temporary
// allocations that script code makes. Not thread-safe: each thread has its own instance.
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemLabel.h"

class BlockDoublingLinearAllocator
{
public:
    struct RewindPoint
    {
        uint64_t block;
        uint64_t used;
    };

    static constexpr size_t kMaxBlocks = 48;
    static constexpr size_t kFirstBlockSize = 256 * 1024;
    static constexpr size_t kBlockAlignment = 16 * 1024;
    static constexpr size_t kLinearGrowthSize = 64 * 1024 * 1024;
    static constexpr size_t kMinAlignment = 64;

    // The calling thread's instance, created on first use.
    static BlockDoublingLinearAllocator& GetOrCreate();
    // Destroys the calling thread's instance, if it has one.
    static void ThreadCleanup();

    explicit BlockDoublingLinearAllocator(const MemLabelId& label);
    ~BlockDoublingLinearAllocator();
    BlockDoublingLinearAllocator(const BlockDoublingLinearAllocator&) = delete;
    BlockDoublingLinearAllocator& operator=(const BlockDoublingLinearAllocator&) = delete;

    // Aligned to at least 64; null only when all 48 blocks are in use.
    [[nodiscard]] void* Allocate(size_t size, size_t alignment);
    void GetRewindPoint(RewindPoint& point) const;
    // Releases what was allocated after `point` in its block and in the blocks after it; space that
    // later allocations took from the free tail of an earlier block stays used.
    void Rewind(const RewindPoint& point);

    size_t GetBytesUsed() const { return m_BytesUsed; }
    size_t GetBytesAllocated() const;
    size_t GetBytesUnused() const { return GetBytesAllocated() - m_BytesUsed; }
    size_t GetBlocks() const { return m_BlockCount; }

private:
    void* AllocateFromBlock(size_t index, size_t size, size_t alignment);
    void FreeLastBlock();

    char* m_Blocks[kMaxBlocks] = {};
    uint64_t m_BlockSizes[kMaxBlocks] = {};
    uint64_t m_BlockUsed[kMaxBlocks] = {};
    uint64_t m_BlockCount = 0;
    uint64_t m_BytesUsed = 0;
    MemLabelId m_Label;
    uint64_t m_CurrentBlock = 0;
    uint64_t m_CurrentUsed = 0;
    bool m_LinearGrowth = false;
};
