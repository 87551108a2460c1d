#pragma once
// A memory file in one contiguous buffer: its own, or a caller's buffer that it either borrows
// (writes stay inside the buffer's size) or takes over.
#include "Runtime/Threads/Mutex.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileData.h"

class SingleBlockMemoryFileData final : public MemoryFileData
{
public:
    // With data and a size: the caller's buffer, borrowed, or owned with takeOwnership (it must have
    // been allocated under the label). Without data: an empty file with `size` bytes reserved.
    SingleBlockMemoryFileData(const MemLabelId& label, void* data, uint64_t size, bool takeOwnership);
    ~SingleBlockMemoryFileData() override;

    // Holds the store's lock until Unlock.
    bool Lock(void** out) override;
    void Unlock(void* contents) override;
    uint64_t Read(VFS::FileSize position, uint64_t size, void* out) const override;
    // A borrowed buffer takes no bytes beyond its size; an owned one grows, the gap before the
    // position reading as zeros.
    uint64_t Write(VFS::FileSize position, uint64_t size, const void* data) override;
    // A borrowed buffer is copied into an owned one when the length exceeds it.
    void SetLength(VFS::FileSize length) override;
    VFS::FileSize Size() const override;
    MemoryFileData* Clone() const override;

private:
    // Exactly the capacity; false when the memory cannot be had.
    bool Reserve(uint64_t capacity);
    bool Grow(uint64_t needed);

    uint8_t* m_Data;
    uint64_t m_Size;
    uint64_t m_Capacity;
    bool m_Owned;
    mutable Mutex m_Mutex;
};
