#pragma once
// ThreadedBlockAllocatingBuffer: a ThreadedStreamBuffer whose storage is a chain of blocks obtained
// from the owner's allocation callback instead of a ring, so that the writer never waits for the
// reader. A value that does not fit in the rest of the writer's block starts a new block of at least
// the minimum size (larger when the value needs it); the reader follows block by block. Blocks are
// freed only by ResetBlockAllocating and the destructor, so the whole stream stays readable.
//
// The buffer starts read-only: the writer calls SetReadOnly(false) before its first write, and
// SetReadOnly(true) closes the stream (its current block takes no more values; writing again needs
// ResetBlockAllocating first).
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/SimpleLock.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include "Runtime/Utilities/DynamicArray.h"

class ThreadedBlockAllocatingBuffer : public ThreadedStreamBuffer
{
public:
    using AllocateBlockCallback = void* (*)(uint32_t size);
    using FreeBlockCallback = void (*)(void* block, uint32_t size);

    ThreadedBlockAllocatingBuffer();
    ~ThreadedBlockAllocatingBuffer() override;

    // Frees the blocks of an earlier stream (through the earlier callbacks), then takes the new
    // minimum block size and callbacks. Neither thread may be using the buffer.
    void CreateBlockAllocating(uint32_t minimumBlockSize, AllocateBlockCallback allocate, FreeBlockCallback free);
    // Frees every block and starts an empty stream. Neither thread may be using the buffer.
    void ResetBlockAllocating();
    // Writer: true closes the current block and refuses further writes; false allows them.
    void SetReadOnly(bool readOnly);

    // Wakes the reader wherever it sleeps: inside a block as the ring does, or between blocks,
    // where the request reaches its idle hook and the reader goes on waiting for the next block.
    void WakeConsumerThread() override;

protected:
    DataOffsets HandleOutOfBufferToReadFrom(DataOffsets range) override;
    DataOffsets HandleOutOfBufferToWriteTo(DataOffsets range) override;

private:
    struct Block
    {
        void* data;
        uint32_t size;
    };

    void WaitForBlock();
    void FreeBlocks();

    Semaphore m_BlockSemaphore;
    SimpleLock m_BlockLock; // over m_Blocks: the writer appends while the reader looks up
    dynamic_array<Block> m_Blocks{kMemUtility};
    size_t m_NextBlockToRead = 0;
    uint32_t m_MinimumBlockSize = 0;
    bool m_ReadOnly = true;
    AllocateBlockCallback m_AllocateBlock = nullptr;
    FreeBlockCallback m_FreeBlock = nullptr;
    std::atomic<int32_t> m_WakeRequests{0};
    std::atomic<int32_t> m_PublishedBlocks{0}; // published and not yet taken by the reader
};
