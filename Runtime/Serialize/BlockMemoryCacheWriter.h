#pragma once
// BlockMemoryCacheWriter: a block sink of separately allocated 256-byte blocks that it owns, read
// back through MemoryCacherReadBlocks. Object cloning writes every object through it.
#include <cstddef>
#include <cstdint>

#include "Runtime/Serialize/CacheWriterBase.h"
#include "Runtime/Utilities/DynamicArray.h"

class BlockMemoryCacheWriter : public CacheWriterBase
{
public:
    static constexpr size_t kBlockSize = 256;

    explicit BlockMemoryCacheWriter(MemLabelId label);
    ~BlockMemoryCacheWriter() override;
    BlockMemoryCacheWriter(const BlockMemoryCacheWriter&) = delete;
    BlockMemoryCacheWriter& operator=(const BlockMemoryCacheWriter&) = delete;

    // Keeps one block more than the full ones, so a multiple of 256 keeps an empty block.
    bool CompleteWriting(size_t size) override;
    void LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(size_t) override { --m_LockCount; }
    size_t GetCacheSize() override { return kBlockSize; }
    core::string_ref GetPathName() const override { return "MemoryStream"; }
    virtual size_t GetFileLength() const { return m_Length; }

    // For MemoryCacherReadBlocks: null without blocks.
    uint8_t** GetBlocks() { return m_Blocks.empty() ? nullptr : m_Blocks.data(); }
    size_t GetBlockCount() const { return m_Blocks.size(); }

private:
    void ResizeBlocks(size_t count);

    size_t m_Length = 0;
    int m_LockCount = 0;
    MemLabelId m_Label;
    dynamic_array<uint8_t*> m_Blocks;
};
