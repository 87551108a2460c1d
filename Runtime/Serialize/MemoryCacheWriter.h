#pragma once
// MemoryCacheWriter: a block sink that grows a byte array it does not own. The whole array is one
// block, grown in steps of 4096 bytes as the writer asks for room and cut to the written length at
// the end.
#include <cstddef>
#include <cstdint>

#include "Runtime/Serialize/CacheWriterBase.h"
#include "Runtime/Utilities/DynamicArray.h"

class MemoryCacheWriter : public CacheWriterBase
{
public:
    explicit MemoryCacheWriter(dynamic_array<uint8_t>& memory) : m_Memory(memory) {}

    bool CompleteWriting(size_t size) override;
    void LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(size_t) override { --m_LockCount; }
    void PreallocateForWrite(size_t block, uint8_t** begin, uint8_t** end, size_t size) override;
    size_t GetCacheSize() override { return m_Memory.size(); }
    core::string_ref GetPathName() const override { return "MemoryStream"; }
    uint8_t* GetAddressOfMemory() override { return m_Memory.data(); }

private:
    dynamic_array<uint8_t>& m_Memory;
    int m_LockCount = 0;
};
