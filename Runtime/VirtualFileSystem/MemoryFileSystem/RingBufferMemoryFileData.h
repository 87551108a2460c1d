#pragma once
// A bounded memory file between one producer thread, which writes at the end, and one consumer
// thread, which reads behind it and gives back what it no longer needs with ConsumeReadBytes. The
// producer fills fixed-size blocks; a block becomes readable once full (or when writing is done).
// At most the maximum number of blocks exist unless the store may grow; given-back blocks are
// recycled. In blocking mode the producer waits for a free block and the consumer for data; in
// non-blocking mode (the initial mode) both return what they could do at once.
#include <atomic>

#include "Runtime/Threads/CappedSemaphore.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileData.h"

class RingBufferMemoryFileData final : public MemoryFileData
{
public:
    static constexpr uint64_t kDefaultBlockSize = 32768;
    static constexpr uint64_t kDefaultMaxAllocatedBlocks = 4;

    explicit RingBufferMemoryFileData(const MemLabelId& label);
    // Wakes a waiting thread first; both threads must have left the store by the end.
    ~RingBufferMemoryFileData() override;

    // Switching blocking off wakes both threads, so that they see the change.
    void SetBlocking(bool blocking);
    // Ignored once a block was allocated.
    void SetBlockSize(uint64_t blockSize);
    // Only raises the maximum.
    void SetMaxAllocatedBlocksCount(uint64_t count);
    void SetGrowable(bool growable);
    // Gives back every whole block that lies before the position.
    void ConsumeReadBytes(VFS::FileSize position);
    // Makes the partly written block readable; later writes take nothing.
    void NotifyWriteDone();

    // A ring has no single buffer to give.
    bool Lock(void** out) override { return false; }
    void Unlock(void*) override {}
    // Bytes already given back cannot be read again.
    uint64_t Read(VFS::FileSize position, uint64_t size, void* out) const override;
    // Appends at the end, whatever the position.
    uint64_t Write(VFS::FileSize position, uint64_t size, const void* data) override;
    void SetLength(VFS::FileSize) override {}
    // The bytes given back and the readable ones.
    VFS::FileSize Size() const override;
    MemoryFileData* Clone() const override { return nullptr; }

private:
    // A free or new block; null when none can be had (after waiting, in blocking mode).
    uint8_t* GetWriteBlock();
    void QueueBlock(uint8_t* block, uint64_t bytes);
    void FreeBlock(uint8_t* block);

    uint64_t m_AllocatedBlocks;
    uint64_t m_BlockSize;
    uint64_t m_MaxAllocatedBlocks;
    // Producer side.
    uint64_t m_WriteOffset;
    uint8_t* m_CurrentBlock;
    // Guarded by m_QueueMutex: the file position of the first queued byte, the queued bytes and
    // the full blocks in file order.
    uint64_t m_ConsumedBytes;
    uint64_t m_ReadableBytes;
    dynamic_array<uint8_t*> m_Queue;
    mutable Mutex m_QueueMutex;
    // Guarded by m_FreeMutex, with the allocated-block count and the block size.
    dynamic_array<uint8_t*> m_FreeBlocks;
    Mutex m_FreeMutex;
    std::atomic<bool> m_Growable;
    std::atomic<bool> m_WriteDone;
    mutable CappedSemaphore m_SpaceAvailable;
    mutable CappedSemaphore m_DataAvailable;
    std::atomic<bool> m_Blocking;
};
