#pragma once
// MemoryCacheReader: a block source over a byte array it does not own, in blocks of 256 bytes (the
// last one shorter). Serializing objects into memory and back reads through it.
#include <cstddef>
#include <cstdint>

#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Utilities/DynamicArray.h"

class MemoryCacheReader : public CacheReaderBase
{
public:
    static constexpr size_t kBlockSize = 256;

    explicit MemoryCacheReader(dynamic_array<uint8_t>& memory) : m_Memory(memory) {}

    void DirectRead(void* data, size_t position, size_t size) override;
    void LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(size_t) override { --m_LockCount; }
    size_t GetCacheSize() const override { return kBlockSize; }
    core::string_ref GetPathName() const override { return "MemoryStream"; }
    size_t GetFileLength() const override { return m_Memory.size(); }
    uint8_t* GetAddressOfMemory() override { return m_Memory.data(); }

private:
    dynamic_array<uint8_t>& m_Memory;
    int m_LockCount = 0;
};
