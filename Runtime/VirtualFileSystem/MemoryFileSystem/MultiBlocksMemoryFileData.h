#pragma once
// A memory file in fixed-size blocks, allocated as they are first written: the file grows without
// moving its data. A block never written reads as zeros.
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileData.h"

class MultiBlocksMemoryFileData final : public MemoryFileData
{
public:
    static constexpr uint64_t kDefaultBlockSize = 8192;

    explicit MultiBlocksMemoryFileData(const MemLabelId& label, uint64_t blockSize = kDefaultBlockSize);
    ~MultiBlocksMemoryFileData() override;

    // The first block when the data fits in it, otherwise a contiguous copy; the store stays locked
    // until Unlock, which frees a copy.
    bool Lock(void** out) override;
    void Unlock(void* contents) override;
    uint64_t Read(VFS::FileSize position, uint64_t size, void* out) const override;
    // Fewer bytes than asked only when a block cannot be allocated.
    uint64_t Write(VFS::FileSize position, uint64_t size, const void* data) override;
    // Blocks past the new length are freed; the kept ones keep their bytes.
    void SetLength(VFS::FileSize length) override;
    VFS::FileSize Size() const override;
    MemoryFileData* Clone() const override;

private:
    // Zero-filled, so that bytes of a block before the first written one read as zeros.
    uint8_t* AllocateBlock() const;
    void FreeBlocksFrom(size_t first);

    uint64_t m_BlockSize;
    dynamic_array<uint8_t*> m_Blocks;
    uint64_t m_Size;
    mutable Mutex m_Mutex;
};
