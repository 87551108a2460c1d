#pragma once
// MemoryCacherReadBlocks: a block source over blocks it does not own, such as those a
// BlockMemoryCacheWriter wrote: every block holds `blockSize` bytes except the last, which holds
// what is left of the length.
#include <cstddef>
#include <cstdint>

#include "Runtime/Serialize/CacheReaderBase.h"

class MemoryCacherReadBlocks : public CacheReaderBase
{
public:
    // A negative length counts as empty.
    MemoryCacherReadBlocks(uint8_t** blocks, int length, size_t blockSize);

    void DirectRead(void* data, size_t position, size_t size) override;
    void LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(size_t) override {}
    size_t GetCacheSize() const override { return m_BlockSize; }
    core::string_ref GetPathName() const override { return "none"; }
    size_t GetFileLength() const override { return m_Length; }
    uint8_t* GetAddressOfMemory() override { return m_Blocks != nullptr ? m_Blocks[0] : nullptr; }

private:
    uint8_t** m_Blocks;
    size_t m_Length;
    size_t m_BlockSize;
};
