#include "Runtime/Threads/ThreadedBlockAllocatingBuffer.h"

#include <algorithm>

#include "Runtime/Logging/LogAssert.h"

namespace
{
// The largest value a block can take: positions are compared by signed 32-bit difference.
constexpr uint32_t kMaxBlockSize = 0x7FFFFFC0;
} // namespace

ThreadedBlockAllocatingBuffer::ThreadedBlockAllocatingBuffer() : ThreadedStreamBuffer(kMemUtility)
{
    SetMode(kModeBlockAllocating);
}

ThreadedBlockAllocatingBuffer::~ThreadedBlockAllocatingBuffer()
{
    FreeBlocks();
}

void ThreadedBlockAllocatingBuffer::CreateBlockAllocating(uint32_t minimumBlockSize, AllocateBlockCallback allocate,
                                                          FreeBlockCallback free)
{
    CreateSemaphores();
    ResetBlockAllocating();
    SetupMaxNonStreamSize(minimumBlockSize);
    m_MinimumBlockSize = minimumBlockSize;
    m_AllocateBlock = allocate;
    m_FreeBlock = free;
}

void ThreadedBlockAllocatingBuffer::FreeBlocks()
{
    SimpleLock::AutoLock lock(m_BlockLock);
    for (const Block& block : m_Blocks)
        m_FreeBlock(block.data, block.size);
    m_Blocks.clear();
}

void ThreadedBlockAllocatingBuffer::ResetBlockAllocating()
{
    FreeBlocks();
    m_NextBlockToRead = 0;
    // Wake-ups of the block semaphore left from the old stream only cost the reader one more look.
    m_PublishedBlocks.store(0);
    m_WakeRequests.store(0);
    ResetPositions();
}

void ThreadedBlockAllocatingBuffer::SetReadOnly(bool readOnly)
{
    if (readOnly)
        MoveWriterToLimit();
    m_ReadOnly = readOnly;
}

void ThreadedBlockAllocatingBuffer::WakeConsumerThread()
{
    m_WakeRequests.fetch_add(1);
    m_BlockSemaphore.Signal();
    ThreadedStreamBuffer::WakeConsumerThread();
}

ThreadedStreamBuffer::DataOffsets ThreadedBlockAllocatingBuffer::HandleOutOfBufferToWriteTo(DataOffsets range)
{
    if (m_ReadOnly)
    {
        FatalErrorString("Not allowed to write to a readonly ThreadedBlockAllocatingBuffer");
        return range;
    }
    CheckValueFits(range, kMaxBlockSize);
    const uint32_t length = range.end - range.begin;
    const uint32_t size = std::max(m_MinimumBlockSize, length);
    void* block = m_AllocateBlock(size);
    {
        SimpleLock::AutoLock lock(m_BlockLock);
        m_Blocks.push_back(Block{block, size});
    }
    m_PublishedBlocks.fetch_add(1);
    m_BlockSemaphore.Signal();
    // The rest of the old block is skipped; the reader skips it when it reads the same value.
    SetWriterBuffer(block, size);
    return {0, length};
}

ThreadedStreamBuffer::DataOffsets ThreadedBlockAllocatingBuffer::HandleOutOfBufferToReadFrom(DataOffsets range)
{
    if (range.end <= GetReaderBufferSize())
    {
        WaitForDataToRead(range.end);
        return range;
    }
    // The writer put this value at the start of its next block.
    WaitForBlock();
    Block block;
    {
        SimpleLock::AutoLock lock(m_BlockLock);
        block = m_Blocks[m_NextBlockToRead++];
    }
    SetReaderBuffer(block.data, block.size);
    range = {0, range.end - range.begin};
    WaitForDataToRead(range.end);
    return range;
}

// The semaphore counts blocks and wake requests alike; the two counters tell them apart. A signal
// whose block was taken earlier only sends the reader round the loop once more.
void ThreadedBlockAllocatingBuffer::WaitForBlock()
{
    for (;;)
    {
        if (m_WakeRequests.load() > 0)
        {
            m_WakeRequests.fetch_sub(1);
            CallReaderIdleHook();
            continue;
        }
        if (m_PublishedBlocks.load() > 0)
        {
            m_PublishedBlocks.fetch_sub(1);
            return;
        }
        m_BlockSemaphore.WaitForSignal();
    }
}
