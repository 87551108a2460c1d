#include "Runtime/VirtualFileSystem/MemoryFileSystem/MultiBlocksMemoryFileData.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
// Calls visit(block index, offset in the block, offset in the range, count) for each piece of the
// range in one block, in order, until visit answers false; returns the bytes of the pieces visited.
template <typename Visit>
uint64_t ForEachBlockPiece(uint64_t blockSize, uint64_t position, uint64_t size, Visit visit)
{
    uint64_t done = 0;
    while (done < size)
    {
        const uint64_t at = position + done;
        const uint64_t inBlock = at % blockSize;
        const uint64_t count = std::min(size - done, blockSize - inBlock);
        if (!visit(size_t(at / blockSize), inBlock, done, count))
            break;
        done += count;
    }
    return done;
}
} // namespace

MultiBlocksMemoryFileData::MultiBlocksMemoryFileData(const MemLabelId& label, uint64_t blockSize)
    : MemoryFileData(label), m_BlockSize(blockSize != 0 ? blockSize : kDefaultBlockSize), m_Blocks(label), m_Size(0)
{
    m_Blocks.reserve(64);
}

MultiBlocksMemoryFileData::~MultiBlocksMemoryFileData()
{
    FreeBlocksFrom(0);
}

uint8_t* MultiBlocksMemoryFileData::AllocateBlock() const
{
    return static_cast<uint8_t*>(calloc_internal(1, m_BlockSize, 16, GetMemoryLabel(),
                                                 kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
}

void MultiBlocksMemoryFileData::FreeBlocksFrom(size_t first)
{
    for (size_t i = first; i < m_Blocks.size(); ++i)
    {
        if (m_Blocks[i] != nullptr)
            OXLEN_FREE(GetMemoryLabel(), m_Blocks[i]);
    }
    m_Blocks.resize_uninitialized(std::min(first, m_Blocks.size()));
}

bool MultiBlocksMemoryFileData::Lock(void** out)
{
    m_Mutex.Lock();
    if (m_Size == 0)
        *out = nullptr;
    else if (m_Size <= m_BlockSize && m_Blocks[0] != nullptr)
        *out = m_Blocks[0];
    else
    {
        *out = malloc_internal(m_Size, kDefaultMemoryAlignment, GetMemoryLabel(),
                               kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
        if (*out == nullptr)
        {
            m_Mutex.Unlock();
            return false;
        }
        Read(0, m_Size, *out);
    }
    return true;
}

void MultiBlocksMemoryFileData::Unlock(void* contents)
{
    if (contents != nullptr && (m_Blocks.empty() || contents != m_Blocks[0]))
        OXLEN_FREE(GetMemoryLabel(), contents);
    m_Mutex.Unlock();
}

uint64_t MultiBlocksMemoryFileData::Read(VFS::FileSize position, uint64_t size, void* out) const
{
    Mutex::AutoLock lock(m_Mutex);
    if (position >= m_Size)
        return 0;
    const uint64_t available = std::min(size, m_Size - position);
    uint8_t* destination = static_cast<uint8_t*>(out);
    ForEachBlockPiece(m_BlockSize, position, available,
                      [&](size_t index, uint64_t inBlock, uint64_t done, uint64_t count)
                      {
                          const uint8_t* block = index < m_Blocks.size() ? m_Blocks[index] : nullptr;
                          if (block != nullptr)
                              memcpy(destination + done, block + inBlock, count);
                          else
                              memset(destination + done, 0, count);
                          return true;
                      });
    return available;
}

uint64_t MultiBlocksMemoryFileData::Write(VFS::FileSize position, uint64_t size, const void* data)
{
    Mutex::AutoLock lock(m_Mutex);
    if (size == 0 || size > UINT64_MAX - position)
        return 0;
    const uint64_t slots = (position + size) / m_BlockSize + 1;
    if (slots > m_Blocks.size())
        m_Blocks.resize_initialized(size_t(slots), nullptr);
    const uint8_t* source = static_cast<const uint8_t*>(data);
    const uint64_t done =
        ForEachBlockPiece(m_BlockSize, position, size,
                          [&](size_t index, uint64_t inBlock, uint64_t at, uint64_t count)
                          {
                              if (m_Blocks[index] == nullptr && (m_Blocks[index] = AllocateBlock()) == nullptr)
                                  return false;
                              memcpy(m_Blocks[index] + inBlock, source + at, count);
                              return true;
                          });
    if (done != 0)
        m_Size = std::max(m_Size, position + done);
    return done;
}

void MultiBlocksMemoryFileData::SetLength(VFS::FileSize length)
{
    Mutex::AutoLock lock(m_Mutex);
    const size_t slots = size_t(length / m_BlockSize + 1);
    if (slots < m_Blocks.size())
        FreeBlocksFrom(slots);
    else
        m_Blocks.resize_initialized(slots, nullptr);
    m_Size = length;
}

VFS::FileSize MultiBlocksMemoryFileData::Size() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Size;
}

MemoryFileData* MultiBlocksMemoryFileData::Clone() const
{
    Mutex::AutoLock lock(m_Mutex);
    MultiBlocksMemoryFileData* copy = OXLEN_NEW(MultiBlocksMemoryFileData, kMemFile)(kMemFile, m_BlockSize);
    copy->m_Blocks.resize_initialized(m_Blocks.size(), nullptr);
    for (size_t i = 0; i < m_Blocks.size(); ++i)
    {
        if (m_Blocks[i] == nullptr)
            continue;
        copy->m_Blocks[i] = copy->AllocateBlock();
        if (copy->m_Blocks[i] != nullptr)
            memcpy(copy->m_Blocks[i], m_Blocks[i], m_BlockSize);
    }
    copy->m_Size = m_Size;
    return copy;
}
