#include "Modules/AssetBundle/AssetBundleLoadingCachePool.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/Containers/Hash.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
constexpr size_t kBlockMemoryAlignment = 16;
// The pool's memory stays addressable by the 32-bit offsets scripts see.
constexpr uint64_t kMaxPoolBytes = uint64_t(INT32_MAX);
} // namespace

uint32_t PooledFileCacherKeyHash::operator()(const PooledFileCacherKey& key) const
{
    return core::hash_detail::HashInteger64(key.fileID) ^
           core::hash_detail::HashInteger32(uint32_t(key.blockIndex) * 0x9E3779B9u);
}

bool PooledFileCacherBlockList::Contains(const PooledFileCacherBlock* block) const
{
    return block->previous[linkSet] != nullptr || block->next[linkSet] != nullptr || head == block;
}

void PooledFileCacherBlockList::MoveToBackAndAddIfNeeded(PooledFileCacherBlock* block)
{
    if (tail == block)
        return;
    if (Contains(block))
    {
        Remove(block);
    }
    PooledFileCacherBlock*& previous = block->previous[linkSet];
    previous = tail;
    block->next[linkSet] = nullptr;
    if (tail != nullptr)
        tail->next[linkSet] = block;
    else
        head = block;
    tail = block;
    ++count;
}

void PooledFileCacherBlockList::Remove(PooledFileCacherBlock* block)
{
    if (block == nullptr || count == 0 || !Contains(block))
        return;
    PooledFileCacherBlock* previous = block->previous[linkSet];
    PooledFileCacherBlock* next = block->next[linkSet];
    if (previous != nullptr)
        previous->next[linkSet] = next;
    else
        head = next;
    if (next != nullptr)
        next->previous[linkSet] = previous;
    else
        tail = previous;
    block->previous[linkSet] = nullptr;
    block->next[linkSet] = nullptr;
    --count;
}

void PooledFileCacherBlockList::FlattenList(dynamic_array<PooledFileCacherBlock*>& out) const
{
    for (PooledFileCacherBlock* block = head; block != nullptr; block = block->next[linkSet])
        out.push_back(block);
}

PooledFileCacherManager::PooledFileCacherManager(MemLabelId label, int32_t maxBlocksPerFile, int32_t blockCount,
                                                 int32_t blockSize)
    : m_NextFileID(0), m_Label(label), m_BlockMemory(nullptr), m_Blocks(nullptr), m_FileLists(label),
      m_PoolList(1), m_BlockMap(label), m_MaxBlocksPerFile(maxBlocksPerFile), m_BlockCount(blockCount),
      m_BlockSize(blockSize)
{
    if (m_BlockSize < 1 || m_BlockCount < 1 || uint64_t(m_BlockCount) * uint64_t(m_BlockSize) > kMaxPoolBytes)
    {
        ErrorStringMsg("An asset bundle loading cache of %d blocks of %d bytes is refused: one block is kept",
                       m_BlockCount, m_BlockSize);
        m_BlockSize = m_BlockSize < 1 ? 1 : m_BlockSize;
        m_BlockCount = 1;
    }
    AllocateMemory();
}

PooledFileCacherManager::~PooledFileCacherManager()
{
    DeallocateMemory();
}

void PooledFileCacherManager::AllocateMemory()
{
    DeallocateMemory();
    m_BlockMemory = static_cast<uint8_t*>(
        OXLEN_MALLOC_ALIGNED(m_Label, size_t(m_BlockCount) * size_t(m_BlockSize), kBlockMemoryAlignment));
    m_Blocks = static_cast<PooledFileCacherBlock*>(
        OXLEN_MALLOC(m_Label, size_t(m_BlockCount) * sizeof(PooledFileCacherBlock)));
    memset(m_Blocks, 0, size_t(m_BlockCount) * sizeof(PooledFileCacherBlock));
    for (int32_t i = 0; i < m_BlockCount; ++i)
    {
        m_Blocks[i].blockIndex = -1;
        m_PoolList.MoveToBackAndAddIfNeeded(&m_Blocks[i]);
    }
}

void PooledFileCacherManager::DeallocateMemory()
{
    m_BlockMap.clear();
    m_FileLists.clear();
    m_PoolList = PooledFileCacherBlockList(1);
    if (m_BlockMemory != nullptr)
        OXLEN_FREE(m_Label, m_BlockMemory);
    if (m_Blocks != nullptr)
        OXLEN_FREE(m_Label, m_Blocks);
    m_BlockMemory = nullptr;
    m_Blocks = nullptr;
}

void PooledFileCacherManager::SetBlockCount(int32_t count)
{
    if (count == m_BlockCount)
        return;
    if (count < 1 || uint64_t(count) * uint64_t(m_BlockSize) > kMaxPoolBytes)
    {
        ErrorStringMsg("The asset bundle loading cache cannot hold %d blocks of %d bytes; it keeps %d", count,
                       m_BlockSize, m_BlockCount);
        return;
    }
    m_BlockCount = count;
    AllocateMemory();
}

void PooledFileCacherManager::DetachFromFile(PooledFileCacherBlock* block)
{
    auto owner = m_FileLists.find(block->fileID);
    if (owner == m_FileLists.end())
        return;
    owner->second.Remove(block);
    if (owner->second.count == 0)
        m_FileLists.erase(owner);
}

bool PooledFileCacherManager::AcquireBlock(uint64_t fileID, int32_t blockIndex, uint8_t** data)
{
    PooledFileCacherBlockList& fileList = m_FileLists[fileID];
    PooledFileCacherBlock* block = nullptr;
    const auto cached = m_BlockMap.find(PooledFileCacherKey{fileID, blockIndex});
    const bool found = cached != m_BlockMap.end();
    if (found)
        block = cached->second;
    else
    {
        // Compared unsigned: a negative cap is no cap.
        const bool underCap = fileList.count == 0 || fileList.count < uint64_t(uint32_t(m_MaxBlocksPerFile));
        block = underCap ? m_PoolList.head : fileList.head;
        if (block->blockIndex != -1)
        {
            m_BlockMap.erase(PooledFileCacherKey{block->fileID, block->blockIndex});
            // Erasing another file's list moves no other entry, so `fileList` stays valid.
            if (block->fileID != fileID)
                DetachFromFile(block);
        }
        block->fileID = fileID;
        block->blockIndex = blockIndex;
        m_BlockMap.insert(PooledFileCacherKey{fileID, blockIndex}, block);
    }
    fileList.MoveToBackAndAddIfNeeded(block);
    m_PoolList.MoveToBackAndAddIfNeeded(block);
    *data = m_BlockMemory + size_t(m_BlockSize) * size_t(block - m_Blocks);
    return !found;
}

void PooledFileCacherManager::DropBlock(uint64_t fileID, int32_t blockIndex)
{
    const auto cached = m_BlockMap.find(PooledFileCacherKey{fileID, blockIndex});
    if (cached == m_BlockMap.end())
        return;
    PooledFileCacherBlock* block = cached->second;
    m_BlockMap.erase(cached);
    DetachFromFile(block);
    block->blockIndex = -1;
    // At the head of the pool list: the next block to be handed out.
    m_PoolList.Remove(block);
    block->next[1] = m_PoolList.head;
    if (m_PoolList.head != nullptr)
        m_PoolList.head->previous[1] = block;
    else
        m_PoolList.tail = block;
    m_PoolList.head = block;
    ++m_PoolList.count;
}

const PooledFileCacherBlockList* PooledFileCacherManager::FindFileList(uint64_t fileID) const
{
    const auto found = m_FileLists.find(fileID);
    return found == m_FileLists.end() ? nullptr : &found->second;
}

const PooledFileCacherBlock* PooledFileCacherManager::FindBlock(uint64_t fileID, int32_t blockIndex) const
{
    const auto found = m_BlockMap.find(PooledFileCacherKey{fileID, blockIndex});
    return found == m_BlockMap.end() ? nullptr : found->second;
}
