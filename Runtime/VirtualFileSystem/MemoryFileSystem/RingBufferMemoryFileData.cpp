#include "Runtime/VirtualFileSystem/MemoryFileSystem/RingBufferMemoryFileData.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"

RingBufferMemoryFileData::RingBufferMemoryFileData(const MemLabelId& label)
    : MemoryFileData(label), m_AllocatedBlocks(0), m_BlockSize(kDefaultBlockSize),
      m_MaxAllocatedBlocks(kDefaultMaxAllocatedBlocks), m_WriteOffset(0), m_CurrentBlock(nullptr), m_ConsumedBytes(0),
      m_ReadableBytes(0), m_Queue(label), m_FreeBlocks(label), m_Growable(true), m_WriteDone(false),
      m_SpaceAvailable(1), m_DataAvailable(1), m_Blocking(false)
{
    m_Queue.reserve(4);
    m_FreeBlocks.reserve(4);
}

RingBufferMemoryFileData::~RingBufferMemoryFileData()
{
    SetBlocking(false);
    FreeBlock(m_CurrentBlock);
    for (uint8_t* block : m_Queue)
        FreeBlock(block);
    for (uint8_t* block : m_FreeBlocks)
        FreeBlock(block);
}

void RingBufferMemoryFileData::SetBlocking(bool blocking)
{
    m_Blocking.store(blocking);
    if (!blocking)
    {
        m_SpaceAvailable.Signal();
        m_DataAvailable.Signal();
    }
}

void RingBufferMemoryFileData::SetBlockSize(uint64_t blockSize)
{
    Mutex::AutoLock lock(m_FreeMutex);
    if (m_AllocatedBlocks == 0 && blockSize != 0)
        m_BlockSize = blockSize;
}

void RingBufferMemoryFileData::SetMaxAllocatedBlocksCount(uint64_t count)
{
    Mutex::AutoLock lock(m_FreeMutex);
    m_MaxAllocatedBlocks = std::max(m_MaxAllocatedBlocks, count);
}

void RingBufferMemoryFileData::SetGrowable(bool growable)
{
    m_Growable.store(growable);
}

void RingBufferMemoryFileData::FreeBlock(uint8_t* block)
{
    if (block != nullptr)
        OXLEN_FREE(GetMemoryLabel(), block);
}

uint8_t* RingBufferMemoryFileData::GetWriteBlock()
{
    for (;;)
    {
        {
            Mutex::AutoLock lock(m_FreeMutex);
            if (!m_FreeBlocks.empty())
            {
                uint8_t* block = m_FreeBlocks.back();
                m_FreeBlocks.pop_back();
                return block;
            }
            if (m_Growable.load() || m_AllocatedBlocks < m_MaxAllocatedBlocks)
            {
                uint8_t* block = static_cast<uint8_t*>(malloc_internal(
                    m_BlockSize, 16, GetMemoryLabel(), kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
                if (block != nullptr)
                    ++m_AllocatedBlocks;
                return block;
            }
        }
        if (!m_Blocking.load())
            return nullptr;
        m_SpaceAvailable.WaitForSignal();
    }
}

void RingBufferMemoryFileData::QueueBlock(uint8_t* block, uint64_t bytes)
{
    {
        Mutex::AutoLock lock(m_QueueMutex);
        m_Queue.push_back(block);
        m_ReadableBytes += bytes;
    }
    m_DataAvailable.Signal();
}

uint64_t RingBufferMemoryFileData::Write(VFS::FileSize, uint64_t size, const void* data)
{
    if (m_WriteDone.load())
        return 0;
    const uint8_t* source = static_cast<const uint8_t*>(data);
    uint64_t written = 0;
    while (written < size)
    {
        if (m_CurrentBlock == nullptr)
        {
            m_CurrentBlock = GetWriteBlock();
            if (m_CurrentBlock == nullptr)
                break;
            m_WriteOffset = 0;
        }
        const uint64_t count = std::min(size - written, m_BlockSize - m_WriteOffset);
        memcpy(m_CurrentBlock + m_WriteOffset, source + written, count);
        m_WriteOffset += count;
        written += count;
        if (m_WriteOffset == m_BlockSize)
        {
            QueueBlock(m_CurrentBlock, m_BlockSize);
            m_CurrentBlock = nullptr;
            m_WriteOffset = 0;
        }
    }
    return written;
}

void RingBufferMemoryFileData::NotifyWriteDone()
{
    if (m_CurrentBlock != nullptr)
    {
        QueueBlock(m_CurrentBlock, m_WriteOffset);
        m_CurrentBlock = nullptr;
        m_WriteOffset = 0;
    }
    m_WriteDone.store(true);
    m_DataAvailable.Signal();
}

uint64_t RingBufferMemoryFileData::Read(VFS::FileSize position, uint64_t size, void* out) const
{
    uint8_t* destination = static_cast<uint8_t*>(out);
    uint64_t done = 0;
    while (done < size)
    {
        {
            Mutex::AutoLock lock(m_QueueMutex);
            if (position + done < m_ConsumedBytes)
                return done;
            const uint64_t offset = position + done - m_ConsumedBytes;
            if (offset < m_ReadableBytes)
            {
                const uint64_t inBlock = offset % m_BlockSize;
                const uint64_t count = std::min({size - done, m_BlockSize - inBlock, m_ReadableBytes - offset});
                memcpy(destination + done, m_Queue[size_t(offset / m_BlockSize)] + inBlock, count);
                done += count;
                continue;
            }
        }
        // Nothing more is coming once writing is done.
        if (!m_Blocking.load() || m_WriteDone.load())
            return done;
        m_DataAvailable.WaitForSignal();
    }
    return done;
}

void RingBufferMemoryFileData::ConsumeReadBytes(VFS::FileSize position)
{
    dynamic_array<uint8_t*> released(kMemTempAlloc);
    {
        Mutex::AutoLock lock(m_QueueMutex);
        size_t count = 0;
        while (count < m_Queue.size())
        {
            // Only the last queued block can be partly filled.
            const uint64_t bytes = std::min(m_BlockSize, m_ReadableBytes);
            if (m_ConsumedBytes + bytes > position)
                break;
            released.push_back(m_Queue[count]);
            m_ConsumedBytes += bytes;
            m_ReadableBytes -= bytes;
            ++count;
        }
        m_Queue.erase(m_Queue.begin(), m_Queue.begin() + count);
    }
    if (released.empty())
        return;
    {
        Mutex::AutoLock lock(m_FreeMutex);
        for (uint8_t* block : released)
        {
            if (m_FreeBlocks.size() < m_MaxAllocatedBlocks)
            {
                m_FreeBlocks.push_back(block);
                continue;
            }
            FreeBlock(block);
            --m_AllocatedBlocks;
        }
    }
    m_SpaceAvailable.Signal();
}

VFS::FileSize RingBufferMemoryFileData::Size() const
{
    Mutex::AutoLock lock(m_QueueMutex);
    return m_ConsumedBytes + m_ReadableBytes;
}
